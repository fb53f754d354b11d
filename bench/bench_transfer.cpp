// Throughput of our Xmodem-1K, Ymodem, Zmodem and Kermit, sending and receiving, driven as the
// program drives them: the session's pump woken by the line's notifier and by its 20 ms
// round, against the standard Unix programs (C-Kermit for Kermit, with the same packet
// length, window and check on both sides); compared with those programs talking to each
// other over the same relay. The relay runs in a thread of its own, unlimited or paced at
// 115200 bit/s with 16550-style delivery (each byte arrives after its transmission time;
// the receiving UART hands them on 14 at a time, or after four character times of
// silence). A run's time goes from the start of both programs to the received file having
// all its bytes; our run and the programs' run go at the same time, each on its own relay.
// Our Zmodem receive runs twice: asked for before the sender starts, and unasked, the
// terminal starting it on reading the sender's start, as a download from a host's shell goes.
// Unlimited pairs run nine times, their median times counting (a run is some tens of ms).
// Counters: ours_Bps, peer_Bps and ratio (ours / theirs; above 1 we are faster); where the time
// goes on the data's direction of the line: *_idle_ms, how long the line stood idle between the
// sender's bytes, and *_turn_us, the sender's mean time from the receiver's last bytes reaching it
// to its next bytes, over the waits the line stood idle for. CIS B+ runs against the host simulator
// of the tests on the paced line, the host starting it as a service would; its ratio is ours
// against the line rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/device_binding.h"
#include "app/settings.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/session.h"
#include "tests/support/bplus_host.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = 1u << 20;
constexpr uint32_t kPaced = 11520; // 115200 bit/s, 10 bits a character

struct TKind {
    const char* sender;
    const char* receiver;
    int16_t protocol;
    bool batch;
    // The program talks to its terminal (/dev/tty) for both directions.
    bool terminal = false;
};
const TKind kXmodem1K = {"sx", "rx", kProtoXmodem1K, false};
const TKind kYmodem = {"sb", "rb", kProtoYmodem, true};
const TKind kZmodem = {"sz", "rz", kProtoZmodem, true};
const TKind kKermit = {"kermit", "kermit", kProtoKermit, true, true};
// What both ends of a Kermit transfer use. Every control character is prefixed on both sides,
// as our sender does, so that the two runs put the same bytes on the line. The sender starts at
// once, as ours does, not after the second it leaves by default for going back to a terminal.
constexpr int kKermitLength = 1024, kKermitWindow = 8;

std::vector<std::string> KermitArgs(const std::string& action) {
    return {
        "kermit",
        "-Y",
        "-q",
        "-B",
        "-C",
        "set delay 0, set file type binary, set file names literal, set file collision overwrite, "
        "set streaming off, set prefixing all, "
        "set reliable off, set window-size " +
            std::to_string(kKermitWindow) + ", set block-check 3, set receive packet-length " +
            std::to_string(kKermitLength) + ", set send packet-length " +
            std::to_string(kKermitLength) + ", " + action + ", exit"};
}

std::string Data(size_t n) {
    std::mt19937 gen(5);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen());
    return s;
}

// The idle time of one direction of the line, and its source's turnarounds.
struct TLineFigures {
    double idle = 0;  // seconds the line stood idle between the source's bytes
    double turns = 0; // seconds from the reply's delivery to the source's next bytes
    size_t turnsSeen = 0;
    double MeanTurnMicros() const { return turnsSeen ? 1e6 * turns / double(turnsSeen) : 0; }
};

// One direction of the line: what the source wrote, on its way, and the receiving UART.
struct TWire {
    int from = -1, to = -1;
    std::deque<std::pair<double, char>> onLine; // arrival time (s) and byte
    std::string fifo;                           // arrived, not yet handed on
    std::string out;                            // handed on, not yet taken by the far end
    double lineFree = 0;                        // when the line has sent what it holds
    double lastArrival = 0;
    double lastDelivered = 0; // when the far end was last handed bytes
    bool started = false;
    TLineFigures figures;
};

