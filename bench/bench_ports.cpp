// The port API over a pty: bytes per second through PutByte, WriteBlock, GetByte and
// ReadBlock, against write and read straight on the same pty in the same run, so the
// per-call cost of the port API and the driver shows against the system calls alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "ports/window_port.h"
#include "tests/platform/comm/pty_pair.h"

namespace {

// The static is made on the first call and lives until the process ends, so the port and direct
// benchmarks in a run use the same pty.
TPtyPair& Pty() {
    static TPtyPair pty;
    return pty;
}

// COM1 is the pty's near end for the port benchmarks.
std::unique_ptr<TWindowPort> OpenPort() {
    // Runs once, on the first call. The process id in the name keeps two runs at the same time
    // from sharing a profile.
    static const std::string ini = [] {
        const std::string path = "/tmp/bench_ports_" + std::to_string(getpid()) + ".ini";
        WritePrivateProfileString("Ports", "COM1", Pty().DevicePath().c_str(), path.c_str());
        return path;
    }();
    SetCommProfilePath(ini);
    auto port = std::make_unique<TWindowPort>(0, CBR_115200, NOPARITY, 8, ONESTOPBIT, 8192, 8192);
    // A failed open gives null, so each caller tests the pointer and skips its benchmark before
    // touching the port.
    if (!port->Open())
        return nullptr;
    port->SetLineParams(CBR_115200, NOPARITY, 8, ONESTOPBIT);
    // With both kinds of flow control off, output does not wait for an XON or for a modem line.
    port->DisableXonXoff();
    port->DisableHardwareFlow();
    return port;
}

// Returns -1 when the device cannot be opened; otherwise the caller owns the descriptor and closes
// it. O_NONBLOCK makes a write to a full pty or a read from an empty one return -1 at once instead
// of hanging the loop, and O_NOCTTY keeps the pty from becoming the controlling terminal.
int OpenDirect() {
    const int fd = ::open(Pty().DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        // Raw mode turns off echo, line editing and output translation. Without it a read would
        // wait for a line end, which the 'z' blocks never contain.
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Empties what has arrived at the far end, making room for further writes. The loops call it
// inside the timed region, so its cost is part of the results.
void Drain() {
    Pty().ReceiveNow();
}

void BM_PortPutByte(benchmark::State& state) {
    auto port = OpenPort();
    if (!port) {
        state.SkipWithError("cannot open the pty as COM1");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        // A refused byte costs an iteration but is not counted; the drain lets a later one
        // succeed.
        if (!port->PutByte('x')) {
            Drain();
            continue;
        }
        ++bytes;
        // True at 512, 1024, 1536 and so on, which spreads the cost of one drain over 512 bytes.
        if ((bytes & 511) == 0)
            Drain();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PortPutByte);

void BM_DirectWriteByte(benchmark::State& state) {
    const int fd = OpenDirect();
    if (fd < 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    int64_t bytes = 0;
    const char c = 'x';
    for (auto _ : state) {
        if (::write(fd, &c, 1) != 1) {
            Drain();
            continue;
        }
        ++bytes;
        if ((bytes & 511) == 0)
            Drain();
    }
    ::close(fd);
    // Counts the bytes accepted, not the iterations, since a refused write also uses up an
    // iteration.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DirectWriteByte);

void BM_PortWriteBlock(benchmark::State& state) {
    auto port = OpenPort();
    if (!port) {
        state.SkipWithError("cannot open the pty as COM1");
        return;
    }
    const std::string block(size_t(state.range(0)), 'y');
    int64_t bytes = 0;
    for (auto _ : state) {
        // The largest argument, 4096, fits int16_t; a size above 32767 would not.
        const int n = port->WriteBlock(block.data(), int16_t(block.size()));
        bytes += n;
        Drain();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PortWriteBlock)->Arg(64)->Arg(1024)->Arg(4096);

void BM_DirectWriteBlock(benchmark::State& state) {
    const int fd = OpenDirect();
    if (fd < 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    const std::string block(size_t(state.range(0)), 'y');
    int64_t bytes = 0;
    for (auto _ : state) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        // A failed write returns -1, which must not be taken off the total.
        bytes += n > 0 ? n : 0;
        Drain();
    }
    ::close(fd);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DirectWriteBlock)->Arg(64)->Arg(1024)->Arg(4096);

// Reads: the far end keeps the near end's input full; bytes read per second.
void BM_PortGetByte(benchmark::State& state) {
    auto port = OpenPort();
    if (!port) {
        state.SkipWithError("cannot open the pty as COM1");
        return;
    }
    const std::string chunk(1024, 'z');
    int64_t bytes = 0;
    uint8_t b;
    for (auto _ : state) {
        // An empty input costs one iteration that sends 1024 bytes and counts none, so the refill
        // is shared among the reads that follow.
        if (port->GetByte(&b))
            ++bytes;
        else
            Pty().Send(chunk);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PortGetByte);

void BM_PortReadBlock(benchmark::State& state) {
    auto port = OpenPort();
    if (!port) {
        state.SkipWithError("cannot open the pty as COM1");
        return;
    }
    const std::string chunk(size_t(state.range(0)), 'z');
    std::string buf(chunk.size(), '\0');
    int64_t bytes = 0;
    for (auto _ : state) {
        Pty().Send(chunk);
        // Adds what the call reports, which may be less than the chunk just sent.
        bytes += port->ReadBlock(buf.data(), int16_t(buf.size()));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PortReadBlock)->Arg(64)->Arg(1024);

// Each iteration sends before it reads, even with the argument 1, whereas BM_PortGetByte sends
// only when its input is empty.
void BM_DirectRead(benchmark::State& state) {
    const int fd = OpenDirect();
    if (fd < 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    const std::string chunk(size_t(state.range(0)), 'z');
    std::string buf(chunk.size(), '\0');
    int64_t bytes = 0;
    for (auto _ : state) {
        Pty().Send(chunk);
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        bytes += n > 0 ? n : 0;
    }
    ::close(fd);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DirectRead)->Arg(1)->Arg(64)->Arg(1024);

} // namespace
