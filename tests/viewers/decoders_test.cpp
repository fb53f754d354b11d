// The GIF and BMP decoders against outside readers: ImageMagick makes the files, giflib
// reads the GIF files and ImageMagick the BMP files, and the pictures we decode must have
// the pixels they say, in one block, one byte at a time or in blocks of random sizes.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "tests/support/scratch_dir.h"
#include "tests/viewers/picture_fixtures.h"
#include "viewers/bmp_decoder.h"
#include "viewers/gif_decoder.h"

namespace {

// Feeds the file in blocks whose sizes the function picks; the last answer.
int Decode(TAbstractDecoder& decoder, const std::vector<uint8_t>& bytes,
           const std::function<size_t()>& blockSize) {
    int answer = 1;
    for (size_t at = 0; at < bytes.size() && answer;) {
        const size_t n = std::min(blockSize(), bytes.size() - at);
        answer = decoder.Write(bytes.data() + at, n);
        at += n;
    }
    return answer;
}

template <class TDecoder> int DecodeWhole(TCanvasOutput& out, const std::vector<uint8_t>& bytes) {
    TDecoder d(out);
    return Decode(d, bytes, [&] { return bytes.size(); });
}

// The same picture however the bytes are cut.
template <class TDecoder> void ExpectSameInPieces(const std::vector<uint8_t>& bytes) {
    TCanvasOutput whole;
    DecodeWhole<TDecoder>(whole, bytes);
    TCanvasOutput bytewise;
    TDecoder one(bytewise);
    Decode(one, bytes, [] { return size_t(1); });
    EXPECT_EQ(bytewise.Pixels(), whole.Pixels());
    EXPECT_EQ(bytewise.rows, whole.rows);
    std::mt19937 random(42);
    for (int round = 0; round < 5; ++round) {
        TCanvasOutput chunked;
        TDecoder d(chunked);
        Decode(d, bytes, [&] { return size_t(1 + random() % 700); });
        EXPECT_EQ(chunked.Pixels(), whole.Pixels()) << "round " << round;
        EXPECT_EQ(d.Complete(), true);
    }
}

// What giflib reads: every image over the logical screen, through its own colours or the
// global ones, the screen first filled with the background colour of the first colours
// the file gives.
struct TGiflibPicture {
    int width = 0, height = 0, images = 0;
    bool interlaced = false, localColors = false, transparency = false;
    std::vector<TRgbPixel> pixels;
};

TRgbPixel MapColor(const ColorMapObject* map, int index) {
    if (!map || index >= map->ColorCount)
        return 0;
    const GifColorType& c = map->Colors[index];
    return TRgbPixel(c.Red) << 16 | TRgbPixel(c.Green) << 8 | c.Blue;
}

TGiflibPicture ReadWithGiflib(const std::string& path) {
    TGiflibPicture p;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return p;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return p;
    }
    p.width = gif->SWidth;
    p.height = gif->SHeight;
    p.images = gif->ImageCount;
    const ColorMapObject* first = gif->SColorMap;
    if (!first && gif->ImageCount > 0)
        first = gif->SavedImages[0].ImageDesc.ColorMap;
    p.pixels.assign(size_t(p.width) * p.height, MapColor(first, gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        p.interlaced = p.interlaced || d.Interlace;
        p.localColors = p.localColors || d.ColorMap;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& x = image.ExtensionBlocks[e];
            if (x.Function == GRAPHICS_EXT_FUNC_CODE && x.ByteCount >= 4 && (x.Bytes[0] & 1))
                p.transparency = true;
        }
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x)
                if (d.Left + x < p.width && d.Top + y < p.height)
                    p.pixels[size_t(d.Top + y) * p.width + d.Left + x] =
                        MapColor(map, image.RasterBits[size_t(y) * d.Width + x]);
    }
    DGifCloseFile(gif, &error);
    return p;
}

class Decoders : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveImageMagick())
            GTEST_SKIP() << "ImageMagick (convert) is not installed";
    }
    std::string Make(const std::string& name, const std::string& args,
                     const std::string& format = "") {
        return MakePicture(dir_.Path(), name, args, format);
    }
    TScratchDir dir_;
};

// --- GIF ------------------------------------------------------------------------------

