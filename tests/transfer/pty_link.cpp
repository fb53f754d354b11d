/*
 * Connects our serial port to a real peer program through pseudo-terminals and copies the bytes
 * between them. In each direction they go from a master through that direction's line filter into
 * a pending string, and on to the other side's master as the rate budget allows. No thread does
 * this: bytes move only while Relay runs, so RunTransfer alternates relaying, polling the port and
 * stepping the protocol. The link has to exist before the peer process, which takes its slave
 * descriptors. Recorded events gather in one global list, which TPeerFolders empties.
 */
#include "tests/transfer/pty_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "app/transfer_status.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/profile.h"
#include "transfer/abstract_protocol.h"

uint64_t MonotonicMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

TPeerFolders::TPeerFolders() {
    gEvents.clear();
    SetStatusCode(0);
    std::filesystem::create_directories(Peer());
    std::filesystem::create_directories(Ours());
}

void Record(TAbstractProtocol& p, int16_t event) {
    gEvents.push_back({event, p.FileName()});
}

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen() & 0xFF);
    return s;
}

// Without raw mode the terminal layer could alter binary data: a CR (0x0D) read as LF, 0x03 turned
// into an interrupt signal, input echoed back to its sender.
void MakeRaw(int fd) {
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
}

namespace {

// Move reads until nothing is left; on a blocking master that last read would hang the relay.
void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The faults of the way to the peer: those of the line, without the ones only we suffer.
TLineFaults ToPeer(TLineFaults faults) {
    faults.dropToUs.clear();
    return faults;
}

} // namespace

