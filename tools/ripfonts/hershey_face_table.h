// The Hershey face each stroke font is made from, by RIPscrip font number (the list is in
// docs/RIP-FONTS.md).
#pragma once
#include <array>

#include "rip/rip_font_names.h"

namespace ripfonts {

inline constexpr std::array<const char*, rip::kRipFontCount> kHersheyFaces = {
    "",         // 0: the raster face
    "rowmant",  // 1 trip: Roman triplex
    "futural",  // 2 litt: Futura light (simplex sans), for the small font
    "futuram",  // 3 sans: Futura medium (duplex sans)
    "gothiceng",// 4 goth: Gothic English
    "scripts",  // 5 scri: Script simplex
    "rowmans",  // 6 simp: Roman simplex
    "timesi",   // 7 tscr: Times italic (triplex italic)
    "timesr",   // 8 lcom: Times roman (complex)
    "rowmand",  // 9 euro: Roman duplex
    "timesrb",  // 10 bold: Times roman bold
};

} // namespace ripfonts
