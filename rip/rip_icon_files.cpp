#include "rip/rip_icon_files.h"

namespace rip {

namespace {

// Font 0 at size 1, horizontal, whatever font the picture has chosen.
class TRasterIconText : public TRipIconText {
public:
    explicit TRasterIconText(TRipFontEngine& fonts) : fonts_(fonts) {}
    void DrawSmallText(TRipCanvas& canvas, int x, int y, std::string_view text,
                       uint8_t colour) override {
        fonts_.Draw(canvas, text, TRipLabelFont{0, 0, 1}, x, y, colour, TRipRop::Copy);
    }

private:
    TRipFontEngine& fonts_;
};

} // namespace

TRipIconFiles::TRipIconFiles(std::string globalFolder, TRipFontEngine& fonts)
    : global_(std::move(globalFolder)), fonts_(fonts) {}

std::shared_ptr<const TRipImage> TRipIconFiles::Load(const std::string& folder,
                                                     const std::string& name) {
    // The folder is part of the key: the same name in another connection's folder is
    // another icon.
    const TRipImage* icon = LoadRipIcon(cache_, name, folder, global_, folder + '\n' + name);
    if (!icon) {
        missing_ = name;
        return nullptr;
    }
    return std::make_shared<const TRipImage>(TRipImage{icon->width, icon->height, icon->pixels});
}

bool TRipIconFiles::Save(const std::string& folder, const std::string& name,
                         const TRipImage& image) {
    const TXYBitmap clip{{image.width, image.height, image.pixels}, 0, 0};
    return WriteRipIcon(&clip, name, folder, global_);
}

void TRipIconFiles::DrawNotFound(TRipCanvas& canvas, int x, int y) {
    TRasterIconText text(fonts_);
    DrawRipIconNotFound(canvas, x, y, missing_, text);
}

} // namespace rip
