// Icon files (.ico) from outside: reading one must never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IconFromIcoBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