// Relays two directions between file descriptors in a thread of its own.
class TRelay {
public:
    TRelay(int aFrom, int aTo, int bFrom, int bTo, uint32_t bytesPerSecond) : bps_(bytesPerSecond) {
        wires_[0].from = aFrom;
        wires_[0].to = aTo;
        wires_[1].from = bFrom;
        wires_[1].to = bTo;
        thread_ = std::thread([this] { Loop(); });
    }
    ~TRelay() { Stop(); }
    void Stop() {
        if (stop_.exchange(true))
            return;
        thread_.join();
    }
    // Once stopped: direction 0 is from aFrom, 1 from bFrom.
    const TLineFigures& Figures(int direction) const { return wires_[direction].figures; }

private:
    static double Now() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void Move(TWire& w, const TWire& back, double now) {
        const double charTime = bps_ ? 1.0 / bps_ : 0;
        // Take from the source while the line's buffer is not full (a tty holds about 4 KB).
        char buf[4096];
        while (w.onLine.size() + w.fifo.size() + w.out.size() < 4096) {
            size_t room = 4096 - (w.onLine.size() + w.fifo.size() + w.out.size());
            ssize_t n = ::read(w.from, buf, std::min(room, sizeof buf));
            if (n <= 0)
                break;
            if (w.started && now > w.lineFree) {
                w.figures.idle += now - w.lineFree;
                if (back.lastDelivered > w.lineFree) {
                    w.figures.turns += now - back.lastDelivered;
                    ++w.figures.turnsSeen;
                }
            }
            w.started = true;
            for (ssize_t i = 0; i < n; ++i) {
                w.lineFree = std::max(w.lineFree, now) + charTime;
                w.onLine.emplace_back(w.lineFree, buf[i]);
            }
        }
        if (!bps_) {
            for (auto& b : w.onLine)
                w.out.push_back(b.second);
            w.onLine.clear();
        } else {
            while (!w.onLine.empty() && w.onLine.front().first <= now) {
                w.fifo.push_back(w.onLine.front().second);
                w.lastArrival = w.onLine.front().first;
                w.onLine.pop_front();
                if (w.fifo.size() >= 14) {
                    w.out += w.fifo;
                    w.fifo.clear();
                }
            }
            if (!w.fifo.empty() && now - w.lastArrival >= 4 * charTime) {
                w.out += w.fifo;
                w.fifo.clear();
            }
        }
        while (!w.out.empty()) {
            ssize_t n = ::write(w.to, w.out.data(), w.out.size());
            if (n <= 0)
                break;
            w.out.erase(0, size_t(n));
            w.lastDelivered = Now();
        }
    }
    void Loop() {
        while (!stop_) {
            const double now = Now();
            Move(wires_[0], wires_[1], now);
            Move(wires_[1], wires_[0], now);
            bool pending = false;
            for (TWire& w : wires_)
                pending = pending || !w.onLine.empty() || !w.fifo.empty() || !w.out.empty();
            pollfd p[2] = {{wires_[0].from, POLLIN, 0}, {wires_[1].from, POLLIN, 0}};
            if (pending) {
                // Paced delivery wants a fine clock: a short sleep, not a poll's millisecond.
                ::poll(p, 2, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            } else {
                ::poll(p, 2, 2);
            }
        }
    }

    uint32_t bps_;
    TWire wires_[2];
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct TPty {
    TPty() {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        MakeRaw(master);
        MakeRaw(slave);
        // The two runs go at once: neither's programs may hold the other's line open.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~TPty() {
        ::close(master);
        ::close(slave);
    }
    int master = -1, slave = -1;
    std::string path;
};

std::vector<std::string> SenderArgs(const TKind& k) {
    if (k.terminal)
        return KermitArgs("send f.bin");
    return {k.sender, "-q", "-k", "f.bin"};
}
std::vector<std::string> ReceiverArgs(const TKind& k) {
    if (k.terminal)
        return KermitArgs("receive");
    if (k.batch)
        return {k.receiver, "-q"};
    return {k.receiver, "-q", "-c", "f.bin"};
}

// The received file has all its bytes: the end of a transfer's time, whatever the two
// programs do after it (the closing handshake may wait for a lost byte).
class TWholeFile {
public:
    TWholeFile(std::string path, std::chrono::steady_clock::time_point start)
        : path_(std::move(path)), start_(start) {}
    bool Check() {
        if (seconds_ < 0) {
            std::error_code ec;
            if (fs::file_size(path_, ec) >= kFileSize && !ec)
                seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
                               .count();
        }
        return seconds_ >= 0;
    }
    double Seconds() const { return seconds_; }

private:
    std::string path_;
    std::chrono::steady_clock::time_point start_;
    double seconds_ = -1;
};

struct TRun {
    double seconds = -1;
    TLineFigures data; // the data's direction
};

// The standard sender reaching the standard receiver through the relay.
TRun PeerToPeer(const TKind& k, uint32_t bps) {
    TScratchDir dir;
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    WriteFile(dir.File("a/f.bin"), Data(kFileSize));
    TPty a, b, bOut;
    auto start = std::chrono::steady_clock::now();
    TWholeFile whole(dir.File("b/f.bin"), start);
    TRun run;
    TPeerProcess tx(SenderArgs(k), a.slave, dir.File("a"), dir.File("a.log"), -1, k.terminal);
    TPeerProcess rx(ReceiverArgs(k), b.slave, dir.File("b"), dir.File("b.log"),
                    k.terminal ? -1 : bOut.slave, k.terminal);
    {
        TRelay relay(a.master, b.master, k.terminal ? b.master : bOut.master, a.master, bps);
        while (!whole.Check() && rx.Running() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(600))
            ::usleep(500);
        whole.Check();
        rx.Wait(2000);
        relay.Stop();
        run.data = relay.Figures(0);
    }
    tx.Wait(2000);
    run.seconds = whole.Seconds();
    return run;
}

// The program's side: the session on COM1, run as the program's loop runs it.
class TBenchHost : public TSessionHost {
public:
    void RequestPump() override { ++requests; }
    int requests = 0;
};

// unasked: the download is not started ahead; the terminal reads the sender's start and
// begins it by itself, as a user's Zmodem download from a host's shell begins.
TRun Ours(const TKind& k, bool sending, uint32_t bps, bool unasked) {
    TScratchDir dir;
    fs::create_directories(dir.File("peer"));
    fs::create_directories(dir.File("down"));
    const std::string data = Data(kFileSize);
    WriteFile(dir.File(sending ? "f.bin" : "peer/f.bin"), data);
    TPty ours, peer, peerOut;
    ResetSettings();
    SetStartDir(dir.Path());
    SetDefaultConfig();
    Settings().Devices[0].IgnoreCarrier = 1;
    Settings().Devices[0].BaudIndex = 10;
    Settings().Config.KermitMaxPacket = kKermitLength;
    Settings().Config.KermitWindows = kKermitWindow;
    Settings().Config.KermitCheck1 = Settings().Config.KermitCheck2 = 0;
    Settings().Config.KermitCheckCrc = 1;
    std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                  dir.File("down").c_str());
    SetCommProfilePath(dir.File("zvwin.ini"));
    WritePrivateProfileString("Ports", "COM1", ours.path.c_str(), dir.File("zvwin.ini").c_str());
    SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
    TBenchHost host;
    TRun run;
    {
        TSession session(&host);
        session.PortChanged();
        session.SetEmulation(kEmulationTty);
        TRelay relay(ours.master, peer.master, k.terminal ? peer.master : peerOut.master,
                     ours.master, bps);
        auto start = std::chrono::steady_clock::now();
        TWholeFile whole(dir.File(sending ? "peer/f.bin" : "down/f.bin"), start);
        TPeerProcess proc(sending ? ReceiverArgs(k) : SenderArgs(k), peer.slave, dir.File("peer"),
                          dir.File("peer.log"), k.terminal ? -1 : peerOut.slave, k.terminal);
        if (!unasked) {
            TStartResult r = sending ? StartUpload(k.protocol, {dir.File("f.bin")})
                                     : StartDownload(k.protocol, k.batch ? dir.File("down")
                                                                         : dir.File("down/f.bin"));
            if (r != kStartRunning)
                return run;
        }
        int handled = 0;
        bool started = !unasked;
        auto nextTick = std::chrono::steady_clock::now();
        while ((session.Transfer() || !started) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(600)) {
            started = started || session.Transfer();
            whole.Check();
            auto now = std::chrono::steady_clock::now();
            int wait =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count());
            // A posted run goes before the loop sleeps again, as the window's queue has it.
            PollIoWatches(host.requests > handled ? 0 : std::max(wait, 0));
            if (host.requests > handled) {
                handled = host.requests;
                session.PumpOnLine();
            }
            if (std::chrono::steady_clock::now() >= nextTick) {
                nextTick += std::chrono::milliseconds(TSession::kPumpInterval);
                session.PumpOnTimer();
            }
        }
        while (!whole.Check() && proc.Running() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(600))
            ::usleep(500);
        proc.Wait(2000);
        relay.Stop();
        run.data = relay.Figures(sending ? 0 : 1);
        run.seconds = session.Transfer() ? -1 : whole.Seconds();
    }
    CurrentPort().reset();
    const std::string got = ReadFile(dir.File(sending ? "peer/f.bin" : "down/f.bin"));
    if (got.size() < data.size() || got.compare(0, data.size(), data) != 0)
        run.seconds = -1;
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An unlimited transfer of the file takes some tens of milliseconds, where one scheduling
// delay shows: those pairs run nine times and their medians count.
constexpr int kUnlimitedRounds = 9;

void Compare(benchmark::State& state, const TKind& k, bool sending, uint32_t bps,
             bool unasked = false) {
    TRun ours, theirs;
    std::vector<double> oursSeconds, theirSeconds;
    for (auto _ : state) {
        for (int round = 0; round < (bps ? 1 : kUnlimitedRounds); ++round) {
            // Side by side, so that both meet the same machine: how soon a sleeping program
            // wakes changes from one minute to the next, and counts at every turnaround.
            std::thread peers([&] { theirs = PeerToPeer(k, bps); });
            ours = Ours(k, sending, bps, unasked);
            peers.join();
            if (ours.seconds <= 0 || theirs.seconds <= 0) {
                state.SkipWithError("a transfer did not complete");
                return;
            }
            oursSeconds.push_back(ours.seconds);
            theirSeconds.push_back(theirs.seconds);
        }
        state.SetIterationTime(Median(oursSeconds));
    }
    const double oursMedian = Median(oursSeconds), theirMedian = Median(theirSeconds);
    state.counters["ours_Bps"] = double(kFileSize) / oursMedian;
    state.counters["peer_Bps"] = double(kFileSize) / theirMedian;
    state.counters["ratio"] = theirMedian / oursMedian;
    state.counters["ours_idle_ms"] = 1e3 * ours.data.idle;
    state.counters["peer_idle_ms"] = 1e3 * theirs.data.idle;
    state.counters["ours_turn_us"] = ours.data.MeanTurnMicros();
    state.counters["peer_turn_us"] = theirs.data.MeanTurnMicros();
}

bool ConfirmAny(TAbstractProtocol&, std::string&) {
    return true;
}

// Seconds of a B+ transfer the host starts, download or upload, of size bytes.
double BPlus(bool upload, size_t size, uint32_t bps) {
    TScratchDir dir;
    fs::create_directories(dir.File("down"));
    fs::create_directories(dir.File("up"));
    const std::string data = Data(size);
    WriteFile(dir.File("up/f.bin"), data);
    TPty ours, peer, peerOut;
    ResetSettings();
    SetStartDir(dir.Path());
    SetDefaultConfig();
    Settings().Devices[0].IgnoreCarrier = 1;
    Settings().Devices[0].BaudIndex = 10;
    std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                  dir.File("down").c_str());
    std::snprintf(Settings().Config.UploadDir, sizeof Settings().Config.UploadDir, "%s",
                  dir.File("up").c_str());
    SetCommProfilePath(dir.File("zvwin.ini"));
    WritePrivateProfileString("Ports", "COM1", ours.path.c_str(), dir.File("zvwin.ini").c_str());
    SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
    SetUploadConfirmHook(ConfirmAny);
    TBPlusHostScript script;
    script.action = upload ? TBPlusHostScript::kUpload : TBPlusHostScript::kDownload;
    script.name = "f.bin";
    script.data = upload ? std::string() : data;
    script.ackTimeoutMs = 3000;
    TBPlusHost bplusHost(script);
    TBenchHost host;
    double seconds = -1;
    {
        TSession session(&host);
        session.PortChanged();
        session.SetEmulation(kEmulationTty);
        EmulationSettings().EnquiryMode = kEnquiryCisBPlus;
        TRelay relay(ours.master, peer.master, peerOut.master, ours.master, bps);
        TBPlusHostLine line(peer.slave, peerOut.slave);
        auto start = std::chrono::steady_clock::now();
        auto ms = [] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
        };
        int handled = 0;
        bool started = false;
        auto nextTick = std::chrono::steady_clock::now();
        while (!(started && !session.Transfer() && bplusHost.Done()) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(600)) {
            line.Pump(bplusHost, ms());
            started = started || session.Transfer();
            auto now = std::chrono::steady_clock::now();
            int wait =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count());
            PollIoWatches(host.requests > handled ? 0 : std::clamp(wait, 0, 1));
            if (host.requests > handled) {
                handled = host.requests;
                session.PumpOnLine();
            }
            if (std::chrono::steady_clock::now() >= nextTick) {
                nextTick += std::chrono::milliseconds(TSession::kPumpInterval);
                session.PumpOnTimer();
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (session.Transfer() || !bplusHost.Done())
            seconds = -1;
    }
    SetUploadConfirmHook(nullptr);
    CurrentPort().reset();
    const std::string got = upload ? bplusHost.Uploaded() : ReadFile(dir.File("down/f.bin"));
    if (got != data)
        return -1;
    return seconds;
}

