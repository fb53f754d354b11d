// BMP and PCX pictures as netpbm writes them (ppmtobmp, ppmtopcx in each form they take)
// read back as the tone curve of what bmptopnm and pcxtoppm read; a top-down BMP; damaged
// and cut-short files; the dithering and the rows a picture takes on the page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "fax/picture_documents.h"
#include "fax_document_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using faxtest::Shell;
using faxtest::TPnm;

// A picture of width x height pixels drawn from a palette of colours.
void WritePpm(const std::string& path, int width, int height, int colours, uint32_t seed) {
    // The same seed gives the same picture on every run, as the standard fixes the numbers of this
    // generator.
    std::mt19937 rng(seed);
    std::vector<uint32_t> palette;
    // Colours are drawn at random and may repeat, so the count is an upper limit on the different
    // colours in the picture.
    for (int i = 0; i < colours; ++i)
        palette.push_back(rng() & 0xFFFFFF);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        const uint32_t c = palette[rng() % palette.size()];
        out.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
    }
}

// Gives the grey a reader should make of a colour. Palette pictures go through the weighted grey
// and the tone curve; 24-bit ones use plain ninths with each share rounded down, so white gives 85
// + 141 + 28 = 254 and not 255.
uint8_t ExpectedGrey(uint32_t rgb, bool colour24) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    if (colour24)
        return uint8_t(r * 3 / 9 + g * 5 / 9 + b / 9);
    return fax::ToneCurve(fax::WeightedGrey(r, g, b));
}

void ExpectRowsMatch(fax::TPictureRows& rows, const std::string& path, const TPnm& ref,
                     bool colour24, const std::string& what) {
    // A failed ASSERT leaves this helper but not the test that called it, so the remaining forms
    // are still tried; the text in what tells which one failed.
    ASSERT_TRUE(rows.Open(path)) << what;
    ASSERT_EQ(rows.Width(), ref.width) << what;
    ASSERT_EQ(rows.Height(), ref.height) << what;
    std::vector<uint8_t> grey(size_t(ref.width));
    for (int y = 0; y < ref.height; ++y) {
        ASSERT_TRUE(rows.ReadRow(grey.data())) << what << " row " << y;
        for (int x = 0; x < ref.width; ++x)
            ASSERT_EQ(grey[size_t(x)],
                      ExpectedGrey(ref.pixels[size_t(y * ref.width + x)], colour24))
                << what << " at " << x << "," << y;
    }
    // Once the last row is read, another call must say so and not give a row again.
    EXPECT_FALSE(rows.ReadRow(grey.data())) << what;
}

TEST(FaxPictures, EveryBmpFormReadsAsBmptopnmDoes) {
    TScratchDir dir;
    struct {
        int bpp, colours;
    } forms[] = {{1, 2}, {4, 16}, {8, 200}};
    for (const auto& f : forms) {
        for (const char* kind : {"-windows", "-os2"}) {
            const std::string ppm = dir.File("in.ppm"), bmp = dir.File("in.bmp"),
                              ref = dir.File("ref.ppm");
            // A width of 37 fills no row evenly: at 1, 4 and 8 bits a row needs 5, 19 and 37 bytes
            // and is padded to 8, 20 and 40. The depth is the seed, so both kinds of file hold the
            // same picture.
            WritePpm(ppm, 37, 23, f.colours, uint32_t(f.bpp));
            ASSERT_EQ(Shell("ppmtobmp " + std::string(kind) + " -bpp " + std::to_string(f.bpp) +
                            " " + ppm + " > " + bmp + " 2>/dev/null"),
                      0);
            // What bmptopnm reads from the same file is the reference, so colours changed by
            // ppmtobmp cannot cause a difference.
            ASSERT_EQ(
                Shell("bmptopnm " + bmp + " 2>/dev/null | ppmtoppm > " + ref + " 2>/dev/null"), 0);
            TPnm image;
            ASSERT_TRUE(faxtest::ReadPnm(ref, image));
            fax::TBmpRows rows;
            ExpectRowsMatch(rows, bmp, image, false,
                            std::string(kind) + " " + std::to_string(f.bpp));
        }
    }
}

