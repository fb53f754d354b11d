// Bytes per second through the ANSI and VT220 emulations into their text buffers (no
// window), and through libvterm on the same input in the same run: plain text,
// colour-heavy ANSI art and scrolling output. The VT run also reports how many times
// libvterm's time it takes (counter "vs_libvterm", below 1 is faster).
#include <benchmark/benchmark.h>

#include <vterm.h>

#include <chrono>
#include <string>

#include "app/settings.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/vt_emulation.h"
#include "tests/terminal/stream_corpus.h"

namespace {

const std::string& Stream(int kind) {
    static const std::string streams[] = {zv_corpus::PlainText(1 << 20),
                                          zv_corpus::ColourArt(1 << 20),
                                          zv_corpus::ScrollingOutput(1 << 20)};
    return streams[kind];
}

void Emulation(benchmark::State& state) {
    ResetSettings();
    Settings().Config.TerminalUpdate = 2;
    SetDefaultEmulationSettings(EmulationSettings(), kEmulationAnsi);
    TAnsiEmulation emu;
    emu.Create();
    const std::string& s = Stream(int(state.range(0)));
    for (auto _ : state) {
        emu.Receive(s);
        benchmark::DoNotOptimize(emu.GetCellAttribute(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

// Seconds libvterm takes for the stream once.
double ReferenceOnce(const std::string& s) {
    VTerm* vt = vterm_new(24, 80);
    // The same bytes as one 8-bit character set, as the emulation reads them.
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    auto start = std::chrono::steady_clock::now();
    vterm_input_write(vt, s.data(), s.size());
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell);
    vterm_free(vt);
    return took.count();
}

void Vt(benchmark::State& state) {
    TEmulationOptions o = DefaultEmulationOptions(kEmulationVt220);
    TVTEmulation emu(nullptr, 220);
    emu.SetOptions(o);
    emu.Create();
    const std::string& s = Stream(int(state.range(0)));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        emu.Receive(s);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(emu.GetCellAttribute(0, 0));
        state.PauseTiming();
        theirs += ReferenceOnce(s);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.counters["vs_libvterm"] = theirs > 0 ? ours / theirs : 0;
}

void Reference(benchmark::State& state) {
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const std::string& s = Stream(int(state.range(0)));
    for (auto _ : state) {
        vterm_input_write(vt, s.data(), s.size());
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
        benchmark::DoNotOptimize(cell);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    vterm_free(vt);
}

} // namespace

// 0 plain text, 1 colour ANSI art, 2 scrolling output.
BENCHMARK(Emulation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Vt)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
