// Opcodes per second of a compiled loop, stepped through slices as the session steps it.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "script/runtime/script_executor.h"
#include "script/script_image.h"

namespace {

std::string CompiledLoop() {
    const std::string base = "/tmp/zv-bench-runtime-" + std::to_string(getpid());
    const std::string src = base + ".scr", img = base + ".scc";
    hostfs::WriteFileAtomically(src, "DIM i AS LONG, t AS LONG, s$\n"
                                     "DO\n"
                                     "  i = i + 1\n"
                                     "  IF i MOD 7 = 0 THEN t = t + i ELSE t = t - 1\n"
                                     "  s$ = LEFT(\"abcdef\", 3)\n"
                                     "LOOP\n");
    TCompilerProgress progress{};
    void* h = SCRIPTCOMPILERINIT(&progress, src.c_str(), img.c_str(), nullptr);
    while (h && SCRIPTCOMPILERPROCESS(h, &progress)) {
    }
    if (h)
        SCRIPTCOMPILERDONE(h);
    std::string image;
    hostfs::ReadWholeFile(img, image);
    unlink(src.c_str());
    unlink(img.c_str());
    return image;
}

void BM_CompiledLoopSlices(benchmark::State& state) {
    const std::string image = CompiledLoop();
    TScriptHost host;
    TScriptExecutor x(host, image, "bench.scc", nullptr);
    int64_t opcodes = 0;
    for (auto _ : state)
        opcodes += x.RunSlice();
    if (!x.IsRunning())
        state.SkipWithError("the loop stopped");
    state.SetItemsProcessed(opcodes);
}
BENCHMARK(BM_CompiledLoopSlices)->Unit(benchmark::kMillisecond);

} // namespace
