// Received text through the RIPscrip text layer into the picture, byte by byte as the
// emulation hands it on, each 8192-byte block ending with the pending run drawn. The
// counter is the throughput in MB/s; a 115200 bit/s line brings about 0.0115.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "rip/rip_canvas.h"
#include "rip/rip_text_layer.h"
#include "terminal/emulation_numbers.h"
#include "tests/terminal/stream_corpus.h"

namespace {

constexpr size_t kBlock = 8192;

class TQuietHost : public rip::TRipTextHost {
public:
    void SendToHost(std::string_view) override {}
    void CaptureChar(uint8_t) override {}
    void Beep() override {}
    void PrintableShown() override {}
    void ResetEmulation() override {}
    void PlayMusic(std::string_view) override {}
    void SetLocalEcho(bool) override {}
    bool DoorwayMode() override { return false; }
    void SetDoorwayMode(bool) override {}
};

void Run(benchmark::State& state, const std::string& stream, int size) {
    rip::TRipCanvas canvas;
    TQuietHost host;
    rip::TRipTextLayer layer(canvas, host);
    // The window at set-up, or the largest of a size code.
    const rip::TRipTextSize& s = rip::kRipTextSizes[size_t(size)];
    layer.DefineTextWindow(0, 0, s.columnLimit - 1, s.rowLimit, true, size, true);
    layer.Reset();
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kBlock) {
            size_t end = std::min(stream.size(), at + kBlock);
            for (size_t i = at; i < end; ++i) {
                layer.Interpret(uint8_t(stream[i]));
                layer.AfterChar();
            }
            layer.Flush();
        }
        benchmark::DoNotOptimize(canvas.Pixel(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["MB_s"] = benchmark::Counter(double(stream.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RipTextColourArt(benchmark::State& state) {
    static const std::string s = zv_corpus::ColourArt(1 << 20);
    Run(state, s, int(state.range(0)));
}
void BM_RipTextPlain(benchmark::State& state) {
    static const std::string s = zv_corpus::PlainText(1 << 20);
    Run(state, s, int(state.range(0)));
}
void BM_RipTextScrolling(benchmark::State& state) {
    static const std::string s = zv_corpus::ScrollingOutput(1 << 20);
    Run(state, s, int(state.range(0)));
}

} // namespace

// Size codes 0 (8 x 8 cells) and 4 (16 x 14).
BENCHMARK(BM_RipTextColourArt)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RipTextPlain)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RipTextScrolling)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
