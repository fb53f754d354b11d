#include "rip/rip_stroke_text.h"

#include <array>

#include "rip/rip_fonts.h"

namespace rip {

namespace {

// Selecting a font builds its object (a scaled glyph sheet, a parsed file): the last few
// selections are kept (a font in each of the 16 colours and more), since a scene draws
// many texts in few fonts.
struct TCached {
    TRipTextFont font;
    uint8_t colour = 0;
    TRipHostFaces* faces = nullptr; // installed later by the window layer
    TRipFontSelection selection;
    bool used = false;
};

const TRipFontSelection& Select(const TRipTextFont& f, uint8_t colour = 15) {
    static std::array<TCached, 32> cache;
    static size_t next = 0;
    for (TCached& c : cache)
        if (c.used && c.colour == colour && c.faces == RipHostFaces() && c.font.font == f.font &&
            c.font.size == f.size && c.font.direction == f.direction &&
            c.font.trueType == f.trueType)
            return c.selection;
    TRipFontChoice choice;
    choice.font = f.font;
    choice.size = f.size;
    choice.direction = f.direction;
    choice.colour = colour;
    choice.useTrueType = f.trueType;
    TCached& slot = cache[next];
    next = (next + 1) % cache.size();
    slot = {f, colour, RipHostFaces(), SelectRipFont(choice), true};
    return slot.selection;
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
