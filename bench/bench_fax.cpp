// Decoding a full A4 page (1143 fine lines of printed-page runs) through the line decoder,
// line by line from the EOLs, as the viewer does; and coding the same page.
#include <benchmark/benchmark.h>

#include <vector>

#include "fax/t4_coder.h"
#include "tests/fax/t4_test_support.h"

namespace {

constexpr int kA4FineLines = 2286 / 2;

struct TPage {
    std::vector<faxtest::TRow> rows;
    std::vector<uint8_t> coded;
    std::vector<size_t> lineStarts;
};

const TPage& Page() {
    static const TPage page = [] {
        TPage p;
        std::mt19937 rng(1);
        uint8_t line[fax::kT4LineBufferBytes];
        for (int y = 0; y < kA4FineLines; ++y) {
            p.rows.push_back(y % 3 == 0 ? faxtest::RowOfRuns({1728}) : faxtest::RandomRow(rng));
            uint16_t n = fax::EncodeT4Line(p.rows.back().data(), line);
            p.coded.insert(p.coded.end(), line, line + n);
        }
        p.lineStarts = faxtest::FindEols(p.coded);
        return p;
    }();
    return page;
}

void BM_DecodeA4Page(benchmark::State& state) {
    const TPage& page = Page();
    uint8_t row[fax::kT4RowBytes];
    std::span<const uint8_t> all(page.coded);
    for (auto _ : state) {
        for (size_t bit : page.lineStarts) {
            fax::DecodeT4Line(all.subspan(bit / 8), int(bit % 8), row);
            benchmark::DoNotOptimize(row);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.coded.size()));
}
BENCHMARK(BM_DecodeA4Page);

void BM_EncodeA4Page(benchmark::State& state) {
    const TPage& page = Page();
    uint8_t line[fax::kT4LineBufferBytes];
    for (auto _ : state)
        for (const faxtest::TRow& row : page.rows)
            benchmark::DoNotOptimize(fax::EncodeT4Line(row.data(), line));
    state.SetItemsProcessed(int64_t(state.iterations()) * kA4FineLines);
}
BENCHMARK(BM_EncodeA4Page);

} // namespace
