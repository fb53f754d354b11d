// The program's raster face for RIPscrip font 0 and the text window: code-page-437 glyphs
// in 8 x 8 and 8 x 14 cells, one byte per row, bit 7 the leftmost pixel.
#pragma once
#include <cstdint>
#include <span>

namespace rip {

std::span<const uint8_t, 8> Glyph8x8(uint8_t ch);
std::span<const uint8_t, 14> Glyph8x14(uint8_t ch);

} // namespace rip
