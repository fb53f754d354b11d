// The emulation's text through the fonts of rip_fonts (stroke fonts, the scaled raster face,
// the TrueType substitutes), behind TRipFontEngine. Kept apart from the field headers, which
// name their own font choice.
#pragma once
#include <cstdint>
#include <string_view>

#include "rip/rip_canvas.h"

namespace rip {

// Plain font parameters: number 0-10, size 1-10, direction 0 or 1.
struct TRipTextFont {
    int font = 0, size = 1, direction = 0;
    bool trueType = false; // the "Use TrueType fonts" option
};
void MeasureRipText(const TRipTextFont& font, std::string_view text, int& width, int& height);
void DrawRipText(const TRipTextFont& font, TRipCanvas& canvas, int x, int y, std::string_view text,
                 uint8_t colour);
// Whether the text is drawn by a host face (then in the ANSI character set).
bool RipTextInHostFace(const TRipTextFont& font);

} // namespace rip