TEST(FaxPictures, NegativeBmpHeightStoresRowsTopFirst) {
    TScratchDir dir;
    const std::string ppm = dir.File("in.ppm"), bmp = dir.File("in.bmp"), ref = dir.File("ref.ppm");
    WritePpm(ppm, 20, 9, 50, 7);
    ASSERT_EQ(Shell("ppmtobmp -bpp 8 " + ppm + " > " + bmp + " 2>/dev/null"), 0);
    ASSERT_EQ(Shell("bmptopnm " + bmp + " 2>/dev/null | ppmtoppm > " + ref), 0);
    std::string d = faxtest::ReadAll(bmp);
    // The low half of the pixel offset at byte 10, enough for a file this small. The casts keep a
    // byte above 0x7F from turning negative and spoiling the sum.
    const uint32_t offset = uint8_t(d[10]) | uint8_t(d[11]) << 8;
    // 20 pixels of one byte are already a multiple of 4, so the rows have no padding.
    const size_t stride = 20;
    std::string flipped = d.substr(0, offset);
    // A BMP normally stores its bottom row first, so row 8 in the file is the top of the picture
    // and has to come first now.
    for (int r = 8; r >= 0; --r)
        flipped += d.substr(offset + size_t(r) * stride, stride);
    const int32_t negative = -9;
    // The height is the 4-byte field at 22, after the 14 bytes of file header and 8 of the info
    // header; its negative sign marks rows stored from the top.
    std::memcpy(flipped.data() + 22, &negative, 4);
    std::ofstream(bmp, std::ios::binary) << flipped;
    TPnm image;
    // The reference was made before the rows were turned round, so both files must show the same
    // picture.
    ASSERT_TRUE(faxtest::ReadPnm(ref, image));
    fax::TBmpRows rows;
    ExpectRowsMatch(rows, bmp, image, false, "top-down");
}

TEST(FaxPictures, EveryPcxFormReadsAsPcxtoppmDoes) {
    TScratchDir dir;
    // The options passed to ppmtopcx, the number of colours to draw, and whether the grey comes
    // from the 24-bit formula.
    struct {
        const char* options;
        int colours;
        bool colour24;
    } forms[] = {
        {"", 2, false},          {"", 16, false},         {"-planes=1", 2, false},
        {"-planes=2", 4, false}, {"-planes=3", 8, false}, {"-planes=4", 16, false},
        {"-packed", 4, false},   {"-packed", 16, false},  {"-8bit", 200, false},
        {"-8bit", 16, false},    {"-24bit", 300, true},
    };
    int seed = 0;
    for (const auto& f : forms) {
        // Odd widths: a scan line's last byte is only partly the picture's.
        for (int width : {37, 1800}) {
            const std::string what = std::string(f.options) + " " + std::to_string(f.colours) +
                                     " colours, " + std::to_string(width);
            const std::string ppm = dir.File("in.ppm"), pcx = dir.File("in.pcx"),
                              ref = dir.File("ref.ppm");
            WritePpm(ppm, width, 11, f.colours, uint32_t(++seed));
            ASSERT_EQ(Shell("ppmtopcx " + std::string(f.options) + " " + ppm + " > " + pcx +
                            " 2>/dev/null"),
                      0)
                << what;
            ASSERT_EQ(Shell("pcxtoppm " + pcx + " > " + ref + " 2>/dev/null"), 0) << what;
            TPnm image;
            ASSERT_TRUE(faxtest::ReadPnm(ref, image));
            // Wider pictures are cut at 1728 pixels.
            TPnm cut = image;
            // A width of 37 stays as it is; from 1800 the last 72 pixels of each row are dropped,
            // and the reader must skip them without losing its place in the next row.
            cut.width = std::min(image.width, 1728);
            cut.pixels.clear();
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < cut.width; ++x)
                    cut.pixels.push_back(image.pixels[size_t(y * image.width + x)]);
            fax::TPcxRows rows;
            ExpectRowsMatch(rows, pcx, cut, f.colour24, what);
        }
    }
}

