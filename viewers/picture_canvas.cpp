#include "viewers/picture_canvas.h"

#include <algorithm>
#include <new>

bool TPictureCanvas::Begin(int width, int height, int background) {
    Clear();
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t(width) * height > kMaxPixels)
        return false;
    try {
        pixels_.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    background_ = background;
    fillPending_ = true;
    return true;
}

void TPictureCanvas::Clear() {
    width_ = height_ = 0;
    fillPending_ = false;
    palette_.fill(0);
    colors_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

TRgbPixel TPictureCanvas::Color(int index) const {
    return index >= 0 && size_t(index) < palette_.size() ? palette_[size_t(index)] : 0;
}

void TPictureCanvas::SetPalette(const TPaletteEntry* entries, int count) {
    colors_ = std::clamp(count, 0, int(palette_.size()));
    palette_.fill(0);
    for (int i = 0; i < colors_; ++i)
        palette_[size_t(i)] =
            TRgbPixel(entries[i].red) << 16 | TRgbPixel(entries[i].green) << 8 | entries[i].blue;
    if (fillPending_) {
        std::fill(pixels_.begin(), pixels_.end(), Color(background_));
        fillPending_ = false;
    }
}

void TPictureCanvas::WriteRow(int x, int y, int count, const uint8_t* pixels) {
    if (y < 0 || y >= height_ || x < 0 || x >= width_ || count <= 0)
        return;
    fillPending_ = false;
    const int n = std::min(count, width_ - x);
    TRgbPixel* out = pixels_.data() + size_t(y) * size_t(width_) + size_t(x);
    const TRgbPixel* palette = palette_.data();
    for (int i = 0; i < n; ++i)
        out[i] = palette[pixels[i]];
}

std::vector<TRgbPixel> TPictureCanvas::ShrinkKeepingDark(int left, int top, int width, int height,
                                                         int toWidth, int toHeight) const {
    std::vector<TRgbPixel> out;
    if (toWidth <= 0 || toHeight <= 0 || width <= 0 || height <= 0)
        return out;
    out.assign(size_t(toWidth) * size_t(toHeight), 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= height_)
            continue;
        TRgbPixel* row = out.data() + size_t(int64_t(y) * toHeight / height) * size_t(toWidth);
        const TRgbPixel* in = pixels_.data() + size_t(sy) * size_t(width_);
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            if (sx >= 0 && sx < width_)
                row[int64_t(x) * toWidth / width] &= in[sx];
        }
    }
    return out;
}
