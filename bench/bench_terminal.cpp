// Received bytes to the final screen, with scrollback, through the path the program takes:
// the session pump, with the program's default settings, reading the current port in
// blocks of 8192 bytes into the emulation it set up and its text screen. The port is in
// memory and serves the stream as fast as the pump reads it, so that the time is the
// pump's and the emulation's. libvterm takes the same program's bytes in the same run, its
// screen keeping the lines that scroll off in a scrollback of the same 1000 lines.
//
// Each benchmark's iteration time is the emulation's; its counters are the emulation's and
// libvterm's throughput in MB/s and their ratio (ours / libvterm's, above 1 when we are
// faster). Two tables:
// - ANSI and the VT220 on plain CR LF text, colour ANSI art and constant scrolling: both
//   sides read the same bytes.
// - Every built emulation with a terminfo entry on what one curses program
//   (bench/curses_stream.py, run now on a pty) sends to a terminal of that entry, against
//   libvterm on what the same program sends to an xterm: the same screens, each in its
//   terminal's own bytes. The ratio compares bytes per second; runs_ratio whole runs of
//   the program per second, which terminals without scrolling or line insertion lose since
//   curses redraws more for them. Emulations this build does not have yet are skipped.
#include <benchmark/benchmark.h>

#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/device_binding.h"
#include "app/settings.h"
#include "terminal/emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/session.h"
#include "tests/support/fake_port.h"
#include "tests/support/scratch_dir.h"
#include "tests/terminal/stream_corpus.h"

namespace {

constexpr size_t kBlock = TSession::kReceiveBlock;
constexpr int kScrollbackLines = 1000;
using TClock = std::chrono::steady_clock;

// libvterm's screen with a scrollback ring of whole lines of cells.
class TReference {
public:
    TReference() : vt_(vterm_new(24, 80)), lines_(kScrollbackLines) {
        // The bytes as one 8-bit character set, as the emulations read them.
        vterm_set_utf8(vt_, 0);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.sb_pushline = &TReference::PushLine;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~TReference() { vterm_free(vt_); }
    TReference(const TReference&) = delete;
    TReference& operator=(const TReference&) = delete;

    void Feed(const std::string& s) {
        for (size_t at = 0; at < s.size(); at += kBlock)
            vterm_input_write(vt_, s.data() + at, std::min(kBlock, s.size() - at));
        vterm_screen_flush_damage(screen_);
    }
    uint32_t FirstChar() {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{0, 0}, &cell);
        return cell.chars[0];
    }

private:
    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<TReference*>(user);
        std::vector<VTermScreenCell>& line = self->lines_[self->saved_++ % kScrollbackLines];
        line.assign(cells, cells + cols);
        return 1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    std::vector<std::vector<VTermScreenCell>> lines_;
    size_t saved_ = 0;
};

// A line whose far end has sent the whole stream: the receive queue holds what is left of
// it, up to the queue's size.
class TStreamPort : public TFakePort {
public:
    void Serve(const std::string& s) {
        stream_ = &s;
        at_ = 0;
    }
    bool Served() const { return !stream_ || at_ >= stream_->size(); }
    int ReadComm(void* buffer, int count) override {
        size_t n = std::min(Left(), size_t(std::max(count, 0)));
        std::memcpy(buffer, stream_->data() + at_, n);
        at_ += n;
        return int(n);
    }
    uint16_t GetCommError(COMSTAT* status) override {
        if (status) {
            *status = {};
            status->cbInQue = uint16_t(std::min(Left(), kBlock));
        }
        return 0;
    }

private:
    size_t Left() const { return stream_ ? stream_->size() - at_ : 0; }
    const std::string* stream_ = nullptr;
    size_t at_ = 0;
};

// The program's session on that line with the emulation of a number, shown nowhere.
class TReceiver {
public:
    explicit TReceiver(int number) {
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        auto port = std::make_unique<TStreamPort>();
        port_ = port.get();
        CurrentPort() = std::move(port);
        session_ = std::make_unique<TSession>();
        if (!session_->SetEmulation(number))
            throw std::runtime_error("emulation not built");
        session_->Emulation()->Create();
    }
    ~TReceiver() {
        session_.reset();
        CurrentPort().reset();
    }
    TReceiver(const TReceiver&) = delete;
    TReceiver& operator=(const TReceiver&) = delete;

    // The line's notifier runs the pump until the stream is in.
    void Feed(const std::string& s) {
        port_->Serve(s);
        while (!port_->Served())
            session_->PumpOnLine();
    }
    TEmulation& Emulation() { return *session_->Emulation(); }

private:
    TScratchDir dir_;
    TStreamPort* port_;
    std::unique_ptr<TSession> session_;
};

double Seconds(TClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One stream for the emulation, another (or the same) for libvterm, alternately.
void Compare(benchmark::State& state, int number, const std::string& ours,
             const std::string& theirs) {
    TReceiver receiver(number);
    TReference reference;
    double ourTime = 0, theirTime = 0;
    for (auto _ : state) {
        auto t0 = TClock::now();
        receiver.Feed(ours);
        benchmark::DoNotOptimize(receiver.Emulation().GetCellChar(0, 0));
        auto t1 = TClock::now();
        reference.Feed(theirs);
        benchmark::DoNotOptimize(reference.FirstChar());
        auto t2 = TClock::now();
        state.SetIterationTime(Seconds(t1 - t0));
        ourTime += Seconds(t1 - t0);
        theirTime += Seconds(t2 - t1);
    }
    auto n = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ours.size()));
    double ourRate = n * double(ours.size()) / ourTime / 1e6;
    double theirRate = n * double(theirs.size()) / theirTime / 1e6;
    state.counters["ours_MB_s"] = ourRate;
    state.counters["vterm_MB_s"] = theirRate;
    state.counters["ratio"] = ourRate / theirRate;
    if (ours.size() != theirs.size()) {
        // The same screens in bytes of different terminals: also whole runs per second.
        state.counters["runs_ratio"] = theirTime / ourTime;
    }
}

