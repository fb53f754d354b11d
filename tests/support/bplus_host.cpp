/*
 * Plays the host end of a B+ transfer in memory, with faults that a script of settings asks for,
 * and connects it to a pair of file descriptors. Received bytes run through a state machine in
 * OnByte, which passes whole packets to OnPacket and acknowledgements to OnAck; these move the
 * phase on and call Advance to queue what comes next. Output gathers in out_ until TakeOutput.
 * Both directions share one sequence number modulo 10, and sent packets stay in outstanding_ until
 * they are answered. Time comes only from Poll, so it must be called regularly for the timeouts to
 * work.
 */
#include "tests/support/bplus_host.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint8_t ETX = 0x03, ENQ = 0x05, DLE = 0x10, NAK = 0x15, CR = 0x0D;

// Rotates the 8-bit sum left by one before each byte and adds any carry back in at the bottom.
// From 0xAE the rotation gives 0x5D; adding 0xFF makes 0x15C, which folds to 0x5D.
uint8_t BSum(const std::string& bytes) {
    unsigned sum = 0;
    for (unsigned char c : bytes) {
        sum = ((sum << 1) | (sum >> 7)) & 0xFF;
        sum += c;
        if (sum > 0xFF)
            sum = (sum + 1) & 0xFF;
    }
    return uint8_t(sum);
}

} // namespace

