// The RIPscrip terminal on a corpus of scenes (the golden scenes of tests/rip/scenes, and a
// menu-like stream made here), parsed and drawn headless through TRipEmulation::Receive in blocks
// of 8192 bytes as the session pump reads them. The counter is bytes per second; the goal is 1
// MB/s, about 100 times a 115200 bit/s line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rip/rip_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"

namespace {

// Every scene, one after the other.
std::string Corpus() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(ZV_RIP_SCENES))
        if (e.path().extension() == ".rip")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string corpus;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        corpus += s.str();
        corpus += "\r\n";
    }
    return corpus;
}

std::string B36(int v) {
    const char* d = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {d[(v / 36) % 36], d[v % 36]};
}

// A host's menu screen as it is mostly sent: short lines, small boxes and bars, pixels,
// labels, mouse fields, and ANSI text between them.
std::string CommandStream() {
    std::string s;
    uint32_t r = 1;
    auto next = [&](int n) {
        r = r * 1103515245u + 12345u;
        return int((r >> 16) % uint32_t(n));
    };
    for (int i = 0; i < 3000; ++i) {
        const int x = next(600), y = next(320);
        s += "!|c" + B36(next(16)) + "|L" + B36(x) + B36(y) + B36(x + next(40)) + B36(y + next(30));
        s += "|R" + B36(x) + B36(y) + B36(x + 20) + B36(y + 12) + "|X" + B36(x + 3) + B36(y + 3);
        s += "|S01" + B36(next(16)) + "|B" + B36(x + 2) + B36(y + 2) + B36(x + 8) + B36(y + 8);
        s += "|@" + B36(x) + B36(y + 14) + "Menu item\r\n";
        s += "!|1M00" + B36(x) + B36(y) + B36(x + 20) + B36(y + 12) + "00" + "00000cmd\r\n";
        s += "\x1b[1;3" + std::to_string(next(8)) + "mSome text of the text window\x1b[0m\r\n";
        if (i % 50 == 49)
            s += "!|1K\r\n";
    }
    return s;
}

void Run(benchmark::State& state, const std::string& corpus) {
    rip::TRipEmulation emu;
    emu.SetOptions(DefaultEmulationOptions(kEmulationRipscrip));
    emu.Create();
    for (auto _ : state) {
        for (size_t at = 0; at < corpus.size(); at += 8192)
            emu.Receive(std::string_view(corpus).substr(at, 8192));
        emu.Update(true);
        uint8_t b;
        while (emu.TakeOutgoing(b)) {
        }
        benchmark::DoNotOptimize(emu.Picture().Pixels().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
}

// The golden scenes: dense in area per byte (full-screen fills, large arcs).
void BM_RipScenes(benchmark::State& state) {
    Run(state, Corpus());
}
BENCHMARK(BM_RipScenes)->Unit(benchmark::kMillisecond);

void BM_RipCommandStream(benchmark::State& state) {
    Run(state, CommandStream());
}
BENCHMARK(BM_RipCommandStream)->Unit(benchmark::kMillisecond);

} // namespace
