// Interop fixtures: a peer program (lrzsz, the Kermits) on one pty, our port on another,
// and a relay between the two that can damage bytes and packets and limit the rate like a
// real line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ports/window_port.h"
#include "tests/support/scratch_dir.h"

class TAbstractProtocol;

// The line between the two ends. Damage rates are per byte, out of 1,000,000.
struct TLineFaults {
    uint32_t corruptPpm = 0;
    uint32_t dropPpm = 0;
    uint32_t duplicatePpm = 0;
    uint32_t seed = 1;
    // Bytes per second in each direction; 0 unlimited.
    uint32_t bytesPerSecond = 0;
    // A 7-bit line: bit 7 of every byte is lost (a parity line seen without parity).
    bool sevenBit = false;
    // Whole packets (from packetMark to packetEnd) lost, or held back and delivered after
    // the next packet; per packet, out of 1,000,000.
    uint32_t packetDropPpm = 0;
    uint32_t packetReorderPpm = 0;
    uint8_t packetMark = 0x01;
    uint8_t packetEnd = '\r';
    // Bytes of these values are lost on their way to us (never on the way to the peer).
    std::string dropToUs = {};
};

// One direction of the line: damages bytes and packets as the faults say.
class TLineFilter {
public:
    TLineFilter(const TLineFaults& faults, uint32_t salt);
    // Bytes in; what leaves the line is appended to out.
    void Pass(const char* data, size_t n, std::string& out);
    // The line went quiet: a held or unfinished packet leaves.
    void Flush(std::string& out);
    bool Holding() const { return !held_.empty() || !packet_.empty(); }
    uint64_t Damaged() const { return damaged_; }

private:
    uint32_t Roll();
    void EndPacket(std::string& out);

    TLineFaults faults_;
    uint64_t rng_;
    uint64_t damaged_ = 0;
    bool packets_ = false;
    std::string packet_; // the packet being collected
    std::string held_;   // a packet held back
};

class TPtyLink {
public:
    // Makes both ptys; our end is COM1 through an INI file in folder.
    TPtyLink(const std::string& folder, TLineFaults faults = {});
    ~TPtyLink();
    TPtyLink(const TPtyLink&) = delete;
    TPtyLink& operator=(const TPtyLink&) = delete;

    TWindowPort& Port() { return *port_; }
    // The peer's ends: its stdin, and its stdout on a pty of its own. The standard
    // programs flush their terminal (TCIOFLUSH on stdin) right after their last answer;
    // on a pty that flush also throws away what they wrote and the master has not taken
    // in yet, which a real line never does once the bytes were drained. With the output
    // on another pty the flush cannot reach it.
    int PeerSlave() const { return peerSlave_; }
    int PeerOutput() const { return peerOutSlave_; }
    // Moves what is waiting through the relay; true when anything moved.
    bool Relay();
    // Waits at most ms for either master to become readable.
    void Wait(int ms);
    uint64_t Damaged() const { return toPeerFilter_.Damaged() + toUsFilter_.Damaged(); }
    // What crossed the line, as it left the relay: one line per write, with the time in
    // ms since the link was made, the direction and the first bytes in hex.
    const std::string& Trace() const { return trace_; }

private:
    static constexpr size_t kTraceLimit = 256 * 1024;
    void Note(bool toPeer, const char* data, size_t n);
    bool Move(int from, int to, std::string& pending, double& budget, bool toPeer);
    bool Send(int to, std::string& pending, double& budget, bool toPeer);

    int peerMaster_ = -1, peerSlave_ = -1;
    int peerOutMaster_ = -1, peerOutSlave_ = -1;
    int ourMaster_ = -1;
    std::string ourPath_;
    std::unique_ptr<TWindowPort> port_;
    TLineFaults faults_;
    TLineFilter toPeerFilter_, toUsFilter_;
    uint64_t quietSinceMs_ = 0;
    std::string toPeer_, toUs_;
    double budgetToPeer_ = 0, budgetToUs_ = 0;
    uint64_t lastMs_ = 0;
    uint64_t startMs_ = 0;
    std::string trace_;
};

// A peer program with the pty slave as stdin and stdout, killed when the object goes.
class TPeerProcess {
public:
    // output -1: the slave is stdout too. With controllingTerminal the slave is also the
    // program's terminal (/dev/tty), for programs that talk to their terminal.
    TPeerProcess(const std::vector<std::string>& argv, int slave, const std::string& folder,
                 const std::string& logFile, int output = -1, bool controllingTerminal = false);
    // On the link's two peer ends.
    TPeerProcess(const std::vector<std::string>& argv, TPtyLink& link, const std::string& folder,
                 const std::string& logFile, bool controllingTerminal = false)
        : TPeerProcess(argv, link.PeerSlave(), folder, logFile, link.PeerOutput(),
                       controllingTerminal) {}
    ~TPeerProcess();
    // Waits at most ms for the exit; the exit code, or -1 when it did not end (then killed).
    int Wait(int ms);
    bool Running();

private:
    int pid_ = -1;
    int status_ = -1;
    bool done_ = false;
};

// Steps a started transfer while relaying, until it finishes or the time runs out; the
// status word at the end, or 0xFFFF on a time-out.
uint16_t RunTransfer(TAbstractProtocol& protocol, TPtyLink& link, int seconds);

// A terminal that passes every byte as it is.
void MakeRaw(int fd);
// Milliseconds of the host's monotonic clock.
uint64_t MonotonicMs();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
// The events a transfer raised, with the file each was about (Record is the callback).
struct TEventRecord {
    int16_t event;
    std::string file;
};
inline std::vector<TEventRecord> gEvents;
void Record(TAbstractProtocol& p, int16_t event);
// The folders of a test against a peer program: the peer's and ours, made empty, and the
// peer's log; the recorded events and the status word start empty too.
class TPeerFolders {
public:
    TPeerFolders();
    std::string Peer() const { return dir_.File("peer"); }
    std::string Ours() const { return dir_.File("ours"); }
    std::string Log() const { return dir_.File("peer.log"); }

protected:
    TScratchDir dir_;
};
// n bytes of a seeded generator.
std::string RandomBytes(size_t n, uint32_t seed);
