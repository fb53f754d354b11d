/*
 * Keeps a decoded picture as RGB and puts off filling it: Begin takes the memory uncleared, and a
 * flag per row tells which rows hold nothing yet. Reads settle the flagged rows they need with
 * fill_, while a write that covers a whole row just drops its flag. The order is Begin,
 * SetPalette, then rows, with further palettes allowed in between. Settling happens inside const
 * methods, so reads change state too and need the same locking as writes.
 */
#include "viewers/picture_canvas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

bool TPictureCanvas::Begin(int width, int height, int background) {
    Clear();
    // Two permitted sides can still be too much together: 32767 x 2049 is 67,139,583 pixels, over
    // the limit of 67,108,864.
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t(width) * height > kMaxPixels)
        return false;
    // Not cleared: each row is filled on its first read or covered by its first write.
    pixels_.reset(new (std::nothrow) TRgbPixel[size_t(width) * size_t(height)]);
    if (!pixels_)
        return false;
    try {
        unfilled_.assign(size_t(height), 1);
    } catch (const std::bad_alloc&) {
        pixels_.reset();
        return false;
    }
    // The sizes are set only after both allocations, so Empty() stays true after a failure.
    unfilledCount_ = height;
    fill_ = 0;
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
    pixels_.reset();
    unfilled_.clear();
    unfilled_.shrink_to_fit();
    unfilledCount_ = 0;
    fill_ = 0;
}

// The row's flag must be set on entry; otherwise drawn pixels are overwritten and the count goes
// wrong.
void TPictureCanvas::SettleRow(int y) const {
    TRgbPixel* row = pixels_.get() + size_t(y) * size_t(width_);
    std::fill(row, row + width_, fill_);
    unfilled_[size_t(y)] = 0;
    --unfilledCount_;
}

void TPictureCanvas::SettleRows(int top, int bottom) const {
    if (unfilledCount_ == 0)
        return;
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        if (unfilled_[size_t(y)])
            SettleRow(y);
}

TRgbPixel TPictureCanvas::Color(int index) const {
    return index >= 0 && size_t(index) < palette_.size() ? palette_[size_t(index)] : 0;
}

void TPictureCanvas::SetPalette(const TPaletteEntry* entries, int count) {
    colors_ = std::clamp(count, 0, int(palette_.size()));
    // A shorter palette must leave black behind its end, not colours of the one before.
    palette_.fill(0);
    for (int i = 0; i < colors_; ++i)
        palette_[size_t(i)] =
            TRgbPixel(entries[i].red) << 16 | TRgbPixel(entries[i].green) << 8 | entries[i].blue;
    // Before any row was written, the whole picture takes the background colour, rows
    // already read too.
    if (fillPending_) {
        fill_ = Color(background_);
        std::fill(unfilled_.begin(), unfilled_.end(), uint8_t(1));
        unfilledCount_ = height_;
        fillPending_ = false;
    }
}

void TPictureCanvas::WriteRow(int x, int y, int count, const uint8_t* pixels) {
    if (y < 0 || y >= height_ || x < 0 || x >= width_ || count <= 0)
        return;
    // From here on a new palette changes only later rows, no longer the ground.
    fillPending_ = false;
    const int n = std::min(count, width_ - x);
    if (unfilled_[size_t(y)]) {
        if (x == 0 && n == width_) {
            unfilled_[size_t(y)] = 0;
            --unfilledCount_;
        } else {
            // The part of the row this write leaves out would otherwise stay uninitialised.
            SettleRow(y);
        }
    }
    TRgbPixel* out = pixels_.get() + size_t(y) * size_t(width_) + size_t(x);
    const TRgbPixel* palette = palette_.data();
    int i = 0;
    // Eight indices a load: the table look-ups of a row overlap.
    if constexpr (std::endian::native == std::endian::little) {
        // The bound keeps the 8-byte load inside the row; memcpy allows any alignment. On
        // little-endian, byte k of the input is bits 8k to 8k + 7.
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, pixels + i, sizeof v);
            for (int k = 0; k < 8; ++k)
                out[i + k] = palette[(v >> (8 * k)) & 0xFF];
        }
    }
    for (; i < n; ++i)
        out[i] = palette[pixels[i]];
}

std::vector<TRgbPixel> TPictureCanvas::ShrinkKeepingDark(int left, int top, int width, int height,
                                                         int toWidth, int toHeight) const {
    std::vector<TRgbPixel> out;
    if (toWidth <= 0 || toHeight <= 0 || width <= 0 || height <= 0)
        return out;
    // White is the neutral value for AND, so parts of the source off the picture stay white.
    out.assign(size_t(toWidth) * size_t(toHeight), 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= height_)
            continue;
        // Shrinking 10 rows to 4 sends rows 0-2 to 0, 3-4 to 1, 5-7 to 2 and 8-9 to 3.
        TRgbPixel* row = out.data() + size_t(int64_t(y) * toHeight / height) * size_t(toWidth);
        SettleRows(sy, sy + 1);
        const TRgbPixel* in = pixels_.get() + size_t(sy) * size_t(width_);
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            if (sx >= 0 && sx < width_)
                row[int64_t(x) * toWidth / width] &= in[sx];
        }
    }
    return out;
}