TEST_F(Decoders, GifFilesDecodeAsGiflibReadsThem) {
    struct TCase {
        const char* name;
        const char* args;
        bool interlaced, localColors, transparency;
        int images;
    } cases[] = {
        {"plasma.gif", "-seed 7 -size 301x203 plasma:fractal -colors 256", false, false, false, 1},
        {"few.gif", "-seed 5 -size 45x17 plasma:fractal -colors 3", false, false, false, 1},
        {"interlaced.gif", "-seed 8 -size 97x61 plasma:fractal -colors 64 -interlace GIF", true,
         false, false, 1},
        {"tall.gif", "-seed 2 -size 3x10 plasma:fractal -colors 8 -interlace GIF", true, false,
         false, 1},
        {"frames.gif",
         "-seed 1 -size 40x30 plasma: -colors 16 \\( -seed 2 -size 20x10 plasma: -colors 8 -set "
         "page +7+5 \\) \\( -size 6x4 xc:yellow -set page +30+24 \\)",
         false, true, false, 3},
        {"transparent.gif", "-size 30x20 xc:none -fill red -draw \"rectangle 5,5 20,15\"", false,
         false, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.args);
        const TGiflibPicture ref = ReadWithGiflib(path);
        ASSERT_GT(ref.width, 0);
        // The file is what the case is about.
        EXPECT_EQ(ref.interlaced, c.interlaced);
        EXPECT_EQ(ref.localColors, c.localColors);
        EXPECT_EQ(ref.transparency, c.transparency);
        EXPECT_EQ(ref.images, c.images);

        const std::vector<uint8_t> bytes = ReadBytes(path);
        TCanvasOutput out;
        TGifDecoder d(out);
        EXPECT_EQ(d.Write(bytes.data(), bytes.size()), 1);
        EXPECT_TRUE(d.Complete());
        EXPECT_EQ(out.begins, 1);
        ASSERT_EQ(out.canvas.Width(), ref.width);
        ASSERT_EQ(out.canvas.Height(), ref.height);
        EXPECT_EQ(out.Pixels(), ref.pixels);
        ExpectSameInPieces<TGifDecoder>(bytes);
    }
}