TPtyLink::TPtyLink(const std::string& folder, TLineFaults faults)
    : faults_(faults), toPeerFilter_(ToPeer(faults), 0), toUsFilter_(faults, 1) {
    char name[256] = {};
    if (openpty(&peerMaster_, &peerSlave_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    MakeRaw(peerSlave_);
    if (openpty(&peerOutMaster_, &peerOutSlave_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    MakeRaw(peerOutSlave_);
    int ourSlave = -1;
    if (openpty(&ourMaster_, &ourSlave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ourPath_ = name;
    MakeRaw(ourSlave);
    ::close(ourSlave);
    NonBlocking(peerMaster_);
    NonBlocking(peerOutMaster_);
    NonBlocking(ourMaster_);
    MakeRaw(peerMaster_);
    MakeRaw(peerOutMaster_);
    MakeRaw(ourMaster_);
    // The profile entry and its path have to be in place before Open, which finds the pty behind
    // COM1 through them.
    std::string ini = folder + "/zvwin.ini";
    WritePrivateProfileString("Ports", "COM1", ourPath_.c_str(), ini.c_str());
    SetCommProfilePath(ini);
    port_ = std::make_unique<TWindowPort>(0, CBR_115200, NOPARITY, 8, ONESTOPBIT, 16384, 16384);
    if (port_->Open() != 1)
        throw std::runtime_error("the port did not open");
    port_->SetLineParams(CBR_115200, NOPARITY, 8, ONESTOPBIT);
    lastMs_ = startMs_ = MonotonicMs();
}

TPtyLink::~TPtyLink() {
    port_.reset();
    ::close(peerMaster_);
    ::close(peerSlave_);
    ::close(peerOutMaster_);
    ::close(peerOutSlave_);
    ::close(ourMaster_);
}

void TPtyLink::Note(bool toPeer, const char* data, size_t n) {
    // The end of a long transfer is where it goes wrong: keep the latest lines.
    if (trace_.size() > kTraceLimit) {
        // The cut falls on the first line end within the last 128 KiB, so the kept trace begins
        // with a whole line; with no line end there, everything goes.
        size_t cut = trace_.find('\n', trace_.size() - kTraceLimit / 2);
        trace_.erase(0, cut == std::string::npos ? trace_.size() : cut + 1);
    }
    char head[48];
    std::snprintf(head, sizeof head,
                  "%6llu %s %5zu:", static_cast<unsigned long long>(MonotonicMs() - startMs_),
                  toPeer ? "us->peer" : "peer->us", n);
    trace_ += head;
    for (size_t i = 0; i < std::min<size_t>(n, 8); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", unsigned(uint8_t(data[i])));
        trace_ += hex;
    }
    trace_ += n > 8 ? " ...\n" : "\n";
}

TLineFilter::TLineFilter(const TLineFaults& faults, uint32_t salt)
    : faults_(faults), rng_((faults.seed + salt) * 6364136223846793005ULL + 1442695040888963407ULL),
      packets_(faults.packetDropPpm != 0 || faults.packetReorderPpm != 0) {}

// One step of a 64-bit linear congruential generator, whose low bits repeat in short cycles; the
// shift drops them. The result is 0 to 999999, so a rate of 1000 hits about once in 1000 rolls and
// 1000000 hits every time.
uint32_t TLineFilter::Roll() {
    rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t((rng_ >> 33) % 1000000);
}

// Decides the fate of the collected packet: lost, held, or sent on with a held one behind it. With
// A held, the arrival of B appends B and then A.
void TLineFilter::EndPacket(std::string& out) {
    std::string packet = std::move(packet_);
    packet_.clear();
    if (faults_.packetDropPpm && Roll() < faults_.packetDropPpm) {
        ++damaged_;
        return;
    }
    // While held_ is full the next packet is not held too, as that would overwrite the first.
    if (held_.empty() && faults_.packetReorderPpm && Roll() < faults_.packetReorderPpm) {
        held_ = std::move(packet);
        ++damaged_;
        return;
    }
    out += packet;
    out += held_;
    held_.clear();
}

void TLineFilter::Pass(const char* data, size_t n, std::string& out) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = uint8_t(data[i]);
        if (faults_.sevenBit)
            b &= 0x7F;
        if (faults_.dropToUs.find(char(b)) != std::string::npos) {
            ++damaged_;
            continue;
        }
        if (faults_.dropPpm && Roll() < faults_.dropPpm) {
            ++damaged_;
            continue;
        }
        if (faults_.corruptPpm && Roll() < faults_.corruptPpm) {
            b = uint8_t(b ^ (1u << (Roll() % 8)));
            ++damaged_;
        }
        int copies = 1;
        if (faults_.duplicatePpm && Roll() < faults_.duplicatePpm) {
            copies = 2;
            ++damaged_;
        }
        for (int c = 0; c < copies; ++c) {
            // Packets are cut from the bytes as already damaged: with no packet open, a lost mark
            // lets the bytes after it travel loose, and a doubled mark ends a one-byte packet and
            // starts the next.
            if (!packets_) {
                out += char(b);
            } else if (b == faults_.packetMark) {
                if (!packet_.empty())
                    EndPacket(out); // a packet cut short travels as it is
                packet_ += char(b);
            } else if (!packet_.empty()) {
                packet_ += char(b);
                if (b == faults_.packetEnd)
                    EndPacket(out);
            } else {
                out += char(b);
            }
        }
    }
}

void TLineFilter::Flush(std::string& out) {
    out += packet_;
    packet_.clear();
    out += held_;
    held_.clear();
}

// The damage is done as bytes are read, before the rate limit, so pending holds bytes that only
// wait to be written.
bool TPtyLink::Move(int from, int to, std::string& pending, double& budget, bool toPeer) {
    bool moved = false;
    char buf[4096];
    TLineFilter& filter = toPeer ? toPeerFilter_ : toUsFilter_;
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            break;
        moved = true;
        filter.Pass(buf, size_t(n), pending);
    }
    return Send(to, pending, budget, toPeer) || moved;
}

// Writes as much as the budget covers in whole bytes: with a rate set, 0.9 sends nothing, while
// 2.7 sends two and leaves 0.7. What the pty does not take stays in pending for a later call.
bool TPtyLink::Send(int to, std::string& pending, double& budget, bool toPeer) {
    bool moved = false;
    size_t allow = pending.size();
    if (faults_.bytesPerSecond)
        allow = std::min(allow, size_t(budget));
    if (allow > 0) {
        ssize_t w = ::write(to, pending.data(), allow);
        if (w > 0) {
            Note(toPeer, pending.data(), size_t(w));
            pending.erase(0, size_t(w));
            if (faults_.bytesPerSecond)
                budget -= double(w);
            moved = true;
        }
    }
    return moved;
}

bool TPtyLink::Relay() {
    uint64_t now = MonotonicMs();
    if (faults_.bytesPerSecond) {
        // At 9600 bytes a second, 10 ms earn 96 bytes and the cap is 192 + 64 = 256, so a long
        // pause does not release a burst.
        double add = double(now - lastMs_) * faults_.bytesPerSecond / 1000.0;
        double cap = faults_.bytesPerSecond / 50.0 + 64; // at most 20 ms of line at once
        budgetToPeer_ = std::min(budgetToPeer_ + add, cap);
        budgetToUs_ = std::min(budgetToUs_ + add, cap);
    }
    lastMs_ = now;
    bool a = Move(ourMaster_, peerMaster_, toPeer_, budgetToPeer_, true);
    // Both of the peer's masters feed toUs_ and share its budget. The second Move is called before
    // its result is joined with b, so it is never skipped.
    bool b = Move(peerOutMaster_, ourMaster_, toUs_, budgetToUs_, false);
    // A peer started with the one slave as stdin and stdout answers here.
    b = Move(peerMaster_, ourMaster_, toUs_, budgetToUs_, false) || b;
    // A packet held back leaves once the line has been quiet for a while.
    if (a || b) {
        quietSinceMs_ = now;
    } else if (now - quietSinceMs_ > 30 && (toPeerFilter_.Holding() || toUsFilter_.Holding())) {
        // Without this the last packet of an exchange could stay held for good while both ends
        // wait for each other.
        toPeerFilter_.Flush(toPeer_);
        toUsFilter_.Flush(toUs_);
        Send(peerMaster_, toPeer_, budgetToPeer_, true);
        Send(ourMaster_, toUs_, budgetToUs_, false);
    }
    return a || b;
}

void TPtyLink::Wait(int ms) {
    pollfd p[3] = {{peerOutMaster_, POLLIN, 0}, {peerMaster_, POLLIN, 0}, {ourMaster_, POLLIN, 0}};
    // Pending bytes may be waiting for budget, which poll does not see; the short sleep lets the
    // next Relay send them on time.
    if (!toPeer_.empty() || !toUs_.empty())
        ms = std::min(ms, 1);
    ::poll(p, 3, ms);
}

TPeerProcess::TPeerProcess(const std::vector<std::string>& argv, int slave,
                           const std::string& folder, const std::string& logFile, int output,
                           bool controllingTerminal) {
    pid_ = fork();
    if (pid_ == 0) {
        // TIOCSCTTY needs a session leader that has no terminal yet, which setsid makes of the
        // child.
        setsid();
        dup2(slave, 0);
        if (controllingTerminal)
            ioctl(0, TIOCSCTTY, 0);
        dup2(output >= 0 ? output : slave, 1);
        int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            dup2(log, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

// Also reaps the child: the first call after the exit stores its status, and done_ keeps later
// calls from waiting on a pid that is gone. A peer killed by signal 9 gives 128 + 9 = 137.
bool TPeerProcess::Running() {
    if (done_ || pid_ <= 0)
        return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        done_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    return true;
}

int TPeerProcess::Wait(int ms) {
    uint64_t end = MonotonicMs() + uint64_t(ms);
    while (Running() && MonotonicMs() < end)
        ::usleep(2000);
    if (Running()) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
        done_ = true;
        return -1;
    }
    return status_;
}

TPeerProcess::~TPeerProcess() {
    if (Running()) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
}

uint16_t RunTransfer(TAbstractProtocol& protocol, TPtyLink& link, int seconds) {
    uint64_t end = MonotonicMs() + uint64_t(seconds) * 1000;
    while (MonotonicMs() < end) {
        link.Relay();
        link.Port().Poll();
        if (protocol.RunProtocolStep()) {
            // The status is taken before the closing loop, which goes on relaying for about 100 ms
            // at most in waits (20 rounds of up to 5 ms).
            uint16_t status = StatusCode();
            // Let the last answers reach the peer.
            for (int i = 0; i < 20; ++i) {
                link.Port().Poll();
                link.Relay();
                link.Wait(5);
            }
            return status;
        }
        link.Relay();
        link.Wait(2);
    }
    return 0xFFFF;
}
