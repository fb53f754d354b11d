// RIPscrip icon files (.icn) from a host: reading one must never crash or read beyond the
// file; what it reads writes back to the same picture and draws clipped anywhere.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "rip/rip_icons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    const auto icon = rip::ReadRipIcon(file);
    if (!icon)
        return 0;
    FuzzCheck(icon->width > 0 && icon->height > 0);
    FuzzCheck(icon->pixels.size() == size_t(icon->width) * size_t(icon->height));
    FuzzCheck(rip::kRipIconHeaderBytes + rip::RipIconDataBytes(file) <= size);
    for (uint8_t index : icon->pixels)
        FuzzCheck(index < 16);
    const std::string again = rip::EncodeRipIcon(*icon);
    const auto back = rip::ReadRipIcon(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
    FuzzCheck(back && back->pixels == icon->pixels);
    rip::TRipCanvas canvas;
    const int x = int(data[0]) * 3 - 200, y = int(data[1]) * 2 - 150;
    rip::DrawRipImage(canvas, x, y, *icon, data[2] % 5);
    return 0;
}
