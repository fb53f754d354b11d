// The picture a decoder draws, as RGB pixels: rows are converted through the palette in
// force when they are written, so a later palette (a GIF image's own colours) leaves the
// rows before it as they were drawn.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "viewers/picture_decoder.h"

// A pixel as 0x00RRGGBB.
using TRgbPixel = uint32_t;

class TPictureCanvas {
public:
    // The most pixels a picture may have (a quarter of a gigabyte of memory).
    static constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

    // A new picture of that size, black until the first palette fills it with the
    // background colour; false (and no picture) when the size is not one we can hold.
    bool Begin(int width, int height, int background);
    void SetPalette(const TPaletteEntry* entries, int count);
    // Pixels off the picture are dropped; indices past the palette draw black.
    void WriteRow(int x, int y, int count, const uint8_t* pixels);
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0; }
    int PaletteCount() const { return colors_; }
    TRgbPixel Pixel(int x, int y) const {
        SettleRows(y, y + 1);
        return pixels_[size_t(y) * size_t(width_) + size_t(x)];
    }
    // The whole picture, rows of Width() pixels.
    const TRgbPixel* Data() const {
        SettleRows(0, height_);
        return pixels_.get();
    }
    // The same, where only rows top to bottom - 1 are read.
    const TRgbPixel* DataForRows(int top, int bottom) const {
        SettleRows(top, bottom);
        return pixels_.get();
    }
    // The source part made smaller, each pixel the AND of the pixels it stands for, so that
    // thin dark lines on a light ground stay (the way two-colour pictures are shrunk).
    std::vector<TRgbPixel> ShrinkKeepingDark(int left, int top, int width, int height, int toWidth,
                                             int toHeight) const;

private:
    TRgbPixel Color(int index) const;
    // Rows no pixel was written to are filled when first read: a picture that writes every
    // row (most do) is never filled at all.
    void SettleRows(int top, int bottom) const;
    void SettleRow(int y) const;

    int width_ = 0, height_ = 0;
    int background_ = 0;
    bool fillPending_ = false;
    // Every index has a colour: those past the palette's count are black.
    std::array<TRgbPixel, 256> palette_{};
    int colors_ = 0;
    std::unique_ptr<TRgbPixel[]> pixels_;
    // Per row: 1 while it holds no pixels yet and reads as fill_, black or the background.
    mutable std::vector<uint8_t> unfilled_;
    mutable int unfilledCount_ = 0;
    TRgbPixel fill_ = 0;
};
