// BMP and PCX pictures as fax documents: read row by row as grey values and dithered to
// black and white fax rows, enlarged by 2 or 3 on request, every second row kept in
// normal resolution.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fax/document_rasterizer.h"

namespace fax {

// The contrast stretch from a palette colour's weighted grey (3 red + 5 green + blue) / 9
// to the grey that is dithered (0 black to 255 white).
uint8_t ToneCurve(int weightedGrey);
inline int WeightedGrey(int red, int green, int blue) {
    return (3 * red + 5 * green + blue) / 9;
}

// A picture file read as rows of grey values. Open checks the header and that the sizes
// fit the file; a refused file reads no rows.
class TPictureRows {
public:
    static constexpr int64_t kMaxFileBytes = int64_t(64) << 20;
    virtual ~TPictureRows() = default;
    virtual bool Open(const std::string& path) = 0;
    // Pixels a row gives (the picture's width, cut at 1728) and the rows it has.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The next row, top first, into Width() grey values; false when no row is left.
    virtual bool ReadRow(uint8_t* grey) = 0;

protected:
    bool Load(const std::string& path);
    std::string data_;
    int width_ = 0;
    int height_ = 0;
    int next_ = 0;
};

// Windows (40-byte header) and OS/2 (12-byte header) bitmaps of 1, 4 or 8 bits a pixel,
// one plane, uncompressed; a negative height stores the rows top first.
class TBmpRows : public TPictureRows {
public:
    bool Open(const std::string& path) override;
    bool ReadRow(uint8_t* grey) override;

private:
    std::array<uint8_t, 256> greyMap_{};
    int bits_ = 0;
    int64_t stride_ = 0;
    int64_t offset_ = 0;
    bool topDown_ = false;
};

// PC Paintbrush pictures: palette pictures (1, 2, 4 or 8 bits, one plane, or 1 bit in up to
// 8 planes) with the header's 16 colours or a version 5 file's 256, and 24-bit pictures
// (8 bits in 3 planes).
class TPcxRows : public TPictureRows {
public:
    bool Open(const std::string& path) override;
    bool ReadRow(uint8_t* grey) override;

private:
    bool DecodeLine();

    std::array<uint8_t, 256> greyMap_{};
    int bits_ = 0, planes_ = 0, bytesPerLine_ = 0;
    bool colour24_ = false;
    size_t pos_ = 128, end_ = 0;
    int runCount_ = 0;
    uint8_t runValue_ = 0;
    std::vector<uint8_t> line_;
};

// The dithering base: error diffusion of grey rows into fax rows.
class TFaxImageProcessor : public TFaxFileProcessor {
public:
    static constexpr int kMaxOutputWidth = 1696;
    bool ProcessLine() override;
    // Writes scale fax rows (fewer in normal resolution) from one grey row.
    void DitherRow(const uint8_t* grey);

protected:
    TFaxImageProcessor(TFaxRasterizer& r, const std::string& path, int scale,
                       std::unique_ptr<TPictureRows> rows);

private:
    void Emit(const uint8_t* row);

    std::unique_ptr<TPictureRows> rows_;
    int scale_;
    int outWidth_ = 0;
    int rowsDone_ = 0;
    bool toggle_ = false;
    std::vector<int16_t> error_, nextError_;
    std::vector<uint8_t> grey_;
};

class TBmpProcessor : public TFaxImageProcessor {
public:
    TBmpProcessor(TFaxRasterizer& r, const std::string& path, int scale);
};

class TPcxProcessor : public TFaxImageProcessor {
public:
    TPcxProcessor(TFaxRasterizer& r, const std::string& path, int scale);
};

} // namespace fax
