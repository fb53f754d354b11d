// The viewer's line index of a fine page (2200 lines), and rasterising a one-page text
// document and a 1600 x 2000 grey picture to a file (both passes), as the dialer does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "fax/document_rasterizer.h"
#include "fax/fax_page_data.h"
#include "fax/t4_coder.h"
#include "tests/fax/t4_test_support.h"

namespace {

namespace fs = std::filesystem;

// Stands in for real text drawing: the text is ignored and every line yields the same strokes, so
// font rendering does not enter the measured time.
class TPlainSurfaces : public fax::TFaxTextSurfaceFactory {
    struct TSurface : fax::TFaxTextSurface {
        int Height() const override { return 16; }
        void Clear() override {}
        void DrawText(int, std::string_view, std::span<const int>) override {}
        void ReadRow(int y, uint8_t* row) const override {
            std::memset(row, 0, fax::kT4RowBytes);
            // Three-pixel strokes every 12 pixels on rows 3 to 13. As x & 7 is always 0 or 4, a
            // stroke never crosses a byte: x = 44 gives 0x0E in byte 5.
            for (int x = 32; x < 1600; x += 12)
                if (y > 2 && y < 14)
                    row[x >> 3] |= uint8_t(0xE0 >> (x & 7));
        }
    };

public:
    std::unique_ptr<fax::TFaxTextSurface> Create(const fax::TFaxFontSpec&) override {
        return std::make_unique<TSurface>();
    }
};

const fs::path& Folder() {
    static const fs::path dir = [] {
        // The process id keeps runs going on at the same time apart.
        fs::path d = fs::temp_directory_path() / ("zv-bench-fax-" + std::to_string(getpid()));
        fs::create_directories(d);
        std::ofstream text(d / "doc.txt");
        for (int i = 0; i < 60; ++i)
            text << "A line of text on the page, about as long as a letter's.\n";
        // An 8-bit BMP of 1600 x 2000 grey pixels.
        const int w = 1600, h = 2000;
        std::ofstream bmp(d / "pic.bmp", std::ios::binary);
        auto u32 = [&](uint32_t v) { bmp.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { bmp.write(reinterpret_cast<const char*>(&v), 2); };
        bmp << "BM";
        // The pixels start after 54 bytes of headers and 256 palette entries of 4 bytes. The
        // integers are written as they lie in memory, so this relies on a little-endian host.
        u32(54 + 1024 + uint32_t(w * h)), u32(0), u32(54 + 1024);
        u32(40), u32(w), u32(h), u16(1), u16(8), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
        for (int i = 0; i < 256; ++i)
            u32(uint32_t(i) * 0x010101u);
        std::mt19937 rng(3);
        // A ramp from left to right with noise in its low four bits. The width of 1600 is a
        // multiple of 4, so the BMP rows need no padding.
        for (int i = 0; i < w * h; ++i)
            bmp.put(char((i % w) * 255 / w ^ (rng() & 15)));
        std::atexit([] { fs::remove_all(Folder()); });
        return d;
    }();
    return dir;
}

void BM_IndexFinePage(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<uint8_t> page;
    uint8_t line[fax::kT4LineBufferBytes];
    for (int y = 0; y < 2200; ++y) {
        const faxtest::TRow row = faxtest::RandomRow(rng);
        const uint16_t n = fax::EncodeT4Line(row.data(), line);
        page.insert(page.end(), line, line + n);
    }
    for (auto _ : state) {
        // Built anew each round, so that the indexing is done every time; the coded page is
        // prepared outside the loop.
        fax::TPageData data(page);
        benchmark::DoNotOptimize(data.LineCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_IndexFinePage);

void Rasterize(benchmark::State& state, const char* document) {
    TPlainSurfaces surfaces;
    const std::string out = (Folder() / "out.fax").string();
    int64_t lines = 0;
    for (auto _ : state) {
        fax::TFaxFontSpec font;
        fax::TFaxRasterizer r("", (Folder() / document).string(), out, {}, font, true, surfaces);
        // Works in steps until Rasterize returns false, the empty body being deliberate. Each
        // round uses a new rasterizer on the same output path.
        while (r.Rasterize(10)) {
        }
        lines += r.LinesWritten();
    }
    // Lines are summed over all rounds and divided by the elapsed time.
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}

void BM_RasterizeTextPage(benchmark::State& state) {
    Rasterize(state, "doc.txt");
}
BENCHMARK(BM_RasterizeTextPage)->Unit(benchmark::kMillisecond);

void BM_RasterizeGreyPicture(benchmark::State& state) {
    Rasterize(state, "pic.bmp");
}
BENCHMARK(BM_RasterizeGreyPicture)->Unit(benchmark::kMillisecond);

} // namespace