void BPlusRate(benchmark::State& state, bool upload) {
    constexpr size_t kSize = 256 * 1024;
    double seconds = 0;
    for (auto _ : state) {
        seconds = BPlus(upload, kSize, kPaced);
        if (seconds <= 0) {
            state.SkipWithError("the transfer did not complete");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["ours_Bps"] = double(kSize) / seconds;
    state.counters["ratio"] = double(kSize) / seconds / kPaced;
}

} // namespace

BENCHMARK_CAPTURE(BPlusRate, BPlus_download_115200, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BPlusRate, BPlus_upload_115200, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#define ZV_TRANSFER_BENCH(name, kind, sending, ...)                                                \
    BENCHMARK_CAPTURE(Compare, name, kind, sending, __VA_ARGS__)                                   \
        ->Iterations(1)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)

ZV_TRANSFER_BENCH(Xmodem1K_receive_unlimited, kXmodem1K, false, 0u);
ZV_TRANSFER_BENCH(Xmodem1K_send_unlimited, kXmodem1K, true, 0u);
ZV_TRANSFER_BENCH(Ymodem_receive_unlimited, kYmodem, false, 0u);
ZV_TRANSFER_BENCH(Ymodem_send_unlimited, kYmodem, true, 0u);
ZV_TRANSFER_BENCH(Xmodem1K_receive_115200, kXmodem1K, false, kPaced);
ZV_TRANSFER_BENCH(Xmodem1K_send_115200, kXmodem1K, true, kPaced);
ZV_TRANSFER_BENCH(Ymodem_receive_115200, kYmodem, false, kPaced);
ZV_TRANSFER_BENCH(Ymodem_send_115200, kYmodem, true, kPaced);
ZV_TRANSFER_BENCH(Zmodem_receive_unlimited, kZmodem, false, 0u);
ZV_TRANSFER_BENCH(Zmodem_send_unlimited, kZmodem, true, 0u);
ZV_TRANSFER_BENCH(Zmodem_receive_115200, kZmodem, false, kPaced);
ZV_TRANSFER_BENCH(Zmodem_send_115200, kZmodem, true, kPaced);
ZV_TRANSFER_BENCH(Zmodem_receive_unasked_unlimited, kZmodem, false, 0u, true);
ZV_TRANSFER_BENCH(Zmodem_receive_unasked_115200, kZmodem, false, kPaced, true);
ZV_TRANSFER_BENCH(Kermit_receive_unlimited, kKermit, false, 0u);
ZV_TRANSFER_BENCH(Kermit_send_unlimited, kKermit, true, 0u);
ZV_TRANSFER_BENCH(Kermit_receive_115200, kKermit, false, kPaced);
ZV_TRANSFER_BENCH(Kermit_send_115200, kKermit, true, kPaced);
