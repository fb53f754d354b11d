// The RIPscrip terminal on a corpus of scenes (the golden scenes of tests/rip/scenes, and a
// menu-like stream made here), parsed and drawn headless through TRipEmulation::Receive in blocks
// of 8192 bytes as the session pump reads them. The counter is bytes per second; the goal is 1
// MB/s, about 100 times a 115200 bit/s line.
// Also the program as it runs (bench/program_on_line.h): scenes sent from the far end of
// COM1 on a pty, read by the session pump and shown in the picture window; a full repaint
// of the picture window; a palette command from the line until the window shows it. The
// repaints' goal is under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/settings.h"
#include "bench/program_on_line.h"
#include "rip/rip_emulation.h"
#include "rip/ui/rip_window.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"
#include "terminal/main_window.h"

namespace {

// Every scene, one after the other; or only those named.
std::string Corpus(const std::vector<std::string>& only = {}) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(ZV_RIP_SCENES))
        if (e.path().extension() == ".rip" &&
            (only.empty() ||
             std::find(only.begin(), only.end(), e.path().stem().string()) != only.end()))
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

// The program with emulation 12 on COM1, its picture window all in view and its paints
// counted.
std::unique_ptr<TProgramOnLine> RipProgram(benchmark::State& state) {
    auto program = std::make_unique<TProgramOnLine>([] {
        Settings().Devices[0].InitString[0] = 0;
        Settings().Config.EmulationNumber = kEmulationRipscrip;
    });
    TMainWindow* terminal = program->Terminal();
    auto* view = terminal ? dynamic_cast<rip::TRipWindow*>(terminal->PictureView()) : nullptr;
    if (!program->Ready() || !view) {
        state.SkipWithError("the program did not start on the pty with emulation 12");
        return nullptr;
    }
    if (MainFrame()) {
        MainFrame()->MoveWindow(0, 0, 900, 640, true);
        program->Idle(std::chrono::milliseconds(200));
    }
    if (view->GetClientRect().Width() < rip::kPictureWidth ||
        view->GetClientRect().Height() < rip::kPictureHeight) {
        state.SkipWithError("the picture window is not all in view");
        return nullptr;
    }
    program->Watch(view->HostWidget());
    return program;
}

// Sends the bytes and then a pixel in the picture's last corner in a colour of its own;
// true once that pixel is drawn and the picture window has painted after that.
bool ShowOnLine(TProgramOnLine& program, const std::string& bytes) {
    static int mark = 0;
    mark = mark % 15 + 1;
    const int x = rip::kPictureWidth - 1, y = rip::kPictureHeight - 1;
    auto* rip = dynamic_cast<rip::TRipEmulation*>(program.Terminal()->Emulation());
    return rip && program.Show(bytes + "!|W00|v0000" + B36(x) + B36(y) + "|c" + B36(mark) + "|X" +
                                   B36(x) + B36(y) + "\r\n",
                               [&] { return rip->Picture().Pixel(x, y) == mark; });
}

// The scenes that only draw (no dialogs, files or replies).
std::string DrawingScenes() {
    return Corpus({"bezier", "circles_arcs", "flood", "lines_pixels", "pies", "polygons",
                   "rect_bar_fill", "text", "write_xor"});
}

// Scenes sent from the far end of the line, read by the session pump, drawn, and shown in
// the picture window: bytes per second until the last is on the window.
void BM_RipScenesOnLine(benchmark::State& state) {
    auto program = RipProgram(state);
    if (!program)
        return;
    std::string bytes;
    const std::string scenes = DrawingScenes();
    while (bytes.size() < 64 * 1024)
        bytes += scenes;
    for (auto _ : state)
        if (!ShowOnLine(*program, bytes)) {
            state.SkipWithError("the picture was not shown");
            return;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_RipScenesOnLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole picture window repainted (the picture through the colour table onto the
// window), as the event loop does it when the window is uncovered.
void BM_RipWindowFullRepaint(benchmark::State& state) {
    auto program = RipProgram(state);
    if (!program || !ShowOnLine(*program, DrawingScenes())) {
        state.SkipWithError("the scenes were not shown");
        return;
    }
    TWindow* view = program->Terminal()->PictureView();
    for (auto _ : state) {
        view->Invalidate(false);
        if (!program->RunUntilPainted([] { return true; })) {
            state.SkipWithError("the picture window did not paint");
            return;
        }
    }
}
BENCHMARK(BM_RipWindowFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// One palette entry changed from the line (everything shown is recoloured) until the
// picture window has painted: the line's round trip included.
void BM_RipWindowPaletteRepaint(benchmark::State& state) {
    auto program = RipProgram(state);
    if (!program || !ShowOnLine(*program, DrawingScenes())) {
        state.SkipWithError("the scenes were not shown");
        return;
    }
    auto* view = dynamic_cast<rip::TRipWindow*>(program->Terminal()->PictureView());
    int colour = 1; // entry 1 starts as colour 1: each command changes it
    for (auto _ : state) {
        colour = (colour + 1) & 63;
        const std::string command = "!|a01" + B36(colour) + "\r\n";
        const std::vector<uint32_t> before = view->ColourTable();
        if (!program->Show(command, [&] { return view->ColourTable() != before; })) {
            state.SkipWithError("the palette command was not shown");
            return;
        }
    }
}
BENCHMARK(BM_RipWindowPaletteRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
