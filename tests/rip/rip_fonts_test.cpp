#include "rip/rip_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/sys/host_files.h"
#include "rip/rip_glyphs.h"
#include "tests/support/scratch_dir.h"
#include "tools/ripfonts/hershey_face_table.h"
#include "tools/ripfonts/hershey_font.h"

using namespace rip;

namespace {

std::string ReadFile(const std::string& path) {
    std::string data;
    EXPECT_TRUE(hostfs::ReadWholeFile(path, data)) << path;
    return data;
}

void WriteFile(const std::string& path, const std::string& data) {
    ASSERT_TRUE(hostfs::WriteFileAtomically(path, data));
}

// A font of one character 'A' whose strokes are given as (draw, dx, dy), width w.
std::string TinyChr(const std::vector<TChrFile::TStroke>& strokes, int width, int descender = -3) {
    std::string file(0x90, '\0');
    file[0x80] = '+';
    file[0x81] = 1;
    file[0x84] = 'A';
    file[0x8A] = char(int8_t(descender));
    file += std::string("\0\0", 2); // offset 0
    file += char(width);
    for (const auto& s : strokes) {
        file += char(0x80 | (s.dx & 0x7F));
        file += char((s.draw ? 0x80 : 0) | (s.dy & 0x7F));
    }
    file += std::string("\0\0", 2);
    return file;
}

// Host faces of fixed-pitch blocks: each character a 3-wide, full-height inked box in a
// 4-pixel advance.
class TBlockFaces final : public TRipHostFaces {
public:
    TRipTextMask Render(const TRipFaceRequest& face, std::string_view text) override {
        TRipTextMask mask{int(text.size()) * 4, face.height, {}};
        mask.bits.resize(size_t(mask.width) * size_t(mask.height));
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.bits[size_t(y * mask.width + x)] = text[size_t(x / 4)] != ' ' && x % 4 < 3;
        return mask;
    }
    TRipExtent Extent(const TRipFaceRequest& face, std::string_view text) override {
        return {int(text.size()) * 4, face.height};
    }
};

std::vector<std::pair<int, int>> Inked(const TRipCanvas& canvas) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (canvas.Pixel(x, y))
                pixels.emplace_back(x, y);
    return pixels;
}

} // namespace

// Every generated font reads back, through the checked reader, to the Hershey vertices
// under the scale its header names; no stroke rises above the base height, and the tallest
// reaches it.
TEST(RipStrokeFiles, ReadBackToHersheyVertices) {
    if (!ZV_HAVE_RIP_CHR)
        GTEST_SKIP() << "hershey-fonts-data is not installed";
    for (int font = 1; font < kRipFontCount; ++font) {
        SCOPED_TRACE(kRipFontNames[size_t(font)]);
        const std::string data =
            ReadFile(std::string(ZV_DATA_DIR) + "/" + kRipFontNames[size_t(font)] + ".chr");
        ripfonts::TChrScale scale;
        const size_t at = data.find("baseline ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(data.c_str() + at, "baseline %d scale x %lf y %lf", &scale.baseline,
                              &scale.sx, &scale.sy),
                  3);
        const auto file = TChrFile::Parse(data);
        ASSERT_TRUE(file);
        const auto glyphs = ripfonts::ReadHersheyFont(
            std::string(ZV_HERSHEY_DIR) + "/" + ripfonts::kHersheyFaces[size_t(font)] + ".jhf");
        ASSERT_EQ(file->First(), 32);
        ASSERT_EQ(size_t(file->Count()), glyphs.size());
        const int base = kRipFontBaseHeights[size_t(font)];
        int top = -100, bottom = 0;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const uint8_t c = uint8_t(32 + g);
            std::vector<TChrFile::TStroke> expected;
            for (const auto& stroke : glyphs[g].strokes)
                for (size_t i = 0; i < stroke.size(); ++i)
                    expected.push_back({i > 0, ripfonts::ChrX(scale, glyphs[g], stroke[i].first),
                                        ripfonts::ChrY(scale, stroke[i].second)});
            const auto strokes = file->Strokes(c);
            ASSERT_EQ(strokes.size(), expected.size()) << int(c);
            for (size_t i = 0; i < strokes.size(); ++i) {
                EXPECT_EQ(strokes[i].draw, expected[i].draw) << int(c) << " " << i;
                EXPECT_EQ(strokes[i].dx, expected[i].dx) << int(c) << " " << i;
                EXPECT_EQ(strokes[i].dy, expected[i].dy) << int(c) << " " << i;
                top = std::max(top, strokes[i].dy);
                bottom = std::min(bottom, strokes[i].dy);
            }
            EXPECT_EQ(file->Width(c), std::lround((glyphs[g].right - glyphs[g].left) * scale.sx))
                << int(c);
        }
        EXPECT_LE(top, base);
        EXPECT_GE(top, base - 1);
        EXPECT_EQ(file->Descender(), bottom);
        EXPECT_LE(scale.sx, scale.sy);
    }
}