TEST_F(Decoders, InterlacedRowsComeInPassOrder) {
    const std::string path = Make("ten.gif", "-seed 4 -size 5x10 plasma: -colors 4 -interlace GIF");
    TCanvasOutput out;
    DecodeWhole<TGifDecoder>(out, ReadBytes(path));
    EXPECT_EQ(out.rows, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

// A GIF written with giflib's own encoder, as the test describes it.
struct TGifImage {
    int left, top, width, height;
    bool interlace;
    std::vector<GifColorType> colors; // empty: the global colours
    std::vector<uint8_t> pixels;
};

bool WriteWithGiflib(const std::string& path, int width, int height,
                     const std::vector<GifColorType>& global,
                     const std::vector<TGifImage>& images) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(int(global.size()), global.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const TGifImage& im : images) {
        ColorMapObject* local =
            im.colors.empty() ? nullptr : GifMakeMapObject(int(im.colors.size()), im.colors.data());
        ok = ok && EGifPutImageDesc(gif, im.left, im.top, im.width, im.height, im.interlace,
                                    local) == GIF_OK;
        GifFreeMapObject(local);
        std::vector<uint8_t> line(size_t(im.width));
        // giflib writes the lines in the order they are given: interlaced files get them in
        // pass order.
        std::vector<int> order;
        if (im.interlace) {
            for (int pass = 0; pass < 4; ++pass)
                for (int y = "\0\4\2\1"[pass]; y < im.height; y += "\10\10\4\2"[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < im.height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            std::copy_n(im.pixels.begin() + ptrdiff_t(y) * im.width, im.width, line.begin());
            ok = ok && EGifPutLine(gif, line.data(), im.width) == GIF_OK;
        }
        // giflib keeps its copy of an image's colours until the next image, and forgets it.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

std::vector<GifColorType> Ramp(int n, int salt) {
    std::vector<GifColorType> colors;
    for (int i = 0; i < n; ++i)
        colors.push_back({uint8_t(i * 37 + salt), uint8_t(255 - i * 11), uint8_t(i * 5 + salt)});
    return colors;
}

std::vector<uint8_t> Pattern(int w, int h, int mod) {
    std::vector<uint8_t> p(size_t(w) * h);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 7 + i / size_t(w)) % size_t(mod));
    return p;
}

// Images that reach past the screen are clipped to it; indices past the colours in force
// draw black; an image without its own colours goes back to the global ones; a one-row
// interlaced image has nothing in passes 2 to 4.
TEST_F(Decoders, GifImagesAreClippedAndColouredByThePaletteInForce) {
    const std::string path = dir_.File("clip.gif");
    ASSERT_TRUE(WriteWithGiflib(path, 20, 12, Ramp(8, 3),
                                {{-0 + 12, 4, 30, 20, false, Ramp(4, 90), Pattern(30, 20, 4)},
                                 {0, 0, 9, 5, true, {}, Pattern(9, 5, 16)},
                                 {2, 10, 7, 1, true, Ramp(2, 50), Pattern(7, 1, 2)},
                                 {25, 3, 4, 4, false, {}, Pattern(4, 4, 8)}}));
    const TGiflibPicture ref = ReadWithGiflib(path);
    ASSERT_EQ(ref.images, 4);
    TCanvasOutput out;
    EXPECT_EQ(DecodeWhole<TGifDecoder>(out, ReadBytes(path)), 1);
    EXPECT_EQ(out.Pixels(), ref.pixels);
    for (int w : out.rowWidths)
        EXPECT_LE(w, 20);
    ExpectSameInPieces<TGifDecoder>(ReadBytes(path));
}

// Writes LZW codes least significant bit first, growing the code size as a decoder does
// (only single pixels are sent, so each code after the first defines one entry).
struct TLzwWriter {
    explicit TLzwWriter(int minimumSize)
        : size(minimumSize + 1), next((1 << minimumSize) + 2), clear(1 << minimumSize) {}
    void Put(int code) {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    void Pixel(int index) {
        Put(index);
        if (!first && next < 4096 && ++next == (1 << size) && size < 12)
            ++size;
        first = false;
    }
    std::vector<uint8_t> Finish() {
        Put(clear + 1);
        if (bits)
            data.push_back(uint8_t(acc));
        return data;
    }
    int size, next, clear;
    bool first = true;
    uint32_t acc = 0;
    int bits = 0;
    std::vector<uint8_t> data;
};

// An encoder that sends only single pixels and never a clear code: the table fills up
// and the rest of the picture comes in 12-bit codes.
std::vector<uint8_t> UncompressedGif(int w, int h) {
    std::vector<uint8_t> f = {
        'G',  'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
        0xF7, 0,   0};
    for (int i = 0; i < 256; ++i)
        f.insert(f.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A)});
    f.insert(f.end(),
             {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 8});
    TLzwWriter lzw(8);
    lzw.Put(256);
    for (int i = 0; i < w * h; ++i)
        lzw.Pixel((i * 13 + i / w) & 255);
    const std::vector<uint8_t> data = lzw.Finish();
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        f.push_back(uint8_t(n));
        f.insert(f.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
    }
    f.insert(f.end(), {0, 0x3B});
    return f;
}

TEST_F(Decoders, FullTableWithoutClearKeepsTwelveBitCodes) {
    const std::string path = dir_.File("full.gif");
    WriteBytes(path, UncompressedGif(100, 90));
    const TGiflibPicture ref = ReadWithGiflib(path);
    ASSERT_EQ(ref.width, 100);
    TCanvasOutput out;
    EXPECT_EQ(DecodeWhole<TGifDecoder>(out, ReadBytes(path)), 1);
    EXPECT_EQ(out.Pixels(), ref.pixels);
    EXPECT_EQ(out.Pixels()[size_t(99 * 1 + 89 * 100)], ref.pixels.back());
    EXPECT_EQ(out.rows.size(), 90u);
}

// --- BMP ------------------------------------------------------------------------------

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The top-down form of a plain BMP: rows reversed, the height negative.
std::vector<uint8_t> TopDown(const std::vector<uint8_t>& bmp) {
    std::vector<uint8_t> out = bmp;
    const uint32_t offset = Le32(bmp, 10);
    const int w = int(Le32(bmp, 18)), h = int(Le32(bmp, 22));
    const int bits = bmp[28];
    const size_t row = ((size_t(w) * bits + 7) / 8 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(bmp.begin() + ptrdiff_t(offset + row * y), row,
                    out.begin() + ptrdiff_t(offset + row * (h - 1 - y)));
    PutLe32(out, 22, uint32_t(-h));
    return out;
}

// Bytes between the palette and the pixels, as the data offset says.
std::vector<uint8_t> WithGap(const std::vector<uint8_t>& bmp, size_t gap) {
    std::vector<uint8_t> out = bmp;
    const uint32_t offset = Le32(bmp, 10);
    out.insert(out.begin() + offset, gap, 0xEE);
    PutLe32(out, 10, uint32_t(offset + gap));
    PutLe32(out, 2, uint32_t(out.size()));
    return out;
}

// A 4-bit RLE picture 9 x 5 with runs, an absolute run, a delta and an early end.
std::vector<uint8_t> Rle4Bmp() {
    std::vector<uint8_t> f(14 + 40, 0);
    f[0] = 'B';
    f[1] = 'M';
    PutLe32(f, 14, 40);
    PutLe32(f, 18, 9);
    PutLe32(f, 22, 5);
    f[26] = 1;
    f[28] = 4;
    PutLe32(f, 30, 2);
    PutLe32(f, 46, 6); // six colours used
    for (int i = 0; i < 6; ++i)
        f.insert(f.end(), {uint8_t(i * 40), uint8_t(200 - i * 30), uint8_t(i * 17 + 3), 0});
    PutLe32(f, 10, uint32_t(f.size()));
    const std::vector<uint8_t> data = {
        5, 0x12, 4,    0x34, 0,    0,       // bottom row: 1 2 1 2 1 3 4 3 4
        0, 5,    0x51, 0x23, 0x40, 0, 0, 0, // absolute 5 1 2 3 4, padded to a word
        2, 0x55, 0,    2,    3,    1,       // 5 5, then 3 right and 1 up
        3, 0x21, 0,    0,                   // 2 1 2 after the gap
        0, 1};                              // the rest is index 0
    f.insert(f.end(), data.begin(), data.end());
    PutLe32(f, 2, uint32_t(f.size()));
    return f;
}

TEST_F(Decoders, BmpFilesDecodeAsImageMagickReadsThem) {
    const std::string plasma = "-seed 3 -size 41x29 plasma:fractal ";
    const std::string p8 = Make("p8.bmp", plasma + "-colors 200 -compress none", "BMP3:");
    struct TCase {
        const char* name;
        std::vector<uint8_t> bytes;
        int bits, compression;
    } cases[] = {
        {"p1.bmp", ReadBytes(Make("p1.bmp", plasma + "-monochrome", "BMP3:")), 1, 0},
        {"p4.bmp", ReadBytes(Make("p4.bmp", plasma + "-colors 16 -compress none", "BMP3:")), 4, 0},
        {"p8.bmp", ReadBytes(p8), 8, 0},
        {"rle8.bmp", ReadBytes(Make("rle8.bmp", plasma + "-colors 90 -compress RLE", "BMP3:")), 8,
         1},
        {"os2.bmp", ReadBytes(Make("os2.bmp", plasma + "-colors 16", "BMP2:")), 4, 0},
        {"topdown.bmp", TopDown(ReadBytes(p8)), 8, 0},
        {"gap.bmp", WithGap(ReadBytes(p8), 37), 8, 0},
        {"rle4.bmp", Rle4Bmp(), 4, 2},
        {"narrow.bmp",
         ReadBytes(
             Make("narrow.bmp", "-seed 3 -size 3x7 plasma: -colors 9 -compress none", "BMP3:")),
         4, 0},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 30u);
        const bool core = Le32(c.bytes, 14) == 12;
        EXPECT_EQ(c.bytes[core ? 24 : 28], c.bits);
        EXPECT_EQ(core ? 0u : Le32(c.bytes, 30), uint32_t(c.compression));
        const std::string path = dir_.File(c.name);
        WriteBytes(path, c.bytes);
        TCanvasOutput out;
        TBmpDecoder d(out);
        EXPECT_EQ(d.Write(c.bytes.data(), c.bytes.size()), 1);
        EXPECT_TRUE(d.Complete());
        const std::vector<TRgbPixel> ref =
            ImageMagickPixels(path, out.canvas.Width(), out.canvas.Height());
        ASSERT_FALSE(ref.empty());
        EXPECT_EQ(out.Pixels(), ref);
        for (int w : out.rowWidths)
            EXPECT_EQ(w, out.canvas.Width());
        ExpectSameInPieces<TBmpDecoder>(c.bytes);
    }
}

// Rows of a plain picture come bottom-up, of a top-down one top first; what follows the
// last row is not the picture's, and the decoder keeps answering that it takes more.
TEST_F(Decoders, BmpRowOrderAndTrailingBytes) {
    std::vector<uint8_t> bytes =
        ReadBytes(Make("small.bmp", "-seed 3 -size 6x4 plasma: -colors 5 -compress none", "BMP3:"));
    TCanvasOutput up;
    EXPECT_EQ(DecodeWhole<TBmpDecoder>(up, bytes), 1);
    EXPECT_EQ(up.rows, (std::vector<int>{3, 2, 1, 0}));
    TCanvasOutput down;
    EXPECT_EQ(DecodeWhole<TBmpDecoder>(down, TopDown(bytes)), 1);
    EXPECT_EQ(down.rows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(down.Pixels(), up.Pixels());

    bytes.insert(bytes.end(), 500, 0x77);
    TCanvasOutput more;
    TBmpDecoder d(more);
    EXPECT_EQ(d.Write(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(d.Write(bytes.data(), 10), 1);
    EXPECT_TRUE(d.Complete());
    EXPECT_EQ(more.Pixels(), up.Pixels());
    EXPECT_EQ(more.rows.size(), 4u);
}

// --- Damaged files --------------------------------------------------------------------

TEST_F(Decoders, DamagedFilesAreRefusedCleanly) {
    const std::vector<uint8_t> gif =
        ReadBytes(Make("good.gif", "-seed 9 -size 33x21 plasma: -colors 32"));
    const std::vector<uint8_t> bmp = ReadBytes(
        Make("good.bmp", "-seed 9 -size 33x21 plasma: -colors 32 -compress none", "BMP3:"));
    ASSERT_GT(gif.size(), 100u);
    ASSERT_GT(bmp.size(), 100u);
    // The image descriptor follows the global colours and any extensions.
    size_t at = 13 + 3 * 32;
    while (at < gif.size() && gif[at] == 0x21) {
        at += 2;
        while (at < gif.size() && gif[at])
            at += gif[at] + 1u;
        ++at;
    }
    ASSERT_LT(at, gif.size());
    ASSERT_EQ(gif[at], 0x2C);
    const size_t gifCodeSize = at + 10;

    enum TKind { kGif, kBmp };
    struct TCase {
        const char* what;
        TKind kind;
        std::function<void(std::vector<uint8_t>&)> damage;
        int answer;         // the decoder's last answer
        bool beginsAllowed; // whether BeginImage may have been called
    } cases[] = {
        {"GIF version 8Xa", kGif, [](auto& b) { b[4] = 'X'; }, 0, false},
        {"GIF signature", kGif, [](auto& b) { b[0] = 'g'; }, 0, false},
        {"GIF screen width 0", kGif, [](auto& b) { b[6] = b[7] = 0; }, 0, false},
        {"GIF screen width 40000", kGif, [](auto& b) { b[6] = 0x40, b[7] = 0x9C; }, 0, false},
        {"GIF screen height 65535", kGif, [](auto& b) { b[8] = b[9] = 0xFF; }, 0, false},
        {"GIF code size 9", kGif, [=](auto& b) { b[gifCodeSize] = 9; }, 0, true},
        {"GIF code size 200", kGif, [=](auto& b) { b[gifCodeSize] = 200; }, 0, true},
        {"GIF impossible first code", kGif,
         [=](auto& b) { b[gifCodeSize + 2] = 0xFF, b[gifCodeSize + 3] = 0xFF; }, 0, true},
        {"GIF truncated in the data", kGif, [](auto& b) { b.resize(b.size() / 2); }, 1, true},
        {"GIF truncated in the screen", kGif, [](auto& b) { b.resize(9); }, 1, false},
        {"BMP type", kBmp, [](auto& b) { b[1] = 'A'; }, 0, false},
        {"BMP info size 64", kBmp, [](auto& b) { PutLe32(b, 14, 64); }, 0, false},
        {"BMP 24 bits", kBmp, [](auto& b) { b[28] = 24; }, 0, false},
        {"BMP 16 bits", kBmp, [](auto& b) { b[28] = 16; }, 0, false},
        {"BMP 2 planes", kBmp, [](auto& b) { b[26] = 2; }, 0, false},
        {"BMP bit fields", kBmp, [](auto& b) { PutLe32(b, 30, 3); }, 0, false},
        {"BMP RLE4 on 8 bits", kBmp, [](auto& b) { PutLe32(b, 30, 2); }, 0, false},
        {"BMP width 0", kBmp, [](auto& b) { PutLe32(b, 18, 0); }, 0, false},
        {"BMP width 40000", kBmp, [](auto& b) { PutLe32(b, 18, 40000); }, 0, false},
        {"BMP height -40000", kBmp, [](auto& b) { PutLe32(b, 22, uint32_t(-40000)); }, 0, false},
        {"BMP height most negative", kBmp, [](auto& b) { PutLe32(b, 22, 0x80000000u); }, 0, false},
        {"BMP colours used 300", kBmp, [](auto& b) { PutLe32(b, 46, 300); }, 0, false},
        {"BMP offset inside the palette", kBmp, [](auto& b) { PutLe32(b, 10, 60); }, 0, false},
        {"BMP offset 0", kBmp, [](auto& b) { PutLe32(b, 10, 0); }, 0, false},
        {"BMP offset past the end", kBmp, [](auto& b) { PutLe32(b, 10, 0x7FFFFFFF); }, 1, true},
        {"BMP truncated", kBmp, [](auto& b) { b.resize(b.size() - 40); }, 1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.kind == kGif ? gif : bmp;
        c.damage(bytes);
        TCanvasOutput out;
        std::unique_ptr<TAbstractDecoder> d;
        if (c.kind == kGif)
            d = std::make_unique<TGifDecoder>(out);
        else
            d = std::make_unique<TBmpDecoder>(out);
        EXPECT_EQ(Decode(*d, bytes, [] { return size_t(7); }), c.answer);
        EXPECT_FALSE(d->Complete());
        if (!c.beginsAllowed) {
            EXPECT_EQ(out.begins, 0);
        }
        if (c.answer == 0) { // refused for good: more data changes nothing
            EXPECT_EQ(d->Write(bytes.data(), bytes.size()), 0);
        }
    }
}

// A BeginImage that refuses stops the decoder.
TEST_F(Decoders, RefusedBeginImageFailsTheDecoder) {
    struct TRefuse : TCanvasOutput {
        bool BeginImage(int16_t, int16_t, int16_t) override { return false; }
    };
    const std::vector<uint8_t> gif = ReadBytes(Make("r.gif", "-size 8x8 xc:red"));
    const std::vector<uint8_t> bmp =
        ReadBytes(Make("r.bmp", "-size 8x8 xc:red -type palette", "BMP3:"));
    TRefuse a, b;
    EXPECT_EQ(DecodeWhole<TGifDecoder>(a, gif), 0);
    EXPECT_EQ(DecodeWhole<TBmpDecoder>(b, bmp), 0);
    EXPECT_TRUE(a.rows.empty());
    EXPECT_TRUE(b.rows.empty());
}

// A zero-size image draws nothing and the image after it decodes as usual; pixels past
// the last row of an image are dropped.
TEST_F(Decoders, ZeroSizeImageIsDroppedAndPixelsPastTheLastRow) {
    std::vector<uint8_t> f = {'G',  'I', 'F', '8', '7', 'a', 4,   0, 2, 0,
                              0x80, 1,   0,   0,   0,   0,   255, 0, 0};
    // An image 0 x 2 with a little data, then a 4 x 2 image of index 0.
    const std::vector<uint8_t> empty = {0x2C, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 2, 0x4C, 0x01, 0};
    TLzwWriter lzw(2);
    lzw.Put(4);
    for (int i = 0; i < 8 + 6; ++i) // six more than the image holds
        lzw.Pixel(i < 8 ? i % 2 : 0);
    const std::vector<uint8_t> data = lzw.Finish();
    f.insert(f.end(), empty.begin(), empty.end());
    f.insert(f.end(), {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0, 2, uint8_t(data.size())});
    f.insert(f.end(), data.begin(), data.end());
    f.insert(f.end(), {0, 0x3B});
    TCanvasOutput out;
    EXPECT_EQ(DecodeWhole<TGifDecoder>(out, f), 1);
    EXPECT_EQ(out.rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(out.canvas.Pixel(0, 0), 0u);
    EXPECT_EQ(out.canvas.Pixel(1, 0), 0xFF0000u);
    EXPECT_EQ(out.canvas.Pixel(3, 1), 0xFF0000u);
}

// Rows are filled with the background as they are first read or partly written; a row
// written whole is as written, read through the whole picture or row by row.
TEST(PictureCanvas, RowsNotWrittenReadAsTheBackground) {
    TPictureCanvas c;
    ASSERT_TRUE(c.Begin(9, 4, 1));
    const TPaletteEntry palette[2] = {{1, 2, 3, 0}, {200, 100, 50, 0}};
    c.SetPalette(palette, 2);
    const uint8_t row[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    c.WriteRow(0, 3, 9, row); // whole
    c.WriteRow(2, 1, 3, row); // part
    const TRgbPixel bg = 0xC86432, ink = 0x010203;
    const std::vector<TRgbPixel> want = {bg,  bg,  bg, bg,  bg,  bg,  bg,  bg,  bg,  bg,  bg,  ink,
                                         ink, ink, bg, bg,  bg,  bg,  bg,  bg,  bg,  bg,  bg,  bg,
                                         bg,  bg,  bg, ink, ink, ink, ink, ink, ink, ink, ink, bg};
    EXPECT_EQ(std::vector<TRgbPixel>(c.DataForRows(3, 4) + 27, c.DataForRows(3, 4) + 36),
              std::vector<TRgbPixel>(want.begin() + 27, want.end()));
    EXPECT_EQ(std::vector<TRgbPixel>(c.Data(), c.Data() + 36), want);
    c.WriteRow(0, 2, 9, row); // over a row already filled
    EXPECT_EQ(c.Pixel(0, 2), ink);
    EXPECT_EQ(c.Pixel(8, 2), bg);
    EXPECT_EQ(c.Pixel(0, 0), bg);
}

// Indices past the palette draw black; the background fill waits for the palette that
// follows BeginImage; rows keep the colours they were drawn with.
TEST(PictureCanvas, RowsTakeThePaletteInForce) {
    TPictureCanvas c;
    ASSERT_TRUE(c.Begin(3, 2, 1));
    EXPECT_EQ(c.Pixel(2, 1), 0u);
    const TPaletteEntry first[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    c.SetPalette(first, 2);
    EXPECT_EQ(c.Pixel(2, 1), 0x28323Cu);
    const uint8_t row[3] = {0, 1, 7};
    c.WriteRow(0, 0, 3, row);
    EXPECT_EQ(c.Pixel(0, 0), 0x0A141Eu);
    EXPECT_EQ(c.Pixel(2, 0), 0u);
    const TPaletteEntry second[1] = {{1, 2, 3, 0}};
    c.SetPalette(second, 1);
    EXPECT_EQ(c.Pixel(0, 0), 0x0A141Eu);
    EXPECT_EQ(c.Pixel(2, 1), 0x28323Cu); // no second fill
    c.WriteRow(1, 1, 9, row);            // clipped at the right edge
    EXPECT_EQ(c.Pixel(1, 1), 0x010203u);
    EXPECT_EQ(c.Pixel(2, 1), 0u);
    c.WriteRow(0, 2, 3, row); // below the picture: dropped
    EXPECT_EQ(c.PaletteCount(), 1);
    EXPECT_FALSE(c.Begin(32767, 32767, 0)); // more than we hold
    EXPECT_TRUE(c.Empty());
}

} // namespace