// Bitwise CRC with polynomial 0x1021, high bit first. With start 0 the single byte 0x01 gives
// 0x1021. Sending the high byte first lets the receiver run it over data plus CRC and expect 0.
uint16_t TBPlusHost::Crc(const std::string& bytes, uint16_t start) {
    uint16_t crc = start;
    for (unsigned char c : bytes) {
        crc = uint16_t(crc ^ (c << 8));
        for (int i = 0; i < 8; ++i)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

TBPlusHost::TBPlusHost(TBPlusHostScript script) : s_(std::move(script)) {
    // Bytes 6 to 13 of our parameters are the quoting bitmap. A shorter string leaves quoteSet_ as
    // it was. The body reads s_ because script has been moved from.
    if (s_.plus.size() >= 14)
        std::copy_n(s_.plus.begin() + 6, 8, quoteSet_);
}

std::string TBPlusHost::TakeOutput() {
    // The swap empties out_, so each byte is handed out once.
    std::string s;
    s.swap(out_);
    return s;
}

bool TBPlusHost::Quotes(uint8_t b) const {
    int index;
    if (b < 0x20)
        index = b;
    else if (b >= 0x80 && b < 0xA0)
        index = 32 + (b - 0x80);
    else
        return false;
    // The terminal's own set (ETX, ENQ, DLE, XON, XOFF, NAK) always; ours on top.
    static const uint8_t terminal[8] = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The map has one bit per control code, highest bit first: 0x85 has index 37, so it is mask
    // 0x04 in byte 4.
    uint8_t mask = uint8_t(0x80 >> (index & 7));
    return (quoteSet_[index >> 3] & mask) || (terminal[index >> 3] & mask);
}

// Quoted bytes move into the printable range: 0x03 goes out as DLE 0x43 and 0x85 as DLE 0x65.
// OnByte undoes this by testing for 0x60 and above.
void TBPlusHost::Quoted(uint8_t b) {
    if (Quotes(b)) {
        out_ += char(DLE);
        out_ += char(b < 0x80 ? b + 0x40 : b - 0x80 + 0x60);
    } else {
        out_ += char(b);
    }
}

void TBPlusHost::Transmit(const TOut& p) {
    // The check covers the unquoted bytes, from the sequence digit through ETX. The loop below
    // skips the first and last of them, because the digit and the closing ETX must go out bare to
    // frame the packet.
    std::string covered;
    covered += char('0' + p.seq);
    covered += p.type;
    covered += p.data;
    covered += char(ETX);
    out_ += char(DLE);
    out_ += 'B';
    out_ += char('0' + p.seq);
    for (size_t i = 1; i + 1 < covered.size(); ++i)
        Quoted(uint8_t(covered[i]));
    out_ += char(ETX);
    if (crc_) {
        uint16_t c = Crc(covered);
        Quoted(uint8_t(c >> 8));
        Quoted(uint8_t(c & 0xFF));
    } else {
        Quoted(BSum(covered));
    }
}

void TBPlusHost::SendPacket(char type, const std::string& data) {
    // Only new packets take a number and count in packetsSent_; repeats go through Transmit alone.
    // The stored copy is what ResendAll sends again.
    seq_ = (seq_ + 1) % 10;
    TOut p{seq_, type, data};
    ++packetsSent_;
    Transmit(p);
    outstanding_.push_back(p);
    maxOutstanding_ = std::max<int>(maxOutstanding_, int(outstanding_.size()));
    ackDeadline_ = now_ + uint64_t(s_.ackTimeoutMs);
}

void TBPlusHost::SendAckOf(int seq) {
    out_ += char(DLE);
    out_ += char('0' + seq);
}

void TBPlusHost::ResendAll() {
    ++resends_;
    // Goes oldest first with the original sequence numbers, so the terminal can take the packets
    // in order.
    for (const TOut& p : outstanding_)
        Transmit(p);
    ackDeadline_ = now_ + uint64_t(s_.ackTimeoutMs);
}

void TBPlusHost::Begin() {
    // After a '+' packet no data may go until the terminal's own '+' arrives, since that settles
    // window, check and block size. An ACK alone does not get past kWaitPlusAck, because Advance
    // returns in that phase.
    if (!s_.plus.empty()) {
        SendPacket('+', s_.plus);
        phase_ = kWaitPlusAck;
        return;
    }
    phase_ = s_.action == TBPlusHostScript::kUpload ? kReceiving : kSending;
    Advance();
}

// Fills the window with what comes next.
void TBPlusHost::Advance() {
    if (phase_ != kSending && phase_ != kReceiving)
        return;
    while (!done_ && int(outstanding_.size()) < window_) {
        // NextDataPacket may have nothing to send; an unchanged queue is how the loop notices and
        // stops.
        size_t before = outstanding_.size();
        NextDataPacket();
        if (outstanding_.size() == before)
            break;
        // Only data goes ahead in the window: anything else waits for its answer.
        if (outstanding_.back().type != 'N')
            break;
    }
}

void TBPlusHost::NextDataPacket() {
    using A = TBPlusHostScript;
    // The block size counts in units of 128 bytes and the smaller side wins: 8 from us and 4 from
    // the terminal give 512. Without a value of ours it is 4.
    int code = s_.plus.size() > 2 && s_.plus[2] ? s_.plus[2] : 4;
    if (terminalPlus_.size() > 2)
        code = std::min<int>(code, uint8_t(terminalPlus_[2]));
    size_t block = size_t(code) * 128;
    // True just for the opening packet; a '+' sent before it already counts as one. kPicture has
    // no opening packet and falls through to the data.
    if (packetsSent_ == (s_.plus.empty() ? 0 : 1)) {
        switch (s_.action) {
        case A::kDownload:
            SendPacket('T', std::string("D") + s_.fileType + s_.name);
            return;
        case A::kUpload:
            SendPacket('T', std::string("U") + s_.fileType + s_.name);
            phase_ = kReceiving;
            return;
        case A::kBadFunction:
            SendPacket('T', std::string("X") + s_.fileType + s_.name);
            return;
        case A::kBadFileType:
            SendPacket('T', std::string("DZ") + s_.name);
            return;
        case A::kUnknownType:
            SendPacket('Q', "??");
            return;
        case A::kPicture:
            break;
        }
    }
    if (phase_ != kSending)
        return;
    if (s_.sendInfo && !infoSent_) {
        infoSent_ = true;
        SendPacket('T', "IB0" + std::to_string(s_.data.size()));
        return;
    }
    // A picture without data still sends one empty 'N' packet, while an empty file goes straight
    // to the closing packet.
    if (offset_ < s_.data.size() || (s_.action == A::kPicture && dataPackets_ == 0)) {
        ++dataPackets_;
        // With failAfter 2, two data packets go out and 'F' takes the place of the third; 0 turns
        // this off.
        if (s_.failAfter && dataPackets_ > s_.failAfter) {
            SendPacket('F', "AHost gave up");
            return;
        }
        size_t n = std::min(block, s_.data.size() - offset_);
        std::string chunk = s_.data.substr(offset_, n);
        offset_ += n;
        SendPacket('N', chunk);
        // The copy has the same sequence number and is not queued again, so one ACK settles both.
        if (s_.duplicate.count(dataPackets_))
            Transmit(outstanding_.back());
        return;
    }
    // Advance can come back here while the "C" is still unanswered in the window; the flag keeps
    // it from going out twice.
    if (!tcSent_) {
        tcSent_ = true;
        SendPacket('T', "C");
    }
}

void TBPlusHost::OnAck(int digit) {
    if (outstanding_.empty())
        return;
    auto it = std::find_if(outstanding_.begin(), outstanding_.end(),
                           [&](const TOut& p) { return p.seq == digit; });
    if (it == outstanding_.end()) {
        // An ACK for the number just before our oldest packet means that none of ours arrived.
        // With 0 and 1 outstanding, digit 9 resends both; other unknown digits are ignored.
        if (digit == (outstanding_.front().seq + 9) % 10)
            ResendAll();
        return;
    }
    // Turns the queue position into a 1-based count of packets sent: with 5 sent and 2
    // outstanding, the older one is number 4. Erasing the entry drops that ACK once; the packet
    // stays queued until Poll's ENQ brings another answer.
    int number = packetsSent_ - int(outstanding_.end() - it) + 1;
    if (s_.loseAckOf.count(number)) {
        s_.loseAckOf.erase(number);
        return;
    }
    bool lastWasEnd = false;
    // An ACK is cumulative: it also settles the packets queued before the one it names.
    while (!outstanding_.empty()) {
        TOut p = outstanding_.front();
        outstanding_.pop_front();
        lastWasEnd = p.type == 'F' || (p.type == 'T' && p.data == "C");
        if (p.seq == digit)
            break;
    }
    ackDeadline_ = now_ + uint64_t(s_.ackTimeoutMs);
    if (lastWasEnd && outstanding_.empty()) {
        done_ = true;
        phase_ = kEnded;
        return;
    }
    Advance();
}

void TBPlusHost::OnPacket(int seq, const std::string& body) {
    if (seq == lastGood_ && seq == seq_) {
        SendAckOf(seq); // a duplicate: our ACK was lost
        return;
    }
    // The terminal's next packet must follow the last number used by either side: after our 4 only
    // 5 is taken. Anything else is dropped without an answer.
    if (seq != (seq_ + 1) % 10)
        return;
    char type = body.empty() ? 0 : body[0];
    std::string data = body.substr(body.empty() ? 0 : 1);
    if (type == 'N') {
        ++receivedPackets_;
        // The NAK leaves seq_ alone and takes the count back, so the repeat has the same number
        // and is accepted. Erasing the entry refuses the packet only once.
        if (s_.nakPacket.count(receivedPackets_)) {
            s_.nakPacket.erase(receivedPackets_);
            --receivedPackets_;
            out_ += char(NAK);
            return;
        }
    }
    // A packet of the terminal answers everything we sent.
    outstanding_.clear();
    seq_ = lastGood_ = seq;
    SendAckOf(seq);
    switch (type) {
    case '+':
        gotPlus_ = true;
        terminalPlus_ = data;
        // A window of 2 and the CRC each need a nonzero byte from both sides. The '+' packet
        // itself was checked under the old setting; the new one holds from the next packet.
        window_ = (s_.plus.size() > 0 && s_.plus[0] && data.size() > 0 && data[0]) ? 2 : 1;
        crc_ = s_.plus.size() > 3 && s_.plus[3] && data.size() > 3 && data[3];
        phase_ = s_.action == TBPlusHostScript::kUpload ? kReceiving : kSending;
        Advance();
        break;
    case 'F':
        failure_ = data;
        done_ = true;
        phase_ = kEnded;
        break;
    case 'N':
        uploaded_ += data;
        break;
    case 'T':
        if (data == "C") {
            done_ = true;
            phase_ = kEnded;
        } else if (!data.empty() && data[0] == 'r') {
            gotResume_ = true;
            char* end = nullptr;
            // The text after 'r' is a decimal length and a decimal check: "r1000 4660" claims the
            // first 1000 bytes with CRC 0x1234. The length is tested before substr, which would
            // throw on a start beyond the data and quietly shorten a count that is too long.
            resumeLength_ = std::strtoll(data.c_str() + 1, &end, 10);
            long check = std::strtol(end, nullptr, 10);
            bool fits = resumeLength_ >= 0 && size_t(resumeLength_) <= s_.data.size();
            resumeMatched_ =
                fits && Crc(s_.data.substr(0, size_t(resumeLength_))) == uint16_t(check);
            if (resumeMatched_ && !s_.refuseResume) {
                offset_ = size_t(resumeLength_);
            } else {
                // Refused or not matching: the "f" packet goes out ahead of the data, which then
                // starts from the first byte.
                offset_ = 0;
                SendPacket('T', "f");
            }
            Advance();
        }
        break;
    default:
        break;
    }
}

void TBPlusHost::OnByte(uint8_t b) {
    if (skip_ > 0) {
        --skip_;
        return;
    }
    // States: 0 between packets, 1 after a DLE, 2 the sequence digit, 3 the body, 4 the check
    // bytes.
    switch (rstate_) {
    case 0:
        if (b == DLE)
            rstate_ = 1;
        else if (b == ENQ) {
            // The terminal asks for the last sequence: having sent a packet of its own, it
            // has ours.
            if (phase_ != kWaitAnswer && !outstanding_.empty()) {
                seq_ = lastGood_ = outstanding_.back().seq;
                outstanding_.clear();
            }
            SendAckOf(lastGood_);
        } else if (b == NAK) {
            ++naksSeen_;
            if (!outstanding_.empty())
                ResendAll();
        } else if (b == CR) {
            sawCr_ = true;
        }
        break;
    case 1:
        rstate_ = 0;
        if (b == 'B') {
            rstate_ = 2;
        } else if (b >= '0' && b <= '9') {
            OnAck(b - '0');
        } else if (b == '+' && phase_ == kWaitAnswer) {
            // The rest of the answer, "+" DLE "0", is no ACK.
            skip_ = 3;
            started_ = true;
            Begin();
        }
        break;
    case 2:
        // Not checked here: a digit out of range is caught once the packet is complete, and is
        // answered with a NAK.
        rseq_ = b - '0';
        body_.clear();
        dle_ = false;
        rstate_ = 3;
        break;
    case 3:
    case 4: {
        if (!dle_ && b == DLE) {
            dle_ = true;
            break;
        }
        // Remembers the quoting past the decoding, so that a quoted ETX counts as data and only a
        // bare one ends the body.
        bool quoted = dle_;
        if (quoted) {
            dle_ = false;
            b = b >= 0x60 ? uint8_t((b & 0x1F) | 0x80) : uint8_t(b & 0x1F);
        }
        if (rstate_ == 3) {
            if (!quoted && b == ETX) {
                rstate_ = 4;
                answer_.clear();
            } else {
                body_ += char(b);
                if (body_.size() > 1100)
                    rstate_ = 0; // runaway: resynchronise on the next DLE
            }
            break;
        }
        answer_ += char(b);
        // Counts decoded bytes, so a quoted check byte counts as one: two for the CRC, one for the
        // sum.
        if (answer_.size() < (crc_ ? 2u : 1u))
            break;
        rstate_ = 0;
        std::string covered = std::string(1, char('0' + rseq_)) + body_ + char(ETX);
        bool good = crc_ ? Crc(covered + answer_) == 0 : uint8_t(answer_[0]) == BSum(covered);
        if (good && rseq_ >= 0 && rseq_ <= 9)
            OnPacket(rseq_, body_);
        else
            out_ += char(NAK);
        break;
    }
    default:
        rstate_ = 0;
    }
}

void TBPlusHost::Receive(const uint8_t* bytes, size_t count) {
    // The parser's state lives in members, so a packet may be split anywhere between two calls.
    for (size_t i = 0; i < count; ++i)
        OnByte(bytes[i]);
}

void TBPlusHost::Poll(uint64_t nowMs) {
    now_ = nowMs;
    if (phase_ == kWaitAnswer && !started_) {
        // A zero deadline sends the first ENQ at once; later ones follow every three timeouts
        // until the terminal's answer starts the transfer.
        if (ackDeadline_ == 0 || now_ >= ackDeadline_) {
            if (s_.sendEnquiry) {
                out_ += char(ENQ);
                ++enquiriesSent_;
            }
            ackDeadline_ = now_ + uint64_t(s_.ackTimeoutMs) * 3;
        }
        return;
    }
    // A timeout asks with ENQ rather than resending; the digit that comes back tells OnAck whether
    // a resend is needed.
    if (!done_ && !outstanding_.empty() && now_ >= ackDeadline_) {
        out_ += char(ENQ);
        ++enquiriesSent_;
        ackDeadline_ = now_ + uint64_t(s_.ackTimeoutMs);
    }
}

TBPlusHostLine::TBPlusHostLine(int in, int out) : in_(in), out_(out) {
    for (int fd : {in, out})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void TBPlusHostLine::Pump(TBPlusHost& host, uint64_t nowMs) {
    uint8_t buf[4096];
    ssize_t n;
    while ((n = read(in_, buf, sizeof buf)) > 0)
        host.Receive(buf, size_t(n));
    host.Poll(nowMs);
    // Appended, not assigned, since bytes the line could not take last time must go first. Input
    // is handled before Poll, so deadlines set by it count from the previous turn's time.
    pending_ += host.TakeOutput();
    while (!pending_.empty()) {
        n = write(out_, pending_.data(), pending_.size());
        if (n <= 0)
            break;
        pending_.erase(0, size_t(n));
    }
}