// --- ANSI and the VT220 on three kinds of stream ------------------------------------------

struct TAnsiKind {
    const char* name;
    std::string (*make)(size_t bytes, uint32_t seed);
    uint32_t seed;
};
constexpr TAnsiKind kAnsiKinds[] = {
    {"PlainText", zv_corpus::PlainText, 1},
    {"ColourArt", zv_corpus::ColourArt, 2},
    {"Scrolling", zv_corpus::ScrollingOutput, 3},
};
constexpr size_t kAnsiKindCount = std::size(kAnsiKinds);

const std::string& AnsiStream(size_t kind) {
    static std::string streams[kAnsiKindCount];
    if (streams[kind].empty())
        streams[kind] = kAnsiKinds[kind].make(1 << 20, kAnsiKinds[kind].seed);
    return streams[kind];
}

// --- Curses streams ----------------------------------------------------------------------

// The terminfo entry of each emulation number that has one (not the TVI 922, the Debug
// pair, RIPscrip and Vidtex); the teletype's is "dumb", which curses drives without
// cursor addressing.
struct TCursesEntry {
    int number;
    const char* entry;
};
constexpr TCursesEntry kCursesEntries[] = {
    {kEmulationAddsVp60, "vp60"}, {kEmulationAdm3a, "adm3a"},
    {kEmulationAnsi, "ansi"},     {kEmulationAvatar, "avatar"},
    {kEmulationDg100, "dg100"},   {kEmulationDg200, "dg200"},
    {kEmulationDg210, "dg210"},   {kEmulationHazeltine1500, "hz1500"},
    {kEmulationHeath19, "h19"},   {kEmulationIbm3101, "ibm3101"},
    {kEmulationTty, "dumb"},      {kEmulationTvi910, "tvi910"},
    {kEmulationTvi912, "tvi912"}, {kEmulationTvi920, "tvi920c"},
    {kEmulationTvi925, "tvi925"}, {kEmulationTvi950, "tvi950"},
    {kEmulationTvi955, "tvi955"}, {kEmulationVt52, "vt52"},
    {kEmulationVt100, "vt100"},   {kEmulationVt102, "vt102"},
    {kEmulationVt220, "vt220"},   {kEmulationVt320, "vt320"},
    {kEmulationWyse30, "wy30"},   {kEmulationWyse50, "wy50"},
    {kEmulationWyse60, "wy60"},   {kEmulationWyse75, "wy75"},
    {kEmulationWyse85, "wy85"},   {kEmulationWyse100, "wy100"},
    {kEmulationWyse185, "wy185"},
};

// What the curses program sends to a terminal of the entry; empty when it cannot run.
std::string CursesStream(const std::string& entry) {
    std::string command = "PYTHONCOERCECLOCALE=0 PYTHONUTF8=0 LC_ALL=C python3 '" ZV_SOURCE_DIR
                          "/bench/curses_stream.py' '" +
                          entry + "'";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return {};
    std::string out;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}

// Run once per entry.
const std::string& CachedCursesStream(const std::string& entry) {
    static std::map<std::string, std::string> streams;
    auto it = streams.find(entry);
    if (it == streams.end())
        it = streams.emplace(entry, CursesStream(entry)).first;
    return it->second;
}

void CursesCompare(benchmark::State& state, int number, const char* entry) {
    const std::string& ours = CachedCursesStream(entry);
    const std::string& theirs = CachedCursesStream("xterm");
    if (ours.empty() || theirs.empty()) {
        state.SkipWithError("the curses program did not run (python3 curses, ncurses-term)");
        return;
    }
    Compare(state, number, ours, theirs);
}

[[maybe_unused]] const bool kRegistered = [] {
    struct TStreamEmulation {
        int number;
        const char* name;
    };
    for (TStreamEmulation e :
         {TStreamEmulation{kEmulationAnsi, "Ansi"}, TStreamEmulation{kEmulationVt220, "Vt220"}}) {
        if (!EmulationBuilt(e.number))
            continue;
        for (size_t k = 0; k < kAnsiKindCount; ++k)
            benchmark::RegisterBenchmark((std::string(e.name) + "/" + kAnsiKinds[k].name).c_str(),
                                         [e, k](benchmark::State& state) {
                                             const std::string& s = AnsiStream(k);
                                             Compare(state, e.number, s, s);
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    for (const TCursesEntry& e : kCursesEntries) {
        if (!EmulationBuilt(e.number))
            continue;
        benchmark::RegisterBenchmark(
            (std::string("Curses/") + e.entry).c_str(),
            [e](benchmark::State& state) { CursesCompare(state, e.number, e.entry); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
