// BMP files (Windows and OS/2 headers) of 1, 4 and 8 bits per pixel, plain, RLE8 or RLE4.
#pragma once
#include <array>
#include <vector>

#include "viewers/picture_decoder.h"

class TBmpDecoder : public TAbstractDecoder {
public:
    explicit TBmpDecoder(TDecoderOutput& output) : TAbstractDecoder(output) {}
    int16_t Write(const uint8_t* data, size_t count) override;
    bool Complete() const override { return state_ == kDone; }

private:
    enum State : uint8_t {
        kFileHeader,
        kInfoSize,
        kInfoHeader,
        kCoreHeader,
        kPalette,
        kGap,
        kRows,
        kRle,
        kDone,
        kFailed
    };
    bool Fail();
    bool StartImage(int32_t width, int32_t height, uint16_t planes, uint16_t bits,
                    uint32_t compression, uint32_t colorsUsed);
    void PaletteDone();
    void TakePlainByte(uint8_t b);
    void TakeRleByte(uint8_t b);
    void PutRlePixel(uint8_t index);
    void EmitRow();
    void EndRleRow();

    State state_ = kFileHeader;
    std::array<uint8_t, 40> header_{}; // collects each header
    size_t have_ = 0;                  // bytes of the current header or palette entry
    uint32_t offset_ = 0;              // bytes of the file read so far
    uint32_t dataOffset_ = 0;
    uint32_t infoSize_ = 0;
    int width_ = 0, height_ = 0;
    bool topDown_ = false;
    int bits_ = 0;
    uint32_t compression_ = 0;
    int paletteCount_ = 0, paletteRead_ = 0, entrySize_ = 4;
    std::array<TPaletteEntry, 256> palette_{};
    std::vector<uint8_t> row_;
    uint32_t rowBytes_ = 0; // the file's padded row length
    uint32_t rowPos_ = 0;   // bytes of the current row read
    int rowsDone_ = 0;
    // RLE: the pending command and its bytes.
    int x_ = 0;
    uint8_t rleStep_ = 0, rleCount_ = 0, rleValue_ = 0;
    uint16_t rleLeft_ = 0; // bytes of an absolute run (with its padding) still to come
    uint16_t rlePixels_ = 0;
};
