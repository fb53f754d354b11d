// The stroke fonts by RIPscrip font number: file base names and base heights (font 0 is
// the raster face and has no file). Shared with the build's font generator.
#pragma once
#include <array>

namespace rip {

inline constexpr int kRipFontCount = 11;
inline constexpr std::array<const char*, kRipFontCount> kRipFontNames = {
    "", "trip", "litt", "sans", "goth", "scri", "simp", "tscr", "lcom", "euro", "bold"};
inline constexpr std::array<int, kRipFontCount> kRipFontBaseHeights = {0,  31, 9,  32, 32, 37,
                                                                       35, 31, 35, 55, 60};

} // namespace rip
