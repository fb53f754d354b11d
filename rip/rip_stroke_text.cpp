#include "rip/rip_stroke_text.h"

#include "rip/rip_fonts.h"

namespace rip {

namespace {

TRipFontSelection Select(const TRipTextFont& f, uint8_t colour = 15) {
    TRipFontChoice choice;
    choice.font = f.font;
    choice.size = f.size;
    choice.direction = f.direction;
    choice.colour = colour;
    choice.useTrueType = f.trueType;
    return SelectRipFont(choice);
}

} // namespace

void MeasureRipText(const TRipTextFont& font, std::string_view text, int& width, int& height) {
    const TRipExtent e = Select(font).Extent(text);
    width = e.width;
    height = e.height;
}

void DrawRipText(const TRipTextFont& font, TRipCanvas& canvas, int x, int y, std::string_view text,
                 uint8_t colour) {
    Select(font, colour).Draw(canvas, x, y, text);
}

bool RipTextInHostFace(const TRipTextFont& font) {
    return font.font > 0 && Select(font).Object() == nullptr;
}

} // namespace rip
