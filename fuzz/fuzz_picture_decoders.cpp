// GIF and BMP files from outside, fed in blocks of the sizes the input's first bytes pick:
// decoding must never crash, hang or write outside a row, and every row must lie on the
// picture the decoder announced.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "viewers/bmp_decoder.h"
#include "viewers/gif_decoder.h"

namespace {

class TCheckedOutput : public TDecoderOutput {
public:
    bool BeginImage(int16_t width, int16_t height, int16_t) override {
        FuzzCheck(width >= 1 && height >= 1);
        width_ = width;
        height_ = height;
        return true;
    }
    void SetPalette(const TPaletteEntry* entries, int16_t count) override {
        FuzzCheck(count >= 1 && count <= 256);
        sum_ += entries[count - 1].red;
    }
    void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) override {
        FuzzCheck(x >= 0 && y >= 0 && y < height_ && count >= 1 && x + count <= width_);
        for (int i = 0; i < count; ++i)
            sum_ += pixels[i]; // every pixel readable
    }

private:
    int width_ = 0, height_ = 0;
    unsigned sum_ = 0;
};

template <class TDecoder> void Run(const uint8_t* data, size_t size, uint8_t seed) {
    TCheckedOutput out;
    TDecoder d(out);
    size_t at = 0;
    unsigned step = seed;
    while (at < size) {
        step = step * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(size - at, 1 + (step >> 16) % 300);
        if (!d.Write(data + at, n))
            break;
        at += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t seed = data[0];
    // The first byte picks the block sizes; the rest is the file, read as both formats.
    Run<TGifDecoder>(data + 1, size - 1, seed);
    Run<TBmpDecoder>(data + 1, size - 1, seed);
    return 0;
}
