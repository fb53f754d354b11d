// Modified Huffman coding of whole fine pages (2112 lines of 1728 pixels), a page of text and
// a dithered photograph, in our line coder and in libtiff's Group 3 one-dimensional codec in
// memory, in the same run: each way, the page's lines in and the page's lines out (ours
// decodes line by line from the EOLs, as the viewer does). Also a page of random rows.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "fax/t4_coder.h"
#include "tests/fax/t4_test_support.h"

namespace {

constexpr int kA4FineLines = 2286 / 2;
constexpr int kFinePageLines = 2112;

// One test page in the forms the benchmarks need: the pixel rows, the same rows coded back to
// back, and the bit offset in coded at which each line starts.
struct TPage {
    std::vector<faxtest::TRow> rows;
    std::vector<uint8_t> coded;
    std::vector<size_t> lineStarts;
};

TPage Coded(std::vector<faxtest::TRow> rows) {
    TPage p;
    p.rows = std::move(rows);
    uint8_t line[fax::kT4LineBufferBytes];
    for (const faxtest::TRow& row : p.rows) {
        // The coder returns a length in bytes, so each line is appended as whole bytes and the one
        // buffer serves all rows.
        uint16_t n = fax::EncodeT4Line(row.data(), line);
        p.coded.insert(p.coded.end(), line, line + n);
    }
    p.lineStarts = faxtest::FindEols(p.coded);
    return p;
}

const TPage& Page() {
    static const TPage page = [] {
        std::mt19937 rng(1);
        std::vector<faxtest::TRow> rows;
        // Gives 1143 rows; every third one, 381 in all, is a single run across the full width and
        // the others are random.
        for (int y = 0; y < kA4FineLines; ++y)
            rows.push_back(y % 3 == 0 ? faxtest::RowOfRuns({1728}) : faxtest::RandomRow(rng));
        return Coded(std::move(rows));
    }();
    return page;
}

void SetPixel(faxtest::TRow& row, int x) {
    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
    row[size_t(x >> 3)] = uint8_t(row[size_t(x >> 3)] | (0x80 >> (x & 7)));
}

// Lines of text: 24-row lines of letters (strokes of 2 to 4 pixels, gaps between letters and
// words) with 12 blank rows between them, inside the page's margins.
const TPage& TextPage() {
    static const TPage page = [] {
        std::mt19937 rng(3);
        std::vector<faxtest::TRow> rows;
        std::vector<int> strokes; // x of each stroke, per text line
        for (int y = 0; y < kFinePageLines; ++y) {
            faxtest::TRow row{};
            const int inLine = y % 36;
            // Strokes are chosen once, on the first of each 36 rows, and reused for the rest,
            // which makes them upright. This also runs in the margins, so the list is ready
            // wherever the text begins.
            if (inLine == 0) {
                strokes.clear();
                for (int x = 100; x < 1600;) {
                    // A letter is 12 to 19 pixels wide with three strokes starting inside it. One
                    // of width 15 at x = 100 has strokes starting at 100 to 114, and the next
                    // letter begins at 117, or at 129 after a word gap.
                    const int letter = 12 + int(rng() % 8);
                    for (int s = 0; s < 3; ++s)
                        strokes.push_back(x + int(rng() % unsigned(letter)));
                    x += letter + (rng() % 6 == 0 ? 14 : 2);
                }
            }
            // Text covers rows 150 to 1961. Each stroke is left out of about one row in four,
            // which makes its edges ragged. The width limit is drawn anew at every step: two
            // pixels are certain, a third comes two times in three, and a fourth follows that one
            // time in three.
            if (y >= 150 && y < kFinePageLines - 150 && inLine < 24)
                for (int x : strokes)
                    if ((rng() & 3) != 0)
                        for (int w = 0; w < 2 + int(rng() % 3); ++w)
                            SetPixel(row, std::min(x + w, 1727));
            rows.push_back(row);
        }
        return Coded(std::move(rows));
    }();
    return page;
}

// A photograph screened to black and white, as a fax machine's halftone does it: dots on a
// 6-pixel grid that grow with the shade, so the runs are short but rarely single pixels.
const TPage& PhotoPage() {
    static const TPage page = [] {
        std::vector<faxtest::TRow> rows;
        for (int y = 0; y < kFinePageLines; ++y) {
            faxtest::TRow row{};
            for (int x = 0; x < 1728; ++x) {
                // The shade stays between 0.05 and 0.95, so no cell is left empty and none is
                // filled.
                const double v = 0.5 + 0.45 * std::sin(x / 150.0) * std::cos(y / 190.0);
                const double dx = (x % 6) - 2.5, dy = (y % 6) - 2.5;
                // Distance from the cell's centre, scaled so that the corners give 1 and the four
                // middle pixels 0.04. A shade of 0.05 sets just those four of the 36 pixels, 0.5
                // sets 16 and 0.95 sets 32.
                if (v > (dx * dx + dy * dy) / 12.5)
                    SetPixel(row, x);
            }
            rows.push_back(row);
        }
        return Coded(std::move(rows));
    }();
    return page;
}

// A TIFF in memory for libtiff's codec.
struct TMemoryTiff {
    std::vector<uint8_t> bytes;
    toff_t at = 0;

