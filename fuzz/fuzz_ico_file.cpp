// Icon files (.ico) from outside: reading one must never crash, hang or read out of bounds;
// the image chosen lies within the file and its own length within the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/icon_file.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IconFromIcoBytes(bytes);
    const std::string image = IcoImageBytes(bytes);
    FuzzCheck(image.size() <= size);
    FuzzCheck(IconImageSize(image) <= image.size());
    FuzzCheck(IconImageSize(bytes) <= size);
    const TIconImage icon = DecodeIconImage(bytes);
    FuzzCheck(icon.argb.size() == size_t(icon.width) * size_t(icon.height));
    return 0;
}
