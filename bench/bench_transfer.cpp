// Throughput of our Xmodem-1K and Ymodem receivers against the standard Unix programs,
// compared with those programs talking to each other over the same kind of relayed pty
// line, unlimited and limited to 115200 bit/s. The counter "ratio" is ours / theirs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <random>
#include <termios.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"

namespace fs = std::filesystem;

namespace {

struct TKind {
    const char* sender;
    const char* receiver;
    bool batch;
};
const TKind kXmodem1K = {"sx", "rx", false};
const TKind kYmodem = {"sb", "rb", true};

std::string Data(size_t n) {
    std::mt19937 gen(5);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen());
    return s;
}

// Seconds for the peer's sender to reach the peer's receiver through a relay.
double PeerToPeer(const TKind& k, size_t size, uint32_t bytesPerSecond) {
    TScratchDir dir;
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    WriteFile(dir.File("a/f.bin"), Data(size));
    int ma, sa, mb, sb;
    openpty(&ma, &sa, nullptr, nullptr, nullptr);
    openpty(&mb, &sb, nullptr, nullptr, nullptr);
    for (int fd : {ma, sa, mb, sb}) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    fcntl(ma, F_SETFL, O_NONBLOCK);
    fcntl(mb, F_SETFL, O_NONBLOCK);
    uint64_t start = MonotonicMs();
    std::vector<std::string> send = {k.sender, "-q", "-k", "f.bin"};
    std::vector<std::string> recv = {k.receiver, "-q"};
    if (!k.batch) {
        recv.push_back("-c");
        recv.push_back("f.bin");
    }
    TPeerProcess tx(send, sa, dir.File("a"), dir.File("a.log"));
    TPeerProcess rx(recv, sb, dir.File("b"), dir.File("b.log"));
    std::string ab, ba;
    double budgetAb = 0, budgetBa = 0;
    uint64_t last = MonotonicMs();
    auto move = [&](int from, int to, std::string& pending, double& budget) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(from, buf, sizeof buf)) > 0)
            pending.append(buf, size_t(n));
        size_t allow = bytesPerSecond ? std::min(pending.size(), size_t(budget)) : pending.size();
        if (allow) {
            ssize_t w = ::write(to, pending.data(), allow);
            if (w > 0) {
                pending.erase(0, size_t(w));
                budget -= double(w);
            }
        }
    };
    while (rx.Running() && MonotonicMs() - start < 300000) {
        uint64_t now = MonotonicMs();
        if (bytesPerSecond) {
            double add = double(now - last) * bytesPerSecond / 1000.0;
            double cap = bytesPerSecond / 50.0 + 64;
            budgetAb = std::min(budgetAb + add, cap);
            budgetBa = std::min(budgetBa + add, cap);
        }
        last = now;
        move(ma, mb, ab, budgetAb);
        move(mb, ma, ba, budgetBa);
        pollfd p[2] = {{ma, POLLIN, 0}, {mb, POLLIN, 0}};
        ::poll(p, 2, ab.empty() && ba.empty() ? 2 : 1);
    }
    double seconds = double(MonotonicMs() - start) / 1000.0;
    tx.Wait(2000);
    for (int fd : {ma, sa, mb, sb})
        ::close(fd);
    return seconds;
}

// Seconds for the peer's sender to reach our receiver.
double PeerToUs(const TKind& k, size_t size, uint32_t bytesPerSecond) {
    TScratchDir dir;
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    WriteFile(dir.File("a/f.bin"), Data(size));
    TLineFaults line;
    line.bytesPerSecond = bytesPerSecond;
    TPtyLink link(dir.Path(), line);
    uint64_t start = MonotonicMs();
    TPeerProcess tx({k.sender, "-q", "-k", "f.bin"}, link.PeerSlave(), dir.File("a"),
                    dir.File("a.log"));
    std::unique_ptr<TXmodem> p;
    if (k.batch) {
        p = std::make_unique<TYmodem>(&link.Port(), true, false, 0);
        p->SetDownloadDirectory(dir.File("b"));
    } else {
        p = std::make_unique<TXmodem>(&link.Port(), true, false, 0);
        p->SetFileName(dir.File("b/f.bin"));
    }
    p->SetReceiveMode(2);
    p->StartProtocol(kDirectionReceive);
    RunTransfer(*p, link, 300);
    return double(MonotonicMs() - start) / 1000.0;
}

void Compare(benchmark::State& state, const TKind& k, size_t size, uint32_t bytesPerSecond) {
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        theirs = PeerToPeer(k, size, bytesPerSecond);
        ours = PeerToUs(k, size, bytesPerSecond);
        state.SetIterationTime(ours);
    }
    state.counters["ours_Bps"] = double(size) / ours;
    state.counters["peer_Bps"] = double(size) / theirs;
    state.counters["ratio"] = theirs / ours;
}

} // namespace

BENCHMARK_CAPTURE(Compare, Xmodem1K_unlimited, kXmodem1K, 4u << 20, 0u)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, Ymodem_unlimited, kYmodem, 4u << 20, 0u)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, Xmodem1K_115200, kXmodem1K, 96u << 10, 11520u)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, Ymodem_115200, kYmodem, 96u << 10, 11520u)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