    static tmsize_t Read(thandle_t h, void* buf, tmsize_t n) {
        auto* m = static_cast<TMemoryTiff*>(h);
        // Reading stops at the end: with 100 bytes, position 90 and 20 asked for, 10 are copied
        // and 10 is returned.
        const size_t left = m->at < m->bytes.size() ? m->bytes.size() - size_t(m->at) : 0;
        const size_t k = std::min(left, size_t(n));
        std::memcpy(buf, m->bytes.data() + m->at, k);
        m->at += k;
        return tmsize_t(k);
    }
    static tmsize_t Write(thandle_t h, void* buf, tmsize_t n) {
        auto* m = static_cast<TMemoryTiff*>(h);
        // Grows only when the write passes the end, so going back to patch an earlier offset keeps
        // what follows.
        if (m->at + size_t(n) > m->bytes.size())
            m->bytes.resize(size_t(m->at) + size_t(n));
        std::memcpy(m->bytes.data() + m->at, buf, size_t(n));
        m->at += toff_t(n);
        return n;
    }
    static toff_t Seek(thandle_t h, toff_t off, int whence) {
        auto* m = static_cast<TMemoryTiff*>(h);
        m->at = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->at + off : m->bytes.size() + off;
        return m->at;
    }
    // The bytes outlive the TIFF handle, which lets them be read or opened again after TIFFClose.
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<TMemoryTiff*>(h)->bytes.size(); }
    // Returning 0 says that mapping is not available, so libtiff uses Read instead.
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    TIFF* Open(const char* mode) {
        // Rewinds but keeps the bytes, as reading needs them; a writer must clear them first, as
        // LibtiffEncode does.
        at = 0;
        return TIFFClientOpen("page", mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
    }
};

// libtiff codes the page's rows as a one-strip Group 3 page (one-dimensional, as a fax's).
void LibtiffEncode(TMemoryTiff& m, const TPage& page) {
    m.bytes.clear();
    TIFF* tif = m.Open("w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(fax::kT4LinePixels));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.rows.size()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.rows.size()));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX3));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_LSB2MSB));
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
    for (size_t y = 0; y < page.rows.size(); ++y) {
        // libtiff takes a pointer it may write through, so it gets a copy and the shared page
        // stays unchanged.
        faxtest::TRow row = page.rows[y];
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Closing writes out the pending strip and the directory; only then is m.bytes a complete
    // file.
    TIFFClose(tif);
}

// 0 text, 1 photograph, 2 random rows on an A4 page.
const TPage& PageOf(int which) {
    return which == 0 ? TextPage() : which == 1 ? PhotoPage() : Page();
}
const char* NameOf(int which) {
    return which == 0 ? "text" : which == 1 ? "photo" : "random A4";
}

void BM_OursEncodesFinePage(benchmark::State& state) {
    const TPage& page = PageOf(int(state.range(0)));
    state.SetLabel(NameOf(int(state.range(0))));
    uint8_t line[fax::kT4LineBufferBytes];
    for (auto _ : state)
        for (const faxtest::TRow& row : page.rows)
            benchmark::DoNotOptimize(fax::EncodeT4Line(row.data(), line));
    // Items are rows, so rates can be compared between pages of different length.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(page.rows.size()));
}
BENCHMARK(BM_OursEncodesFinePage)->DenseRange(0, 2);

void BM_LibtiffEncodesFinePage(benchmark::State& state) {
    const TPage& page = PageOf(int(state.range(0)));
    state.SetLabel(NameOf(int(state.range(0))));
    TIFFSetErrorHandler(nullptr);
    TMemoryTiff m;
    for (auto _ : state) {
        // The time includes opening the TIFF, setting its tags and writing its directory. Clearing
        // the vector keeps its capacity, so later rounds mostly avoid reallocation.
        LibtiffEncode(m, page);
        benchmark::DoNotOptimize(m.bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(page.rows.size()));
}
BENCHMARK(BM_LibtiffEncodesFinePage)->DenseRange(0, 2);

void BM_OursDecodesFinePage(benchmark::State& state) {
    const TPage& page = PageOf(int(state.range(0)));
    state.SetLabel(NameOf(int(state.range(0))));
    faxtest::TRow row{};
    std::span<const uint8_t> all(page.coded);
    for (auto _ : state) {
        for (size_t bit : page.lineStarts) {
            // The offset is split into a byte and a bit within it: bit 100 is byte 12, bit 4.
            fax::DecodeT4Line(all.subspan(bit / 8), int(bit % 8), row.data());
            benchmark::DoNotOptimize(row.data());
        }
    }
    // Checked after the loop to keep it out of the timing. Our decoder gives the opposite polarity
    // to the encoder's input, hence the inverted comparison; row holds the last line decoded.
    if (page.lineStarts.size() != page.rows.size())
        state.SkipWithError("the page's lines were not all found");
    else if (row != faxtest::Inverted(page.rows.back()))
        state.SkipWithError("our last row differs");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(page.rows.size()));
}
BENCHMARK(BM_OursDecodesFinePage)->DenseRange(0, 2);

void BM_LibtiffDecodesFinePage(benchmark::State& state) {
    const TPage& page = PageOf(int(state.range(0)));
    state.SetLabel(NameOf(int(state.range(0))));
    TIFFSetErrorHandler(nullptr);
    TMemoryTiff m;
    // Encoded once, outside the timed loop; each round then opens the file afresh and reads its
    // rows in order.
    LibtiffEncode(m, page);
    faxtest::TRow row{};
    for (auto _ : state) {
        TIFF* tif = m.Open("r");
        for (uint32_t y = 0; y < page.rows.size(); ++y)
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
                state.SkipWithError("libtiff did not decode its page");
                break;
            }
        benchmark::DoNotOptimize(row.data());
        TIFFClose(tif);
    }
    // libtiff returns the polarity it was given, so this comparison needs no inversion.
    if (row != page.rows.back())
        state.SkipWithError("libtiff's last row differs");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(page.rows.size()));
}
BENCHMARK(BM_LibtiffDecodesFinePage)->DenseRange(0, 2);

} // namespace
