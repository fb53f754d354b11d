// libtiff as the outside checker: pages coded by our encoder, wrapped in a Class F TIFF
// (CCITT Group 3, one-dimensional, least significant bit first), decode in libtiff to the
// same bitmap; and pages that libtiff's tiffcp coded in Group 3 decode in ours.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "fax/t4_coder.h"
#include "tests/fax/t4_test_support.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;

namespace {

// A page of random rows after the edge rows. libtiff overflows its run buffer on the
// densest line (1729 runs: black first, single pixels), so that one is only for our decoder.
std::vector<TRow> Page(unsigned seed, int rows, bool densest) {
    std::mt19937 rng(seed);
    std::vector<TRow> page;
    page.push_back(RowOfRuns({1728}));
    page.push_back(RowOfRuns({0, 1728}));
    std::vector<int> alternating{densest ? 0 : 1};
    while (alternating.size() < (densest ? 1729u : 1728u))
        alternating.push_back(1);
    page.push_back(RowOfRuns(alternating));
    while (int(page.size()) < rows)
        page.push_back(RandomRow(rng));
    return page;
}

void SetFaxFields(TIFF* tif, int rows, uint16_t compression) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(fax::kT4LinePixels));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rows));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) {
        TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_LSB2MSB));
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
    }
}

// Reads every row of a TIFF page through libtiff's own decoder (1 = black).
std::vector<TRow> ReadRows(const std::string& path) {
    std::vector<TRow> rows;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return rows;
    uint32_t width = 0, length = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    if (width == uint32_t(fax::kT4LinePixels)) {
        for (uint32_t y = 0; y < length; ++y) {
            TRow row{};
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                break;
            rows.push_back(row);
        }
    }
    TIFFClose(tif);
    return rows;
}

int RunTool(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += "'" + a + "' ";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(T4Libtiff, LibtiffDecodesOurLines) {
    TScratchDir dir;
    const std::vector<TRow> page = Page(7, 400, false);
    std::vector<uint8_t> coded;
    uint8_t line[fax::kT4LineBufferBytes];
    for (const TRow& row : page) {
        uint16_t n = fax::EncodeT4Line(row.data(), line);
        coded.insert(coded.end(), line, line + n);
    }
    const std::string path = dir.File("ours.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    SetFaxFields(tif, int(page.size()), COMPRESSION_CCITTFAX3);
    ASSERT_EQ(TIFFWriteRawStrip(tif, 0, coded.data(), tmsize_t(coded.size())),
              tmsize_t(coded.size()));
    TIFFClose(tif);

    std::vector<TRow> decoded = ReadRows(path);
    ASSERT_EQ(decoded.size(), page.size());
    for (size_t y = 0; y < page.size(); ++y)
        EXPECT_EQ(decoded[y], page[y]) << "row " << y;

    // tiffcp decodes it as well, into an uncompressed copy.
    ASSERT_EQ(RunTool({ZV_TIFFCP, "-c", "none", path, dir.File("plain.tif")}), 0);
    EXPECT_EQ(ReadRows(dir.File("plain.tif")), page);
}

TEST(T4Libtiff, WeDecodeLibtiffGroup3) {
    TScratchDir dir;
    const std::vector<TRow> page = Page(9, 300, true);
    const std::string plain = dir.File("plain.tif");
    TIFF* tif = TIFFOpen(plain.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    SetFaxFields(tif, int(page.size()), COMPRESSION_NONE);
    for (size_t y = 0; y < page.size(); ++y) {
        TRow row = page[y];
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 1);
    }
    TIFFClose(tif);

    // Plain EOLs and EOLs aligned on a byte by fill bits.
    for (const char* mode : {"g3:1d", "g3:1d:fill"}) {
        const std::string g3 = dir.File(std::string("g3-") + mode + ".tif");
        ASSERT_EQ(RunTool({ZV_TIFFCP, "-c", mode, "-f", "lsb2msb", "-r", "100000", plain, g3}), 0);
        TIFF* in = TIFFOpen(g3.c_str(), "r");
        ASSERT_NE(in, nullptr);
        uint16_t fillOrder = 0;
        TIFFGetFieldDefaulted(in, TIFFTAG_FILLORDER, &fillOrder);
        ASSERT_EQ(fillOrder, FILLORDER_LSB2MSB);
        ASSERT_EQ(TIFFNumberOfStrips(in), 1u);
        std::vector<uint8_t> data(size_t(TIFFRawStripSize(in, 0)));
        ASSERT_EQ(TIFFReadRawStrip(in, 0, data.data(), tmsize_t(data.size())),
                  tmsize_t(data.size()));
        TIFFClose(in);

        std::vector<size_t> lines = FindEols(data);
        ASSERT_GE(lines.size(), page.size()) << mode;
        for (size_t y = 0; y < page.size(); ++y)
            EXPECT_EQ(DecodeAt(data, lines[y]), Inverted(page[y])) << mode << " row " << y;
    }
}
