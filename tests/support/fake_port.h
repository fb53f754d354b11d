// An in-memory port for engine tests: the far end is the test. Bytes the peer sends are
// scripted (at once, or as replies to what the port sends); bytes the port sends are
// collected. Queue sizes, a held transmit line, modem lines, queue status bits and the
// driver's error word are set by hand, and the calls that change the line are counted.
//
// It behaves as a driver port (port type 0): the receive queue takes the peer's bytes
// as room allows, the transmit queue drains to the peer unless the line is held, and the
// modem status keeps its change bits until ClearDeltas.
#pragma once
#include "ports/abstract_port.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TFakePort : public TAbstractPort {
public:
    explicit TFakePort(uint16_t inQueueSize = 8192, uint16_t outQueueSize = 8192,
                       uint16_t baud = CBR_9600, uint8_t parity = NOPARITY, uint8_t dataBits = 8,
                       uint8_t stopBits = ONESTOPBIT)
        : TAbstractPort(baud, parity, dataBits, stopBits) {
        inQueueSize_ = inQueueSize;
        outQueueSize_ = outQueueSize;
        portType_ = kPortWindows;
    }

    // --- The peer -------------------------------------------------------------------
    // Bytes the peer sends; they enter the receive queue as it has room.
    void PeerSends(std::string_view bytes) {
        farEnd_.insert(farEnd_.end(), bytes.begin(), bytes.end());
        Move();
    }
    // Whenever the bytes sent come to contain trigger, the peer sends answer.
    void ReplyTo(std::string trigger, std::string answer) {
        replies_.push_back({std::move(trigger), std::move(answer), sent_.size()});
    }
    // Everything that reached the peer, and the same emptied.
    const std::string& Sent() const { return sent_; }
    std::string TakeSent() {
        std::string s = std::move(sent_);
        sent_.clear();
        for (TReply& r : replies_)
            r.from = 0;
        return s;
    }
    // Bytes the peer sent that wait for room in the receive queue.
    size_t PeerPending() const { return farEnd_.size(); }

    // --- The line ---------------------------------------------------------------------
    // A held line keeps written bytes in the transmit queue.
    void HoldOutput(bool held) {
        held_ = held;
        Move();
    }
    // Sets the four state bits (MS_CTS, MS_DSR, MS_RI, MS_DCD); changes set the change bits.
    void SetModemLines(uint8_t lines) {
        uint8_t deltas = ModemChangeBits(modem_ & 0xF0, lines & 0xF0);
        modem_ = uint8_t((lines & 0xF0) | (modem_ & 0x0F) | deltas);
    }
    // CSTF_ bits reported in the queue status.
    void SetStatusBits(uint8_t bits) { statusBits_ = bits; }
    // The error word the next status call reports (and clears); reads and writes return
    // their counts negated while it is set.
    void SetErrorWord(uint16_t error) { error_ = error; }
    // What Open returns (1 by default).
    void SetOpenResult(int result) { openResult_ = result; }

    // --- Records --------------------------------------------------------------------
    int opens = 0;
    int stateSets = 0;        // SetCommState calls
    std::vector<int> escapes; // EscapeCommFunction codes in order
    int flushes[2] = {0, 0};  // FlushComm of the transmit and the receive queue
    int breaksSet = 0;
    int breaksCleared = 0;
    int polls = 0;
    int statusCalls = 0; // GetCommError calls
    DCB driverState{};   // the DCB last applied

    // --- The port's operations ------------------------------------------------------
    int Open() override {
        ++opens;
        return openResult_;
    }
    uint8_t ModemStatus(uint8_t keepMask) override {
        uint8_t status = modem_;
        modem_ &= keepMask;
        return status;
    }
    int EnableHardwareFlow(uint16_t xoffLevel, uint16_t xonLimit, uint8_t flags) override {
        dcb_.fRtsflow = (flags & kFlowRtsInput) ? 1 : 0;
        dcb_.fDtrflow = (flags & kFlowDtrInput) ? 1 : 0;
        dcb_.fOutxCtsFlow = (flags & kFlowCtsOutput) ? 1 : 0;
        dcb_.fOutxDsrFlow = (flags & kFlowDsrOutput) ? 1 : 0;
        dcb_.XoffLim = uint16_t(inQueueSize_ - std::min(xoffLevel, inQueueSize_));
        dcb_.XonLim = xonLimit;
        return ApplyLineSettings();
    }
    int DisableHardwareFlow() override {
        dcb_.fRtsflow = dcb_.fDtrflow = dcb_.fOutxCtsFlow = dcb_.fOutxDsrFlow = 0;
        return ApplyLineSettings();
    }
    int EnableXonXoff(uint16_t xoffLevel, uint16_t xonLimit) override {
        xonXoffOn_ = 1;
        dcb_.fOutX = dcb_.fInX = 1;
        dcb_.XoffLim = uint16_t(inQueueSize_ - std::min(xoffLevel, inQueueSize_));
        dcb_.XonLim = xonLimit;
        return ApplyLineSettings();
    }
    int DisableXonXoff() override {
        xonXoffOn_ = 0;
        dcb_.fOutX = dcb_.fInX = 0;
        return ApplyLineSettings();
    }
    int ClearCommBreak() override {
        ++breaksCleared;
        return 0;
    }
    int CloseComm() override { return 0; }
    int EscapeCommFunction(int16_t function) override {
        escapes.push_back(function);
        return 0;
    }
    int FlushComm(int16_t queue) override {
        if (queue == COMM_TRANSMIT_QUEUE)
            tx_.clear();
        else if (queue == COMM_RECEIVE_QUEUE)
            rx_.clear();
        else
            return IE_DEFAULT;
        ++flushes[queue];
        Move();
        return 0;
    }
    uint16_t GetCommError(COMSTAT* status) override {
        ++statusCalls;
        Move();
        if (status) {
            status->status = statusBits_;
            status->cbInQue = uint16_t(rx_.size());
            status->cbOutQue = uint16_t(tx_.size());
        }
        return std::exchange(error_, 0);
    }
    uint16_t GetCommEventMask(uint16_t) override { return 0; }
    int GetCommState(DCB* dcb) override {
        if (dcb)
            *dcb = driverState;
        return 0;
    }
    int ReadComm(void* buffer, int count) override {
        Move();
        size_t n = std::min(rx_.size(), size_t(std::max(count, 0)));
        std::copy_n(rx_.begin(), n, static_cast<uint8_t*>(buffer));
        rx_.erase(rx_.begin(), rx_.begin() + long(n));
        Move();
        return error_ ? -int(n) : int(n);
    }
    int SetCommBreak() override {
        ++breaksSet;
        return 0;
    }
    uint16_t* SetCommEventMask(uint16_t) override { return nullptr; }
    int SetCommState(const DCB* dcb) override {
        ++stateSets;
        driverState = *dcb;
        return 0;
    }
    int WriteComm(const void* buffer, int count) override {
        size_t room = outQueueSize_ - std::min<size_t>(tx_.size(), outQueueSize_);
        size_t n = std::min(room, size_t(std::max(count, 0)));
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        tx_.insert(tx_.end(), p, p + n);
        Move();
        return error_ ? -int(n) : int(n);
    }
    void Poll() override {
        ++polls;
        Move();
    }

private:
    struct TReply {
        std::string trigger;
        std::string answer;
        size_t from; // where in the sent bytes to look for the next occurrence
    };

    // Peer bytes into the receive queue, transmit queue out to the peer.
    void Move() {
        Fill();
        if (held_ || tx_.empty())
            return;
        sent_.append(tx_.begin(), tx_.end());
        tx_.clear();
        for (TReply& r : replies_) {
            size_t at;
            while ((at = sent_.find(r.trigger, r.from)) != std::string::npos) {
                r.from = at + r.trigger.size();
                farEnd_.insert(farEnd_.end(), r.answer.begin(), r.answer.end());
            }
        }
        Fill();
    }
    void Fill() {
        while (!farEnd_.empty() && rx_.size() < inQueueSize_) {
            rx_.push_back(farEnd_.front());
            farEnd_.pop_front();
        }
    }

    std::deque<uint8_t> farEnd_;
    std::deque<uint8_t> rx_;
    std::deque<uint8_t> tx_;
    std::string sent_;
    std::vector<TReply> replies_;
    bool held_ = false;
    uint8_t modem_ = 0;
    uint8_t statusBits_ = 0;
    uint16_t error_ = 0;
    int openResult_ = 1;
};
