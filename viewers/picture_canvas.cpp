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
    palette_.clear();
    pixels_.clear();
    pixels_.shrink_to_fit();
}

TRgbPixel TPictureCanvas::Color(int index) const {
    return index >= 0 && size_t(index) < palette_.size() ? palette_[size_t(index)] : 0;
}

void TPictureCanvas::SetPalette(const TPaletteEntry* entries, int count) {
    palette_.clear();
    for (int i = 0; i < count; ++i)
        palette_.push_back(TRgbPixel(entries[i].red) << 16 | TRgbPixel(entries[i].green) << 8 |
                           entries[i].blue);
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
    for (int i = 0; i < n; ++i)
        out[i] = Color(pixels[i]);
}
