// The icon groups of New Executable files from outside: walking the resource table and
// decoding every group must never crash, hang or read out of bounds; a group's image is
// what its icon decodes from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/icon_file.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIconExeFile exe("");
    if (exe.OpenBytes(std::string(reinterpret_cast<const char*>(data), size)))
        for (uint16_t n = 0; n <= exe.IconCount() && n < 64; ++n) {
            const std::string image = exe.GetIconImage(n);
            FuzzCheck(image.size() <= size);
            const TIconImage icon = exe.GetIcon(n);
            FuzzCheck(icon.argb == DecodeIconImage(image).argb);
        }
    return 0;
}
