// A B+ host for the tests: the other end of a transfer as an information service runs it.
// It is written from the protocol's description alone and shares nothing with the engine
// (its own framing, quoting, bitwise CRC and checksum). It is polled: bytes from the line
// go in through Receive, bytes for the line come out of TakeOutput, and Poll(ms) lets its
// time-outs run on the clock the caller gives.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct TBPlusHostScript {
    enum Action { kDownload, kUpload, kPicture, kBadFunction, kBadFileType, kUnknownType };
    Action action = kDownload;
    // Sends ENQ and waits for the terminal's answer before its first packet.
    bool sendEnquiry = true;
    // Its transport parameters; empty: no "+" at all (the T packet comes first).
    std::string plus = std::string("\x01\x01\x08\x01\x00\x00", 6) +
                       std::string("\x14\x00\xD4\x00\x00\x00\x00\x00", 8) +
                       std::string("\x00\x00\x00", 3);
    // The name in the T packet and the file's bytes (downloads and pictures).
    std::string name = "FILE.BIN";
    char fileType = 'B';
    std::string data;
    // Sends "TI" with the size before the data.
    bool sendInfo = false;
    // A resume request ("Tr") is refused with "Tf" even when the check matches.
    bool refuseResume = false;
    // Packets (1-based data packet numbers) sent twice in a row.
    std::set<int> duplicate;
    // ACKs of our packets to act as lost (the nth packet the host sends): the host waits,
    // then asks with ENQ.
    std::set<int> loseAckOf;
    // Data packets of an upload answered with NAK once (1-based).
    std::set<int> nakPacket;
    // After this many data packets the host sends a failure packet instead (0: never).
    int failAfter = 0;
    // Time-out for an ACK, in ms.
    int ackTimeoutMs = 400;
};

class TBPlusHost {
public:
    explicit TBPlusHost(TBPlusHostScript script);

    void Receive(const uint8_t* bytes, size_t count);
    void Poll(uint64_t nowMs);
    std::string TakeOutput();

    bool Done() const { return done_; }
    // What the host learnt.
    const std::string& Uploaded() const { return uploaded_; }
    const std::string& FailureFromTerminal() const { return failure_; }
    bool GotTerminalPlus() const { return gotPlus_; }
    const std::string& TerminalPlus() const { return terminalPlus_; }
    bool GotResumeRequest() const { return gotResume_; }
    int64_t ResumeLength() const { return resumeLength_; }
    bool ResumeCheckMatched() const { return resumeMatched_; }
    int Naks() const { return naksSeen_; }
    int Resends() const { return resends_; }
    int Enquiries() const { return enquiriesSent_; }
    bool SawCarriageReturn() const { return sawCr_; }
    bool UsedCrc() const { return crc_; }
    int WindowUsed() const { return maxOutstanding_; }

    // The check value both sides agree on for a resume: CRC-16 (0x1021, 0xFFFF start).
    static uint16_t Crc(const std::string& bytes, uint16_t start = 0xFFFF);

private:
    struct TOut {
        int seq;
        char type;
        std::string data;
    };
    void Begin();
    void SendPacket(char type, const std::string& data);
    void Transmit(const TOut& p);
    void SendAckOf(int seq);
    void Quoted(uint8_t b);
    void OnByte(uint8_t b);
    void OnPacket(int seq, const std::string& body);
    void OnAck(int digit);
    void ResendAll();
    void Advance();
    void NextDataPacket();
    bool Quotes(uint8_t b) const;

    TBPlusHostScript s_;
    std::string out_;
    uint64_t now_ = 0;
    uint64_t ackDeadline_ = 0;
    bool started_ = false;
    bool done_ = false;
    int seq_ = 0; // last sequence used or received, shared by both sides
    int lastGood_ = 0;
    std::deque<TOut> outstanding_;
    int window_ = 1;
    bool crc_ = false;
    bool ourCrc_ = false;
    uint8_t quoteSet_[8] = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
    enum Phase {
        kWaitAnswer,
        kWaitPlusAck,
        kSending,
        kWaitResume,
        kReceiving,
        kClosing,
        kEnded
    } phase_ = kWaitAnswer;
    size_t offset_ = 0;
    int packetsSent_ = 0;
    int dataPackets_ = 0;
    int receivedPackets_ = 0;
    bool tcSent_ = false;
    bool infoSent_ = false;
    // Reader.
    int rstate_ = 0;
    int skip_ = 0;
    bool dle_ = false;
    int rseq_ = 0;
    std::string body_;
    std::string answer_;
    // Results.
    std::string uploaded_;
    std::string failure_;
    bool gotPlus_ = false;
    std::string terminalPlus_;
    bool gotResume_ = false;
    int64_t resumeLength_ = -1;
    bool resumeMatched_ = false;
    int naksSeen_ = 0;
    int resends_ = 0;
    int enquiriesSent_ = 0;
    bool sawCr_ = false;
    int maxOutstanding_ = 0;
};

// The host's end of a pty line: what the terminal sent is read from in, what the host
// says is written to out (both made non-blocking); a write the line cannot take yet waits.
class TBPlusHostLine {
public:
    TBPlusHostLine(int in, int out);
    void Pump(TBPlusHost& host, uint64_t nowMs);

private:
    int in_, out_;
    std::string pending_;
};
