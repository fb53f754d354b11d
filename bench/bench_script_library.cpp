// Lines per second of libzwscript.so driven as the program's compile dialog drives it:
// initialise, process line by line, get error, done, on a 200,000-line source with
// 18,000 routines.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "script/script_image.h"

namespace {

// Drives the compiler through its C-style handle functions on one generated source, written to a
// scratch path before timing starts. Each iteration opens a handle, steps it until it reports no
// more work, reads the error and closes it. The line totals of the good runs become a rate.
constexpr int kRoutines = 18000;
constexpr int kLines = 200000;

// Each routine is eleven lines: its definition and a call from the main program.
std::string GeneratedScript() {
    std::string s = "DIM total AS LONG, i AS INTEGER, s$\n";
    // Starts at 1 for the DIM line; this count must match the newlines appended, or the padding
    // misses its target.
    int lines = 1;
    for (int r = 0; r < kRoutines; ++r) {
        const std::string n = std::to_string(r);
        std::string f = "F";
        f += n;
        f += '&';
        s += "FUNCTION " + f + "(a AS LONG, b AS INTEGER)\n";
        s += "  DIM k AS INTEGER, t$\n"
             "  FOR k = 1 TO b STEP 2\n"
             "    IF a > k * 3 THEN a = a - k ELSE a = a + k\n"
             "    t$ = t$ + CHR(65 + k MOD 26)\n"
             "  NEXT k\n";
        s += "  " + f + " = a + LEN(t$)\n";
        s += "END FUNCTION\n";
        s += "total = total + " + f + "(i, 7) ' call it\n";
        s += "PRINT \"step \"; " + n + "; total: s$ = LEFT(STR(total), 4)\n";
        s += "i = i + 1\n";
        lines += 11;
    }
    // The routines give 1 + 18000 * 11 = 198001 lines, so 1999 fillers follow. With too many
    // routines for kLines, nothing is padded and the source is longer.
    for (; lines < kLines; ++lines)
        s += "total = total - i\n";
    return s;
}

void BM_LibraryCompilesLargeScript(benchmark::State& state) {
    const std::string base = "/tmp/bench_script_library_" + std::to_string(getpid());
    const std::string src = base + ".scr", img = base + ".scc", dbg = base + ".scd";
    hostfs::WriteFileAtomically(src, GeneratedScript());
    int64_t lines = 0;
    for (auto _ : state) {
        TCompilerProgress progress{};
        void* handle = SCRIPTCOMPILERINIT(&progress, src.c_str(), img.c_str(), dbg.c_str());
        while (SCRIPTCOMPILERPROCESS(handle, &progress)) {
        }
        TCompilerError error{};
        // Number and message go into locals first, since the handle must not be used after the
        // done call, which runs on failure too.
        const int number = SCRIPTCOMPILERGETERROR(handle, &error);
        SCRIPTCOMPILERDONE(handle);
        if (number != 0) {
            state.SkipWithError(error.message);
            // Leaves the loop but still reaches the removal of the scratch files below; the failed
            // run's lines are not counted.
            break;
        }
        lines += progress.linesProcessed;
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    for (const std::string& f : {src, img, dbg})
        unlink(f.c_str());
}

} // namespace

BENCHMARK(BM_LibraryCompilesLargeScript)->Unit(benchmark::kMillisecond)->UseRealTime();