TEST(FaxPictures, DamagedFilesAreRefusedOrEndEarly) {
    TScratchDir dir;
    const std::string ppm = dir.File("in.ppm"), bmp = dir.File("in.bmp"), pcx = dir.File("in.pcx");
    WritePpm(ppm, 30, 10, 100, 3);
    ASSERT_EQ(Shell("ppmtobmp -bpp 8 " + ppm + " > " + bmp + " 2>/dev/null"), 0);
    ASSERT_EQ(Shell("ppmtopcx -8bit " + ppm + " > " + pcx + " 2>/dev/null"), 0);
    const std::string b = faxtest::ReadAll(bmp), p = faxtest::ReadAll(pcx);
    // The same reader takes one damaged file after another, so a failed Open must not leave
    // anything that disturbs the next one.
    auto refused = [&](fax::TPictureRows& rows, std::string bytes, const char* what) {
        std::ofstream(dir.File("bad"), std::ios::binary) << bytes;
        EXPECT_FALSE(rows.Open(dir.File("bad"))) << what;
    };
    fax::TBmpRows bmpRows;
    // One byte short is enough to refuse a BMP when it is opened, before a row is read.
    refused(bmpRows, b.substr(0, b.size() - 1), "BMP pixels cut short");
    refused(bmpRows, b.substr(0, 300), "BMP colour table cut short");
    std::string s = b;
    // The header fields are patched in place: depth at 28, compression at 30 and the size of the
    // info header at 14.
    s[28] = 24; // 24 bits a pixel
    refused(bmpRows, s, "BMP depth");
    s = b;
    s[30] = 1; // run-length compressed
    refused(bmpRows, s, "BMP compression");
    s = b;
    s[14] = 108; // a newer header
    refused(bmpRows, s, "BMP header size");
    fax::TPcxRows pcxRows;
    s = p;
    // Bytes 66 and 67 hold the length of a scan line, low byte first: 2 bytes cannot hold 30
    // pixels of 8 bits.
    s[66] = 2, s[67] = 0; // scan lines shorter than the width
    refused(pcxRows, s, "PCX line length");
    s = p;
    s[65] = 2; // 8 bits in 2 planes
    refused(pcxRows, s, "PCX planes");
    s = p;
    // Byte 1 is the version, and 5 is the highest the PCX format defines.
    s[1] = 6;
    refused(pcxRows, s, "PCX version");
    s = p;
    // The two bytes make 0x8000, which lies below Xmin only when read as a signed number, -32768.
    s[8] = 0, s[9] = char(0x80); // Xmax below Xmin
    refused(pcxRows, s, "PCX extent");

    // Pixel data that ends early: the rows it holds, never the 256-colour palette.
    s = p.substr(0, 128 + 40) + p.substr(p.size() - 769);
    std::ofstream(dir.File("short.pcx"), std::ios::binary) << s;
    ASSERT_TRUE(pcxRows.Open(dir.File("short.pcx")));
    // The height comes from the header and does not show that rows are missing; ReadRow has to
    // stop early instead.
    EXPECT_EQ(pcxRows.Height(), 10);
    std::vector<uint8_t> grey(30);
    int got = 0;
    while (pcxRows.ReadRow(grey.data()))
        ++got;
    EXPECT_LT(got, 2);
}

