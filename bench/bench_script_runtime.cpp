// The executor as the session runs it (compiled images stepped through their slices):
// loop, string and arithmetic programs against the same programs in bwbasic, an interpreter
// of source, in the same run (the "ratio" counter: bwbasic's time over ours); received bytes
// through WAITFOR with three WHEN MATCH events; and a loop that never ends, in opcodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "script/runtime/script_executor.h"
#include "script/script_image.h"

namespace {

std::string ScratchBase() {
    return "/tmp/zv-bench-runtime-" + std::to_string(getpid());
}

// The image the compiler library makes of the source; empty on a compile error.
std::string Compiled(const std::string& source) {
    const std::string base = ScratchBase();
    const std::string src = base + ".scr", img = base + ".scc";
    hostfs::WriteFileAtomically(src, source);
    TCompilerProgress progress{};
    void* h = SCRIPTCOMPILERINIT(&progress, src.c_str(), img.c_str(), nullptr);
    while (h && SCRIPTCOMPILERPROCESS(h, &progress)) {
    }
    TCompilerError error{};
    const bool failed = !h || SCRIPTCOMPILERGETERROR(h, &error) != 0;
    if (h)
        SCRIPTCOMPILERDONE(h);
    std::string image;
    if (!failed)
        hostfs::ReadWholeFile(img, image);
    unlink(src.c_str());
    unlink(img.c_str());
    return image;
}

// Channel 0: what the script prints.
class TPrinted : public TAbsFile {
public:
    explicit TPrinted(std::string& out) : out_(out) {}
    bool IsEof() override { return true; }
    int32_t Loc() override { return 0; }
    int32_t Lof() override { return 0; }
    void Seek(int32_t) override {}
    void ReadRecord(uint8_t*) override {}
    bool HasInput() override { return false; }
    char ReadChar() override { return 0; }
    bool ReadLine(char*, int16_t) override { return false; }
    void Write(const char* data, int16_t count) override { out_.append(data, size_t(count)); }
    void WriteString(std::string_view text) override { out_.append(text); }
    void WriteNewline() override { out_.push_back('\n'); }

private:
    std::string& out_;
};

constexpr int16_t kWaitForBuiltin = 144;

// The session's part: the console, and WAITFOR started as the session starts it.
class TBenchHost : public TScriptHost {
public:
    std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor&) override {
        return std::make_unique<TPrinted>(printed);
    }
    bool CallBuiltin(TScriptExecutor& x, int16_t n) override {
        if (n != kWaitForBuiltin)
            return false;
        x.PopValue(); // no limit given: a day
        x.StartWaitFor(x.PopString().Text(), int32_t(kDayTicks));
        return true;
    }
    std::string printed;
};

// One program written twice: for the compiler, and for bwbasic (declarations and the
// spelling of the string functions differ, nothing else).
struct TProgram {
    const char* ours;
    const char* bwbasic;
};

const TProgram kLoop = {"DIM i AS LONG, t AS LONG\n"
                        "FOR i = 1 TO 200000\n"
                        "  t = t + 1\n"
                        "NEXT\n"
                        "PRINT t\n",
                        "t = 0\n"
                        "FOR i = 1 TO 200000\n"
                        "  t = t + 1\n"
                        "NEXT i\n"
                        "PRINT t\n"};

const TProgram kStrings = {"DIM i AS LONG, n AS LONG, s$, t$\n"
                           "FOR i = 1 TO 30000\n"
                           "  t$ = s$ + CHR(65 + (i MOD 26))\n"
                           "  IF LEN(t$) > 20 THEN s$ = MID(t$, 2, 20) ELSE s$ = t$\n"
                           "  n = n + LEN(s$) + INSTR(s$, \"Q\")\n"
                           "NEXT\n"
                           "PRINT n; s$\n",
                           "s$ = \"\"\n"
                           "n = 0\n"
                           "FOR i = 1 TO 30000\n"
                           "  t$ = s$ + CHR$(65 + (i MOD 26))\n"
                           "  IF LEN(t$) > 20 THEN s$ = MID$(t$, 2, 20) ELSE s$ = t$\n"
                           "  n = n + LEN(s$) + INSTR(s$, \"Q\")\n"
                           "NEXT i\n"
                           "PRINT n; s$\n"};

const TProgram kArithmetic = {"DIM i AS LONG, x AS LONG, y AS LONG\n"
                              "FOR i = 1 TO 50000\n"
                              "  x = (x * 7 + i) MOD 10007\n"
                              "  y = (y + x * 3 + (i MOD 5)) MOD 1000003\n"
                              "NEXT\n"
                              "PRINT x; y\n",
                              "x = 0\n"
                              "y = 0\n"
                              "FOR i = 1 TO 50000\n"
                              "  x = (x * 7 + i) MOD 10007\n"
                              "  y = (y + x * 3 + (i MOD 5)) MOD 1000003\n"
                              "NEXT i\n"
                              "PRINT x; y\n"};

