// GIF and BMP files from outside, fed in blocks of the sizes the input's first bytes pick:
// decoding must never crash, hang or write outside a row, every row must lie on the
// picture the decoder announced, and what it draws must not depend on the blocks: fed
// whole, the same calls with the same pixels come out.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "viewers/bmp_decoder.h"
#include "viewers/gif_decoder.h"

namespace {

class TCheckedOutput : public TDecoderOutput {
public:
    bool BeginImage(int16_t width, int16_t height, int16_t) override {
        FuzzCheck(width >= 1 && height >= 1);
        Mix(uint32_t(width) << 16 | uint16_t(height));
        width_ = width;
        height_ = height;
        return true;
    }
    void SetPalette(const TPaletteEntry* entries, int16_t count) override {
        FuzzCheck(count >= 1 && count <= 256);
        for (int i = 0; i < count; ++i)
            Mix(uint32_t(entries[i].red) << 16 | entries[i].green << 8 | entries[i].blue);
    }
    void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) override {
        FuzzCheck(x >= 0 && y >= 0 && y < height_ && count >= 1 && x + count <= width_);
        Mix(uint32_t(x) << 16 | uint16_t(y));
        for (int i = 0; i < count; ++i)
            Mix(pixels[i]); // every pixel readable
    }
    uint64_t Hash() const { return hash_; }

private:
    int width_ = 0, height_ = 0;
    uint64_t hash_ = 14695981039346656037u;
    void Mix(uint32_t v) { hash_ = (hash_ ^ v) * 1099511628211u; }
};

// The hash of all the decoder drew, and whether it still took data at the end.
template <class TDecoder>
std::pair<uint64_t, bool> Run(const uint8_t* data, size_t size, uint8_t seed, bool whole) {
    TCheckedOutput out;
    TDecoder d(out);
    size_t at = 0;
    unsigned step = seed;
    bool taking = true;
    while (at < size) {
        step = step * 1103515245u + 12345u;
        const size_t n = whole ? size : std::min<size_t>(size - at, 1 + (step >> 16) % 300);
        if (!d.Write(data + at, n)) {
            taking = false;
            break;
        }
        at += n;
    }
    return {out.Hash(), taking};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t seed = data[0];
    // The first byte picks the block sizes; the rest is the file, read as both formats.
    FuzzCheck(Run<TGifDecoder>(data + 1, size - 1, seed, false) ==
              Run<TGifDecoder>(data + 1, size - 1, seed, true));
    FuzzCheck(Run<TBmpDecoder>(data + 1, size - 1, seed, false) ==
              Run<TBmpDecoder>(data + 1, size - 1, seed, true));
    return 0;
}