// A picture in a document, through the rasteriser: the rows it writes.
struct TPictureRun {
    std::vector<std::vector<uint8_t>> rows;
    // Rows up to the last one with any black. White rows at the foot of the picture are not
    // counted, as they look like the page's fill.
    int lines = 0;
};
// The name goes straight into the document's picture line, so it may carry a scale, as in
// "grey.bmp 3". Each call writes doc.txt and out.fax anew, and out.fax stays behind for the caller
// to look at.
TPictureRun RasterizePicture(TScratchDir& dir, const std::string& name, bool fine) {
    faxtest::TRecordingSurfaces surfaces;
    surfaces.textHeight = fine ? 32 : 16;
    std::ofstream(dir.File("doc.txt")) << "<<" << name << "\n";
    fax::TFaxFontSpec font;
    fax::TFaxRasterizer r("", dir.File("doc.txt"), dir.File("out.fax"), {}, font, fine, surfaces);
    faxtest::RunRasterizer(r);
    EXPECT_FALSE(r.Failed());
    TPictureRun run;
    run.rows = faxtest::DecodeRasterPage(dir.File("out.fax"), 0);
    // Cuts off the header and its margins, 16 rows above and below at fine resolution and 8 at
    // normal, so that row 0 is the first row of the picture.
    const int header = 2 * (fine ? 16 : 8) + surfaces.headerHeight;
    run.rows.erase(run.rows.begin(), run.rows.begin() + header);
    // The picture's rows are those up to the page's white fill.
    std::vector<uint8_t> white(fax::kT4RowBytes, 0xFF);
    int last = int(run.rows.size());
    while (last > 0 && run.rows[size_t(last - 1)] == white)
        --last;
    run.lines = last;
    return run;
}

TEST(FaxPictures, DitheringAndRowsOnThePage) {
    TScratchDir dir;
    // 100 rows of a grey whose tone curve value is about 128: about half black.
    std::ofstream(dir.File("grey.ppm"), std::ios::binary) << "P6\n200 100\n255\n"
                                                          << std::string(200 * 100 * 3, char(154));
    // Pins the tone curve first, as the choice of 154 rests on it.
    ASSERT_NEAR(fax::ToneCurve(154), 128, 2);
    ASSERT_EQ(Shell("ppmtobmp -bpp 8 " + dir.File("grey.ppm") + " > " + dir.File("grey.bmp") +
                    " 2>/dev/null"),
              0);
    const auto fine = RasterizePicture(dir, "grey.bmp", true);
    EXPECT_EQ(fine.lines, 100);
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            black += !((fine.rows[size_t(y)][size_t(x >> 3)] >> (7 - (x & 7))) & 1);
    // At a tone of 128 this expects 20000 x 127 / 255 = 9960 black pixels, with 200 to spare, one
    // in a hundred of the picture.
    EXPECT_NEAR(black, 200 * 100 * (255 - fax::ToneCurve(154)) / 255, 200);
    // Twice as large both ways, then the text goes on.
    std::ofstream(dir.File("doc2.txt")) << "<<grey.bmp 2\nafter\n";
    {
        faxtest::TRecordingSurfaces surfaces;
        surfaces.textHeight = 32;
        fax::TFaxFontSpec font;
        fax::TFaxRasterizer r("", dir.File("doc2.txt"), dir.File("out2.fax"), {}, font, true,
                              surfaces);
        faxtest::RunRasterizer(r);
        const auto rows = faxtest::DecodeRasterPage(dir.File("out2.fax"), 0);
        const int top = 2 * 16 + surfaces.headerHeight;
        // The column of the last black pixel in a row, or -1 for a white row.
        auto inkEnd = [](const std::vector<uint8_t>& row) {
            int last = -1;
            for (int x = 0; x < 1728; ++x)
                if (!((row[size_t(x >> 3)] >> (7 - (x & 7))) & 1))
                    last = x;
            return last;
        };
        int widest = 0;
        for (int y = top; y < top + 200; ++y)
            widest = std::max(widest, inkEnd(rows[size_t(y)]));
        // 200 pixels doubled end at column 399 at most, and dithering may leave the last few
        // columns white.
        EXPECT_GT(widest, 390);
        EXPECT_LT(widest, 400);
        // The text's line follows the 200 picture rows; its mark is at x = 32.
        EXPECT_EQ(inkEnd(rows[size_t(top + 200)]), 32);
        EXPECT_EQ(surfaces.calls.back().text, "after");
    }
    // Normal resolution keeps every second row; scale 3 makes three of each.
    EXPECT_EQ(RasterizePicture(dir, "grey.bmp", false).lines, 50);
    EXPECT_EQ(RasterizePicture(dir, "grey.bmp 3", false).lines, 150);

    // Black and white stay black and white.
    std::ofstream(dir.File("bw.pbm"), std::ios::binary)
        << "P1\n16 2\n1111000011110000\n0000111100001111\n";
    ASSERT_EQ(Shell("ppmtobmp -bpp 1 " + dir.File("bw.pbm") + " > " + dir.File("bw.bmp") +
                    " 2>/dev/null"),
              0);
    const auto bw = RasterizePicture(dir, "bw.bmp", true);
    ASSERT_EQ(bw.lines, 2);
    // In a PBM 1 is black, so the row 11110000 turns into 00001111 in the decoded page, and
    // nothing is dithered.
    EXPECT_EQ(bw.rows[0][0], 0x0F) << "1 = white in decoded rows";
    EXPECT_EQ(bw.rows[0][1], 0x0F);
    EXPECT_EQ(bw.rows[1][0], 0xF0);
}

