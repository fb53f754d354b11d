#include "rip/rip_glyphs.h"

#include <array>

namespace rip {

namespace {
// Blank until the tables made from the console fonts take their place.
constexpr std::array<uint8_t, 14> kBlank{};
} // namespace

std::span<const uint8_t, 8> Glyph8x8(uint8_t) {
    return std::span<const uint8_t, 8>(kBlank.data(), 8);
}
std::span<const uint8_t, 14> Glyph8x14(uint8_t) {
    return std::span<const uint8_t, 14>(kBlank);
}

} // namespace rip
