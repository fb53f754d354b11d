// Bytes per second through the ANSI emulation into its text buffer (no window), and
// through libvterm on the same input in the same run: plain text, colour-heavy ANSI art
// and scrolling output.
#include <benchmark/benchmark.h>

#include <vterm.h>

#include <string>

#include "app/settings.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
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

void Reference(benchmark::State& state) {
    VTerm* vt = vterm_new(24, 80);
    // The same bytes as one 8-bit character set, as the emulation reads them.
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
BENCHMARK(Reference)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