// What is left of printed text to compare: no blanks or line ends, no banner.
std::string Digest(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// Runs the program in bwbasic: the seconds it took and what it printed after its banner.
double RunBwbasic(const std::string& source, std::string& printed) {
    const std::string path = ScratchBase() + ".bas";
    hostfs::WriteFileAtomically(path, source + "SYSTEM\n");
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, 0);
        execlp("bwbasic", "bwbasic", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        all.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unlink(path.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // The banner ends with a line of blanks.
    printed = all;
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        if (all.find_first_not_of(" \r", at) >= end) {
            printed = all.substr(end + 1);
            break;
        }
    return seconds;
}

void BM_ProgramAgainstBwbasic(benchmark::State& state, const TProgram* program) {
    const std::string image = Compiled(program->ours);
    if (image.empty()) {
        state.SkipWithError("the program did not compile");
        return;
    }
    std::string ours;
    double oursSeconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        TBenchHost host;
        const auto start = std::chrono::steady_clock::now();
        TScriptExecutor x(host, image, "bench.scc", nullptr);
        while (x.IsRunning())
            x.RunSlice();
        oursSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        ours = host.printed;
        if (x.FatalError() != 0) {
            state.SkipWithError(x.FatalDetail().c_str());
            return;
        }
    }
    // bwbasic's start-up and exit, taken off its time.
    std::string ignored, theirs;
    const double idle = RunBwbasic("", ignored);
    const double full = RunBwbasic(program->bwbasic, theirs);
    if (idle < 0 || full < 0) {
        state.SkipWithError("bwbasic did not run (Debian package bwbasic)");
        return;
    }
    if (Digest(ours) != Digest(theirs)) {
        state.SkipWithError(
            ("the two printed different results: " + Digest(ours) + " and " + Digest(theirs))
                .c_str());
        return;
    }
    const double mine = oursSeconds / double(runs);
    state.counters["bwbasic_ms"] = (full - idle) * 1000;
    state.counters["ours_ms"] = mine * 1000;
    state.counters["ratio"] = (full - idle) / mine;
}
BENCHMARK_CAPTURE(BM_ProgramAgainstBwbasic, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramAgainstBwbasic, strings, &kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramAgainstBwbasic, arithmetic, &kArithmetic)
    ->Unit(benchmark::kMillisecond);

// Received blocks of 4 KiB, as the line delivers them, each with one occurrence of each of
// the three WHEN MATCH texts; one slice after each block, as the session gives it.
void BM_ReceivedThroughWaitforAndThreeWhenMatches(benchmark::State& state) {
    const std::string image = Compiled("DIM a AS LONG, b AS LONG, c AS LONG\n"
                                       "WHEN MATCH \"alpha\" DO a = a + 1\n"
                                       "WHEN MATCH \"bravo\" DO b = b + 1\n"
                                       "WHEN MATCH \"charlie\" DO c = c + 1\n"
                                       "WAITFOR \"not in the text\"\n");
    std::string block;
    while (block.size() < 4096)
        block += "The quick brown fox jumps over the lazy dog 0123456789.\r\n";
    block.resize(4096);
    std::memcpy(&block[100], "alpha", 5);
    std::memcpy(&block[1500], "BRAVO", 5);
    std::memcpy(&block[3000], "Charlie", 7);
    TBenchHost host;
    TScriptExecutor x(host, image, "bench.scc", nullptr);
    x.RunSlice();
    if (x.WaitKind() != kWaitFor) {
        state.SkipWithError("the script is not waiting");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state) {
        x.FeedReceivedData(block.data(), int(block.size()));
        x.RunSlice();
        ++blocks;
    }
    int32_t fired[3];
    std::memcpy(fired, x.ReadVariable(0, 12, true), sizeof fired);
    if (!x.IsRunning() || x.ReceiveQueue().Size() != 0 || fired[0] != blocks ||
        fired[1] != blocks || fired[2] != blocks)
        state.SkipWithError("a block or an event went missing");
    state.SetBytesProcessed(blocks * int64_t(block.size()));
}
BENCHMARK(BM_ReceivedThroughWaitforAndThreeWhenMatches);

// A loop that never ends, one slice per iteration: opcodes per second.
void BM_CompiledLoopSlices(benchmark::State& state) {
    const std::string image = Compiled("DIM i AS LONG, t AS LONG, s$\n"
                                       "DO\n"
                                       "  i = i + 1\n"
                                       "  IF i MOD 7 = 0 THEN t = t + i ELSE t = t - 1\n"
                                       "  s$ = LEFT(\"abcdef\", 3)\n"
                                       "LOOP\n");
    TBenchHost host;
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