// A file whose counts, offsets or strokes do not fit its length is not loaded, and the
// substitute face takes its place.
TEST(RipStrokeFiles, BadOrMissingFileFallsBack) {
    const std::string good = TinyChr({{false, 0, 0}, {true, 5, 0}}, 6);
    std::string countTooBig = good;
    countTooBig[0x81] = char(0xFF);
    std::string offsetPastEnd = good;
    offsetPastEnd[0x90] = char(0x40);
    std::string noEndMark = good.substr(0, good.size() - 2);
    const struct {
        const char* what;
        std::string data;
        bool loads;
    } cases[] = {
        {"good", good, true},
        {"short header", good.substr(0, 0x8F), false},
        {"count past the end", countTooBig, false},
        {"offset past the end", offsetPastEnd, false},
        {"strokes without end mark", noEndMark, false},
        {"odd byte before the end", noEndMark + "\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScratchDir dir;
        WriteFile(dir.File("sans.chr"), c.data);
        TRipFontFiles files(dir.Path());
        TBlockFaces faces;
        const TRipFontSelection sel = SelectRipFont({3, 4, 0, 15, false}, files, &faces);
        EXPECT_EQ(sel.Object() != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(sel.Face().face, "Arial");
            EXPECT_EQ(sel.Face().weight, 700);
            EXPECT_EQ(sel.Face().height, 40);
            EXPECT_EQ(sel.Extent("ab").height, 40);
        }
    }
    // No file at all; the cache tries again once it is there.
    TScratchDir dir;
    TRipFontFiles files(dir.Path());
    EXPECT_FALSE(TStrokeBgiFont(3, 4, 0, files).Loaded());
    WriteFile(dir.File("sans.chr"), good);
    EXPECT_TRUE(TStrokeBgiFont(3, 4, 0, files).Loaded());
    // Read once: later fonts of that number share what was read.
    std::filesystem::remove(dir.File("sans.chr"));
    EXPECT_TRUE(TStrokeBgiFont(3, 1, 1, files).Loaded());
    EXPECT_EQ(files.Get(3), files.Get(3));
    // TrueType chosen: the substitute even though the file loads.
    EXPECT_EQ(SelectRipFont({3, 4, 0, 15, true}, files, nullptr).Object(), nullptr);
}

// Size 4 is the file's own units with H the base height; size 1 is 3/5, each quotient
// truncated, the baseline H below the origin and each end pixel set.
TEST(RipStrokeFont, ScalesAndPlacesStrokes) {
    TScratchDir dir;
    WriteFile(dir.File("sans.chr"), TinyChr({{false, 0, 0}, {true, 5, 0}, {true, 5, 10}}, 7));
    WriteFile(dir.File("trip.chr"), TinyChr({{false, 0, 0}, {true, 5, 0}}, 7));
    TRipFontFiles files(dir.Path());

    TStrokeBgiFont font3(3, 4, 0, files);
    ASSERT_TRUE(font3.Loaded());
    EXPECT_EQ(font3.Height(), 32);
    EXPECT_EQ(font3.Scale().num, 1);
    EXPECT_EQ(font3.Scale().den, 1);
    TRipCanvas canvas;
    font3.Draw(canvas, 100, 50, "A", 9);
    for (int x = 100; x <= 105; ++x)
        EXPECT_EQ(canvas.Pixel(x, 82), 9) << x;
    EXPECT_EQ(canvas.Pixel(106, 82), 0);
    EXPECT_EQ(canvas.Pixel(105, 72), 9);
    EXPECT_EQ(canvas.Pixel(105, 71), 0);
    // Height = H - descender + 1; the width of characters the font lacks is 0.
    EXPECT_EQ(font3.Extent("AzA").width, 14);
    EXPECT_EQ(font3.Extent("A").height, 32 + 3 + 1);

    TStrokeBgiFont font1(1, 1, 0, files);
    EXPECT_EQ(font1.Height(), 31 * 3 / 5);
    TRipCanvas small;
    font1.Draw(small, 10, 10, "AA", 4);
    const int baseline = 10 + 31 * 3 / 5;
    // dx 5 lands 3 pixels right; the second character starts 3 x 7 / 5 = 4 pixels on.
    std::vector<std::pair<int, int>> expected;
    for (int x = 10; x <= 17; ++x)
        expected.emplace_back(x, baseline);
    EXPECT_EQ(Inked(small), expected);
}

// Vertical text runs upward from its start, the glyph's top toward the left, and leaves
// the canvas's pen and position alone; XOR applies to the lines.
TEST(RipStrokeFont, VerticalRunsUpward) {
    TScratchDir dir;
    WriteFile(dir.File("sans.chr"), TinyChr({{false, 0, 0}, {true, 5, 0}}, 10));
    TRipFontFiles files(dir.Path());
    TStrokeBgiFont font(3, 4, 1, files);
    TRipCanvas canvas;
    canvas.MoveTo(7, 8);
    canvas.SetPen({3, 2, 2});
    font.Draw(canvas, 200, 300, "AA", 12);
    EXPECT_EQ(canvas.Position().x, 7);
    EXPECT_EQ(canvas.Position().y, 8);
    EXPECT_EQ(canvas.Pen().colour, 3);
    EXPECT_EQ(canvas.Pen().style, 2);
    // Each character: x = 200 + H, from y down the page to y - 5; the next 10 higher.
    const std::vector<std::pair<int, int>> expected = {
        {232, 285}, {232, 286}, {232, 287}, {232, 288}, {232, 289}, {232, 290},
        {232, 295}, {232, 296}, {232, 297}, {232, 298}, {232, 299}, {232, 300}};
    EXPECT_EQ(Inked(canvas), expected);

    TRipCanvas xored;
    xored.SetRop(TRipRop::Xor);
    TStrokeBgiFont flat(3, 4, 0, files);
    flat.Draw(xored, 0, 0, "A", 5);
    flat.Draw(xored, 0, 0, "A", 5);
    // The lines cancel; the end pixel is set in the colour each time.
    const std::vector<std::pair<int, int>> endOnly = {{5, 32}};
    EXPECT_EQ(Inked(xored), endOnly);
}

// Font 0 at size 3: 24 x 24 cells, 24 apart, horizontal whatever the direction; at size 1
// the raster face itself.
TEST(RipRasterFont, ScaledCells) {
    const TRipFontSelection sel = SelectRipFont({0, 3, 1, 14, false});
    ASSERT_NE(sel.Object(), nullptr);
    EXPECT_EQ(sel.Extent("AB").width, 48);
    EXPECT_EQ(sel.Extent("AB").height, 24);
    TRipCanvas canvas;
    sel.Draw(canvas, 30, 40, "AB");
    for (int y = 30; y < 80; ++y)
        for (int x = 20; x < 90; ++x) {
            const int cx = x - 30, cy = y - 40;
            bool on = false;
            if (cx >= 0 && cx < 48 && cy >= 0 && cy < 24) {
                const auto rows = Glyph8x8(cx < 24 ? 'A' : 'B');
                on = rows[size_t(cy / 3)] & (0x80 >> ((cx % 24) / 3));
            }
            ASSERT_EQ(canvas.Pixel(x, y), on ? 14 : 0) << x << "," << y;
        }

    const TRipFontSelection one = SelectRipFont({0, 1, 0, 2, true});
    EXPECT_EQ(one.Object(), nullptr);
    EXPECT_EQ(one.Face().face, "ZevlinPro RIP");
    EXPECT_TRUE(one.Face().oem);
    EXPECT_EQ(one.Extent("abc").width, 24);
    TRipCanvas plain;
    one.Draw(plain, 0, 0, "\x01");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(plain.Pixel(x, y), (Glyph8x8(1)[size_t(y)] & (0x80 >> x)) ? 2 : 0);
}

// The bitmap face narrowed to 7 columns, doubled to 16 x 14, for the text window's cells.
TEST(RipRasterFont, NarrowAndDoubledCells) {
    TRipCanvas canvas;
    const TBitmapFont narrow(RasterRows8x14, 7, 14, 5, 1, 1);
    const TBitmapFont wide(RasterRows8x14, 8, 14, 6, 2, 1);
    EXPECT_EQ(narrow.CellWidth(), 7);
    EXPECT_EQ(wide.CellWidth(), 16);
    EXPECT_EQ(wide.CellHeight(), 14);
    narrow.DrawChar(canvas, 0, 0, 0xDB); // the full block
    wide.DrawChar(canvas, 0, 20, 0xDB);
    for (int y = 0; y < 14; ++y) {
        EXPECT_EQ(canvas.Pixel(6, y), 5);
        EXPECT_EQ(canvas.Pixel(7, y), 0);
        EXPECT_EQ(canvas.Pixel(15, 20 + y), 6);
        EXPECT_EQ(canvas.Pixel(16, 20 + y), 0);
    }
}

// Host-face text: the substitute's face and height; justification spreads the extra
// pixels over the breaks, the first ones taking the remainder; vertical turns the mask.
TEST(RipHostFaceText, SubstituteJustifyAndTurn) {
    const TRipFaceRequest script = RipSubstituteFace(5, 10, 0);
    EXPECT_EQ(script.face, "Script");
    EXPECT_EQ(script.height, 197);
    EXPECT_FALSE(script.oem);

    TScratchDir empty;
    TRipFontFiles files(empty.Path());
    TBlockFaces faces;
    const TRipFontSelection sel = SelectRipFont({2, 4, 0, 9, false}, files, &faces);
    ASSERT_EQ(sel.Object(), nullptr);
    EXPECT_EQ(sel.Face().height, 12);
    TRipCanvas canvas;
    sel.Draw(canvas, 0, 0, "a b c", 5, 2);
    // Pieces "a ", "b ", "c" at 0, 8 + 3, 16 + 5.
    for (const int x : {0, 11, 21})
        EXPECT_EQ(canvas.Pixel(x, 0), 9) << x;
    for (const int x : {8, 10, 19, 20, 24})
        EXPECT_EQ(canvas.Pixel(x, 0), 0) << x;

    const TRipFontSelection up = SelectRipFont({2, 4, 1, 9, false}, files, &faces);
    TRipCanvas turned;
    up.Draw(turned, 100, 200, "a");
    // The 3 x 12 box becomes 12 wide, 3 high, rising from y = 200.
    const auto inked = Inked(turned);
    ASSERT_EQ(inked.size(), 36u);
    EXPECT_EQ(inked.front(), std::make_pair(100, 198));
    EXPECT_EQ(inked.back(), std::make_pair(111, 200));
}
