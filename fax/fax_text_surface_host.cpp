/*
 * Gives the fax rasteriser a text strip held in a 1-bit memory image. The factory turns a font
 * description into a LOGFONT and returns a new surface, owned by the caller. That surface owns one
 * image, 1728 pixels wide, and hands every call on to it.
 */
#include "fax/fax_text_surface_host.h"

#include <algorithm>
#include <cstring>

#include "fax/t4_coder.h"
#include "platform/ui/mono_image.h"

namespace fax {

namespace {

LOGFONT ToLogFont(const TFaxFontSpec& f) {
    LOGFONT lf{};
    lf.lfHeight = int16_t(f.height);
    lf.lfWidth = int16_t(f.width);
    lf.lfWeight = int16_t(f.weight);
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfCharSet = f.charSet;
    // Copies at most one byte less than the array; the zeroed structure supplies the terminator,
    // so a longer face name is cut.
    std::strncpy(lf.lfFaceName, f.face.c_str(), sizeof lf.lfFaceName - 1);
    return lf;
}

class THostTextSurface : public TFaxTextSurface {
public:
    explicit THostTextSurface(const TFaxFontSpec& font)
        : image_(kT4LinePixels, 0, ToLogFont(font)) {}
    int Height() const override { return image_.Height(); }
    void Clear() override { image_.Clear(); }
    void DrawText(int x, std::string_view utf8, std::span<const int> tabStops) override {
        image_.TabbedTextOut(x, 0, utf8, tabStops);
    }
    void ReadRow(int y, uint8_t* row) const override { image_.ReadRow(y, row); }

private:
    TMonoImage image_;
};

} // namespace

std::unique_ptr<TFaxTextSurface> THostTextSurfaces::Create(const TFaxFontSpec& font) {
    return std::make_unique<THostTextSurface>(font);
}

} // namespace fax
