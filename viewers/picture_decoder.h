// Push-model picture decoders: the owner writes the file's bytes in blocks of any size as
// they come, and the decoder reports the picture through its output as soon as each part
// is known: the size, the colours, then one row of pixels at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One colour of a picture's palette.
struct TPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Sizes a picture file may give: anything else is refused before memory is taken.
inline constexpr int kMaxPictureSide = 32767;

class TDecoderOutput {
public:
    virtual ~TDecoderOutput() = default;
    // The picture's size and the background colour index (GIF; 0 for BMP). False makes
    // the decoder fail.
    virtual bool BeginImage(int16_t width, int16_t height, int16_t background) = 0;
    // The palette in force from now on.
    virtual void SetPalette(const TPaletteEntry* entries, int16_t count) = 0;
    // count palette indices at (x, y); y = 0 is the top row. Rows come in any order.
    virtual void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) = 0;
};

class TAbstractDecoder {
public:
    explicit TAbstractDecoder(TDecoderOutput& output) : output_(&output) {}
    virtual ~TAbstractDecoder() = default;
    TAbstractDecoder(const TAbstractDecoder&) = delete;
    TAbstractDecoder& operator=(const TAbstractDecoder&) = delete;

    // 1 while the decoder takes more data, 0 when the data is not a picture it can read.
    // Once it has answered 0 it is not fed again.
    virtual int16_t Write(const uint8_t* data, size_t count) = 0;
    // Whether every row of the picture has been written.
    virtual bool Complete() const = 0;

protected:
    TDecoderOutput* output_;
};

// The decoder for a file name: the extension "bmp" (any case) is BMP, anything else GIF.
std::unique_ptr<TAbstractDecoder> MakePictureDecoder(const std::string& fileName,
                                                     TDecoderOutput& output);
