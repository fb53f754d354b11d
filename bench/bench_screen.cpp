// Bytes to pixels through the terminal window as the program runs: the program started in
// a scratch start directory with COM1 mapped to a pty, a writer thread putting 1 MiB of
// typical text (lines of words, log lines, some colour sequences) into the pty's other
// side, and the Qt event loop running: the line's notifier runs the pump (at most 8192 bytes
// a run) and the timer keeps its 20 ms ticks. An iteration ends when the last line is in
// the cells and the text window has painted after that. A second benchmark leaves the
// program idle with its line open and reports the share of a core it uses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/program_on_line.h"
#include "terminal/emulation.h"
#include "terminal/main_window.h"
#include "terminal/text_window.h"
#include "tests/terminal/stream_corpus.h"

namespace {

using TProgram = TProgramOnLine;

constexpr size_t kStreamBytes = 1 << 20;

// Lines of words, some with a coloured word, and numbered log lines with coloured tags.
std::string TypicalText(size_t bytes) {
    static const char* words[] = {"the",  "modem", "answered", "at",     "2400",   "baud",
                                  "and",  "the",   "board",    "sent",   "its",    "welcome",
                                  "menu", "files", "messages", "upload", "to-day", "sysop"};
    zv_corpus::TLcg r(7);
    std::string s;
    char buf[128];
    for (unsigned n = 0; s.size() < bytes; ++n) {
        if (r.Next(3) == 0) {
            std::snprintf(buf, sizeof buf, "%s%06u %s block %u of %u, %u bytes\x1b[0m",
                          r.Next(4) == 0 ? "\x1b[1;33m" : "", n,
                          r.Next(5) == 0 ? "\x1b[31mresent\x1b[0m" : "received", r.Next(999),
                          999 + r.Next(9), r.Next(1024));
            s += buf;
        } else {
            size_t col = 0, width = 20 + r.Next(58);
            while (col < width) {
                std::string w = words[r.Next(18)];
                if (r.Next(12) == 0)
                    w = "\x1b[1;3" + std::to_string(1 + r.Next(7)) + "m" + w + "\x1b[0m";
                s += w;
                s += ' ';
                col += w.size() + 1;
            }
        }
        s += "\r\n";
    }
    return s;
}

void ScreenThroughput(benchmark::State& state) {
    TProgram program;
    if (!program.Ready() || !program.Terminal()->TextWindow()) {
        state.SkipWithError("the program did not start on the pty");
        return;
    }
    program.Watch(program.Terminal()->TextWindow()->HostWidget());
    TEmulation* e = program.Terminal()->Emulation();
    const std::string text = TypicalText(kStreamBytes);
    long n = 0;
    for (auto _ : state) {
        const std::string last = "end of stream " + std::to_string(++n);
        if (!program.Show(text + last, [&] { return e->GetLineText(e->GetCursorRow()) == last; })) {
            state.SkipWithError("the last line was not shown");
            return;
        }
    }
    const double bytes = double(state.iterations()) * double(text.size());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

// The program at idle on an open line (its timer ticking, the line quiet): the share of one
// core it uses, in percent.
void IdleOnAnOpenLine(benchmark::State& state) {
    TProgram program;
    if (!program.Ready() || !program.Terminal()->TextWindow()) {
        state.SkipWithError("the program did not start on the pty");
        return;
    }
    program.Watch(program.Terminal()->TextWindow()->HostWidget());
    program.Idle(std::chrono::milliseconds(1000)); // the start-up's own work settles
    double cpu = 0, wall = 0;
    const long paintsBefore = program.Paints();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu += program.Idle(std::chrono::milliseconds(10000));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["screen_paints_per_s"] = double(program.Paints() - paintsBefore) / wall;
}

BENCHMARK(ScreenThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdleOnAnOpenLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