TEST(FaxPictures, TallPicturesMoveToANewPageAndAreNotSplit) {
    TScratchDir dir;
    // Normal resolution: 40 text lines of 16 rows after the 30-line header leave 386 of
    // 1056 lines; a picture of 1000 rows takes 500 and goes to the next page.
    std::ofstream(dir.File("tall.ppm"), std::ios::binary) << "P6\n64 1000\n255\n"
                                                          << std::string(64 * 1000 * 3, char(0));
    std::ofstream(dir.File("taller.ppm"), std::ios::binary) << "P6\n64 2400\n255\n"
                                                            << std::string(64 * 2400 * 3, char(0));
    for (const char* name : {"tall", "taller"})
        ASSERT_EQ(Shell("ppmtobmp -bpp 8 " + dir.File(std::string(name) + ".ppm") + " > " +
                        dir.File(std::string(name) + ".bmp") + " 2>/dev/null"),
                  0);
    std::string doc;
    for (int i = 0; i < 40; ++i)
        doc += "text\n";
    std::ofstream(dir.File("doc.txt")) << doc << "<<tall.bmp\n<<taller.bmp\n";
    faxtest::TRecordingSurfaces surfaces;
    fax::TFaxFontSpec font;
    fax::TFaxRasterizer r("", dir.File("doc.txt"), dir.File("out.fax"), {}, font, false, surfaces);
    faxtest::RunRasterizer(r);
    std::vector<int> lines;
    faxtest::RasterPages(dir.File("out.fax"), &lines);
    // Page 2: header and the 500 lines; the 1200 lines of the taller one do not fit
    // there and make page 3 longer than a page.
    EXPECT_EQ(lines, (std::vector<int>{1056, 1056, 30 + 1200}));
    EXPECT_EQ(r.TotalPages(), 3);
}

TEST(FaxPictures, PcxRowsReservedAsDrawn) {
    TScratchDir dir;
    WritePpm(dir.File("in.ppm"), 40, 30, 16, 9);
    ASSERT_EQ(
        Shell("ppmtopcx -8bit " + dir.File("in.ppm") + " > " + dir.File("in.pcx") + " 2>/dev/null"),
        0);
    // Ymax - Ymin + 1 rows, and the 256-colour palette is no row.
    EXPECT_GE(RasterizePicture(dir, "in.pcx", true).lines, 29);
    std::vector<int> lines;
    // Reads the file that RasterizePicture has just left in the directory.
    faxtest::RasterPages(dir.File("out.fax"), &lines);
    ASSERT_EQ(lines.size(), 1u);
    // A fine page has twice the 1056 lines of a normal one; a wrong row count from the picture
    // could have pushed it past that length or onto a second page.
    EXPECT_EQ(lines[0], 2112);
}

} // namespace
