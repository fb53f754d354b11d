// A desktop pattern value from the control panel's INI file: eight decimal rows.
#include "app/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view value(reinterpret_cast<const char*>(data), size);
    uint16_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bool ok = ParseDesktopPattern(value, rows);
    if (!ok) {
        for (uint16_t r : rows)
            if (r != 0)
                std::abort(); // a refused value leaves eight zero rows
    }
    return 0;
}
