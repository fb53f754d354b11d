// The device definition table parser on arbitrary text: models listed and each read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/modem_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t models = ParseDdtModels(text).size();
    TDdtWork work;
    for (size_t m = 0; m <= models + 1 && m < 8; ++m)
        ParseDdtSection(text, int(m), work);
    return 0;
}
