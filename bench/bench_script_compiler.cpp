// Source lines compiled per second on a large generated script.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "script/compiler/script_compiler.h"

namespace {

// Builds the script text in memory, writes it once to a scratch path carrying the process id, then
// compiles that same file anew in each timed iteration. A routine adds 14 lines and its number
// makes its function name unique, so the symbols grow with the source.
std::string GeneratedScript(int routines) {
    std::string s = "DIM total AS LONG, i AS INTEGER, s$\n";
    for (int r = 0; r < routines; ++r) {
        const std::string n = std::to_string(r);
        s += "FUNCTION F" + n +
             "&(a AS LONG, b AS INTEGER)\n"
             "  DIM k AS INTEGER, t$\n"
             "  FOR k = 1 TO b STEP 2\n"
             "    IF a > k * 3 THEN a = a - k ELSE a = a + k\n"
             "    t$ = t$ + CHR(65 + k MOD 26)\n"
             "  NEXT k\n"
             "  SELECT CASE a\n"
             "  CASE 1 TO 10: F" +
             n +
             "& = a * 2\n"
             "  CASE IS > 100: F" +
             n +
             "& = a \\ 2\n"
             "  CASE ELSE: F" +
             n +
             "& = a\n"
             "  END SELECT\n"
             "END FUNCTION\n"
             "total = total + F" +
             n +
             "&(i, 7) ' call it\n"
             "PRINT \"step \"; " +
             n + "; total: s$ = LEFT(STR(total), 4)\n";
    }
    return s;
}

void BM_CompileLargeScript(benchmark::State& state) {
    const std::string base = "/tmp/bench_script_compiler_" + std::to_string(getpid());
    const std::string src = base + ".scr", img = base + ".scc", dbg = base + ".scd";
    const std::string text = GeneratedScript(static_cast<int>(state.range(0)));
    hostfs::WriteFileAtomically(src, text);
    int64_t lines = 0;
    // A new compiler and a zeroed progress record per pass keep state from carrying over;
    // construction, set-up and destruction all count in the time.
    for (auto _ : state) {
        zvscript::TScriptCompiler compiler;
        TCompilerProgress progress{};
        compiler.InitCompiler(&progress, src.c_str(), img.c_str(), dbg.c_str());
        while (compiler.CompileNextLine(&progress)) {
        }
        // The loop above ends on failure as well as at the end of the source, so only the error
        // number tells them apart.
        if (compiler.GetError(nullptr) != 0)
            state.SkipWithError("compile error");
        lines += progress.linesProcessed;
    }
    // The rate divides by the time of all iterations, hence the sum over them.
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

} // namespace

// 8000 routines give 1 + 8000 * 14 = 112001 lines.
BENCHMARK(BM_CompileLargeScript)->Arg(8000)->Unit(benchmark::kMillisecond);
