// The text viewer and editor windows on large files, in the same run as the programs they
// are measured against: the viewer counting the lines of a 1 GiB file (its idle slices run
// to the end) against `wc -l`, and the editor's Replace All over a 100 MB text against
// `sed` doing the same replacement from file to file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "platform/ui/text_edit_model.h"
#include "viewers/text_windows.h"

extern char** environ;

namespace {

// Lines of words of varied lengths, as a log or a listing holds, to about bytes in all.
std::string WriteTextFile(const std::string& name, int64_t bytes) {
    const std::string path = BenchDir().File(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    static const char* const kWords[] = {"and", "the",     "modem", "line", "a",        "transfer",
                                         "of",  "CONNECT", "9600",  "file", "received", "at"};
    std::string block;
    unsigned noise = 7;
    while (block.size() < (1u << 20)) {
        noise = noise * 1103515245u + 12345u;
        const int words = 3 + int(noise >> 28);
        for (int w = 0; w < words; ++w) {
            noise = noise * 1103515245u + 12345u;
            block += kWords[(noise >> 16) % 12];
            block += w + 1 < words ? ' ' : '\n';
        }
    }
    for (int64_t written = 0; written < bytes; written += int64_t(block.size()))
        std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
    return path;
}

const std::string& GiBFile() {
    static const std::string path = WriteTextFile("gib.txt", int64_t(1) << 30);
    return path;
}

const std::string& HundredMBFile() {
    static const std::string path = WriteTextFile("hundred.txt", 100'000'000);
    return path;
}

// Runs the program to its end with its output going to the file (or nowhere).
void RunProgram(benchmark::State& state, std::vector<std::string> args, const char* output) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the program failed");
    posix_spawn_file_actions_destroy(&actions);
}

// The viewer window opens the file and counts its lines to the end, as its idle slices do
// when the user goes to the last line.
void BM_ViewerCountsLinesOf1GiB(benchmark::State& state) {
    BenchApp();
    TMyTextFileViewer* viewer = OpenViewer(nullptr, GiBFile(), true);
    if (!viewer) {
        state.SkipWithError("no viewer");
        return;
    }
    int64_t lines = 0;
    for (auto _ : state) {
        viewer->Open(GiBFile());
        lines = viewer->CountAllLines();
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) << 30);
    static_cast<TWindow*>(viewer->Parent())->Destroy();
}
BENCHMARK(BM_ViewerCountsLinesOf1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceWcLinesOf1GiB(benchmark::State& state) {
    for (auto _ : state)
        RunProgram(state, {"wc", "-l", GiBFile()}, "/dev/null");
    state.SetBytesProcessed(int64_t(state.iterations()) << 30);
}
BENCHMARK(BM_ReferenceWcLinesOf1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor window's Replace All of a word by a shorter one over the whole text; the
// text is put back (undo) between the runs.
void BM_EditorReplaceAllOf100MB(benchmark::State& state) {
    BenchApp();
    TMyTextFileEditor* editor = OpenEditor(nullptr, HundredMBFile(), true);
    if (!editor) {
        state.SkipWithError("no editor");
        return;
    }
    int64_t replaced = 0;
    for (auto _ : state) {
        replaced = editor->ReplaceText("and", "or", uint8_t(2 | kFindCase | kFindEntire));
        state.PauseTiming();
        editor->Undo();
        state.ResumeTiming();
    }
    state.counters["replaced"] = double(replaced);
    state.SetBytesProcessed(int64_t(state.iterations()) * 100'000'000);
    editor->SetModified(false);
    static_cast<TWindow*>(editor->Parent())->Destroy();
}
BENCHMARK(BM_EditorReplaceAllOf100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceSedReplaceOf100MB(benchmark::State& state) {
    const std::string out = BenchDir().File("sed.out");
    for (auto _ : state)
        RunProgram(state, {"sed", "s/and/or/g", HundredMBFile()}, out.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * 100'000'000);
}
BENCHMARK(BM_ReferenceSedReplaceOf100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
