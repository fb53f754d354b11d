/*
 * Runs a packet protocol in which the host decides what is transferred, as a state machine driven
 * by Step. Outgoing packets are filled into a ring of slots, encoded into out_ and kept until
 * ReadAcknowledge releases them; Flush moves out_ to the port. Incoming packets are decoded by
 * ReadPacket into received_, then handled by FirstPacket or, during a download, DownloadPacket.
 * Both directions draw on one sequence counter and one check register, so the order of sending and
 * reading matters. The transfer's status lives in savedStatus_, which Step puts back around its
 * work.
 */
#include "transfer/bplus.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/transfer_status.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"
#include "transfer/block_check.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEtx = 0x03, kEnq = 0x05, kDle = 0x10, kNak = 0x15, kCr = 0x0D;
// This side's quote set: ETX, ENQ, DLE, XON, XOFF and NAK.
constexpr uint8_t kOurQuoteSet[8] = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
// Besides being the read size, this is the yardstick for the end of the file: a read that returns
// less ends the resume check.
constexpr size_t kResumeChunk = 1024;
// Chunks of the resume check read in one step, so that the line is served meanwhile.
constexpr int kResumeChunksPerStep = 64;
constexpr int32_t kPictureEndTicks = 8;

bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}

// The decimal digits from the start of text; false when there are none or the value is
// larger than a transfer can be.
bool ParseSize(std::string_view text, int64_t& value) {
    value = 0;
    size_t i = 0;
    for (; i < text.size() && IsDigit(uint8_t(text[i])); ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, so the value cannot overflow. With a limit of 99, "99" passes
        // because 9 is not above (99 - 9) / 10 = 9, and a third digit is refused.
        if (value > (kMaxTransferSize - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return i > 0;
}

} // namespace

std::string HostUploadPath(std::string_view hostName, std::string_view folder) {
    std::string name(hostName);
    std::replace(name.begin(), name.end(), '\\', '/');
    // A drive names the host's idea of this machine: what follows it is in the folder.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        name.erase(0, 2);
        // When nothing but slashes follows the drive, the search finds no position and the whole
        // name is erased.
        name.erase(0, name.find_first_not_of('/'));
        if (name.empty())
            return {};
    }
    if (name.empty() || name.back() == '/')
        return {};
    if (name.front() == '/' || folder.empty())
        return name;
    return hostfs::JoinPath(folder, name);
}

uint8_t TBPlus::OfferedBlockCode(int32_t cps) {
    return cps <= 30 ? 1 : cps > 120 ? 8 : 4;
}

TBPlus::TBPlus(TAbstractPort* port, uint16_t options) : TAbstractProtocol(port, options) {
    protocolNumber_ = 9;
    blockSize_ = 512;
    checkType_ = kCheckSum;
}

TBPlus::~TBPlus() {
    // Still open here when a resume check was cut off before it reached the end of the file.
    if (checkFile_)
        std::fclose(checkFile_);
}

// The counter starts at 0 and QueuePacket advances it before use, so the first packet sent bears
// number 1. The window stays at one packet until the host's parameters allow two.
void TBPlus::Reset() {
    slots_ = {};
    sequence_ = 0;
    oldestSlot_ = nextSlot_ = 0;
    outstanding_ = 0;
    window_ = 1;
    totalErrors_ = 0;
    blockErrors_ = 0;
    bpDirection_ = kNone;
    aborting_ = false;
    packetWaiting_ = false;
    savedStatus_ = kStatusOk;
    SetStatusCode(kStatusOk);
    state_ = kStart;
    out_.clear();
}

void TBPlus::BeginSend() {
    TAbstractProtocol::BeginSend();
    Reset();
}

void TBPlus::BeginReceive() {
    TAbstractProtocol::BeginReceive();
    Reset();
}

// A status that must outlast the current step has to be set through here, because Step overwrites
// the plain status code with savedStatus_.
void TBPlus::SetStatus(uint16_t status) {
    savedStatus_ = status;
    SetStatusCode(status);
}

// --- The line -----------------------------------------------------------------------------

bool TBPlus::ReadByte(uint8_t& byte) {
    TKeepStatus keep;
    return port_ && port_->ByteReady() && port_->GetByte(&byte);
}

void TBPlus::Put(uint8_t byte) {
    out_ += char(byte);
}

// What waits goes out as the transmit queue takes it: a packet is never cut short.
void TBPlus::Flush() {
    if (out_.empty() || !port_)
        return;
    TKeepStatus keep;
    size_t done = 0;
    while (done < out_.size()) {
        uint16_t room = port_->OutFree();
        if (room == 0)
            break;
        // The cap of 0x4000 keeps the count within a signed 16-bit value, whatever room the port
        // reports.
        int16_t n = int16_t(std::min<size_t>({out_.size() - done, room, 0x4000}));
        int written = port_->WriteBlock(out_.data() + done, n);
        if (written <= 0)
            break;
        done += size_t(written);
    }
    out_.erase(0, done);
}

// Takes one unquoted byte into the CRC or the checksum, as crc_ says. The checksum rotates its
// eight bits left by one, then adds the byte and wraps any carry back in. From 0x81, the byte 0x10
// gives 0x03 after the rotation and 0x13 in the end; from 0xFF, the byte 0x01 gives 0x100, which
// wraps to 0x01.
void TBPlus::UpdateCheck(uint8_t byte) {
    if (crc_) {
        checkRegister_ = Crc16Block(&byte, 1, uint16_t(checkRegister_));
        return;
    }
    uint32_t sum = (checkRegister_ & 0xFF) << 1;
    if (sum & 0x100)
        sum = (sum & 0xFF) | 1;
    sum += byte;
    if (sum > 0xFF)
        sum = (sum & 0xFF) + 1;
    checkRegister_ = sum;
}

void TBPlus::SendQuoted(uint8_t byte, bool allControls) {
    bool control = byte < 0x20 || (byte >= 0x80 && byte < 0xA0);
    if (allControls && control) {
        Put(kDle);
        Put(uint8_t(byte < 0x80 ? byte + 0x40 : byte - 0x80 + 0x60));
    } else if (quoteTable_[byte]) {
        Put(kDle);
        Put(quoteTable_[byte]);
    } else {
        Put(byte);
    }
}

// Encodes a slot into out_, for the first sending as well as for a resend. The check type and
// quoting come from the slot, not from the present settings, so a packet queued before the
// parameters changed is repeated in its original form. The check register is shared with the
// packet reader and the resume check, and is overwritten here.
void TBPlus::SendPacketFromSlot(size_t slot) {
    const TSlot& s = slots_[slot];
    const bool crc = crc_;
    crc_ = s.crc;
    checkRegister_ = crc_ ? 0xFFFF : 0;
    Put(kDle);
    Put('B');
    uint8_t digit = uint8_t('0' + s.sequence);
    Put(digit);
    UpdateCheck(digit);
    SendQuoted(s.type, s.allControls);
    UpdateCheck(s.type);
    for (uint16_t i = 0; i < s.length; ++i) {
        SendQuoted(s.data[i], s.allControls);
        UpdateCheck(s.data[i]);
    }
    // The bare ETX ends the data. The quote table must therefore always cover ETX and DLE, or such
    // a byte in the data would be taken for framing.
    Put(kEtx);
    UpdateCheck(kEtx);
    if (crc_) {
        // The high byte goes first, so that a receiver who runs both bytes through the same CRC
        // ends at zero.
        SendQuoted(uint8_t(checkRegister_ >> 8), s.allControls);
        SendQuoted(uint8_t(checkRegister_ & 0xFF), s.allControls);
    } else {
        SendQuoted(uint8_t(checkRegister_), s.allControls);
    }
    crc_ = crc;
}

// Gives the filled slot the next number, sends it and keeps it for resends. Numbers run from 0 to
// 9 and wrap, so 9 is followed by 0. The type and data must be in the slot before the call.
void TBPlus::QueuePacket(uint16_t length) {
    sequence_ = uint8_t((sequence_ + 1) % 10);
    TSlot& s = slots_[nextSlot_];
    s.sequence = sequence_;
    s.length = length;
    s.crc = crc_;
    s.allControls = quoteAll_;
    SendPacketFromSlot(nextSlot_);
    // An upload fills the next slot while a full window of two is still unacknowledged, so the
    // ring needs at least three slots.
    nextSlot_ = (nextSlot_ + 1) % kSlotCount;
    ++outstanding_;
}

void TBPlus::FillNextSlot(uint8_t type, std::string_view data) {
    TSlot& s = NextSlot();
    s.type = type;
    // Data beyond the slot's capacity is cut off without notice, so callers have to pass texts
    // that fit.
    s.length = uint16_t(std::min(data.size(), kMaxData));
    std::copy_n(data.begin(), s.length, s.data.begin());
}

void TBPlus::SendAck() {
    Put(kDle);
    // The number is that of the last packet accepted or sent, as both directions advance
    // sequence_. If the host's packet 3 is answered by our packet 4, the host's next one has to be
    // 5.
    Put(uint8_t('0' + sequence_));
}

void TBPlus::SendNak() {
    Put(kNak);
}

// Forgets the packets still awaiting an answer and makes the failure packet the sole outstanding
// one. From here on aborting_ shortens the timeouts, stops the ACKs sent by the readers and keeps
// a second failure packet from being queued.
void TBPlus::SendFailure(std::string_view text) {
    oldestSlot_ = nextSlot_ = 0;
    outstanding_ = 0;
    aborting_ = true;
    FillNextSlot('F', text);
    QueuePacket(NextSlot().length);
}

void TBPlus::SendAbortSequence() {
    if (!aborting_)
        SendFailure("AAborted by user");
}

void TBPlus::BuildQuoteTable(const uint8_t* hostSet) {
    quoteTable_.fill(0);
    for (int v = 0; v < 256; ++v) {
        int index;
        if (v < 0x20)
            index = v;
        else if (v >= 0x80 && v < 0xA0)
            index = v - 0x80 + 32;
        else
            continue;
        uint8_t bit = uint8_t(0x80 >> (index % 8));
        bool quoted = (kOurQuoteSet[index / 8] & bit) || (hostSet && (hostSet[index / 8] & bit));
        if (quoted)
            quoteTable_[size_t(v)] = uint8_t(v < 0x80 ? v + 0x40 : v - 0x80 + 0x60);
    }
}

// --- The packet reader ----------------------------------------------------------------------

void TBPlus::RestartTimer() {
    timer_.StartSeconds(aborting_ ? 10 : 30);
}

// The state says how much of the header has been read already: 1 looks for the DLE, 2 expects the
// 'B' after it, 3 expects the sequence digit.
void TBPlus::StartPacketRead(int16_t state) {
    packetState_ = state;
    blockErrors_ = 0;
    nakSent_ = false;
    dlePending_ = false;
    RestartTimer();
}

// Counts a timeout or a damaged packet and goes back to looking for a header. With a retry limit
// of 10 the eleventh error gives up.
int16_t TBPlus::PacketError() {
    ++blockErrors_;
    ++totalErrors_;
    if (blockErrors_ > retryLimit_)
        return kPacketFailed;
    // One NAK is sent per packet read, until StartPacketRead clears the mark; later errors in the
    // same read just wait again.
    if (!nakSent_) {
        SendNak();
        nakSent_ = true;
    }
    packetState_ = 1;
    dlePending_ = false;
    RestartTimer();
    return kPacketWaiting;
}

// Decides whether a packet with a good check is new. With sequence_ at 9, a '9' is acknowledged
// again but not delivered, a '0' is taken, and other numbers are dropped silently. A failure
// packet is taken whatever its number, since it ends the transfer in any case.
bool TBPlus::AcceptPacket() {
    packetState_ = 1;
    RestartTimer();
    bool failure = receivedCount_ > 0 && received_[0] == 'F';
    if (!failure) {
        if (receivedSequence_ == '0' + sequence_) {
            if (!aborting_)
                SendAck(); // a duplicate: the host missed our ACK
            return false;
        }
        if (receivedSequence_ != '0' + (sequence_ + 1) % 10)
            return false;
    }
    if (!aborting_ && IsDigit(receivedSequence_))
        sequence_ = uint8_t(receivedSequence_ - '0');
    receivedLength_ = receivedCount_;
    // Callers look at the type byte without testing the length, so an empty packet must not show
    // the type of the one before it.
    if (receivedCount_ == 0)
        received_[0] = 0;
    return true;
}

// Reads as long as the port has bytes and keeps its place in packetState_, so a packet may arrive
// over many steps. States 1 to 3 find the header, 4 collects type and data, 5 and 6 take the check
// bytes. The result is waiting, complete or failed, and a complete packet is already past the
// sequence test.
int16_t TBPlus::ReadPacket() {
    uint8_t b = 0;
    for (;;) {
        if (!ReadByte(b)) {
            if (timer_.Expired())
                return PacketError();
            return kPacketWaiting;
        }
        switch (packetState_) {
        case 1:
        case 2:
        case 3:
            // An ENQ between packets asks where we stand, and the answer is the number of the last
            // packet.
            if (b == kEnq) {
                if (!aborting_)
                    SendAck();
                packetState_ = 1;
            } else if (packetState_ == 1) {
                if (b == kDle)
                    packetState_ = 2;
            } else if (packetState_ == 2) {
                packetState_ = b == 'B' ? 3 : 1;
            } else {
                receivedSequence_ = b;
                // The check runs from the sequence digit through the closing ETX, over unquoted
                // values, just as the sender computes it.
                checkRegister_ = crc_ ? 0xFFFF : 0;
                UpdateCheck(b);
                receivedCount_ = 0;
                dlePending_ = false;
                overlong_ = false;
                packetState_ = 4;
            }
            RestartTimer();
            break;
        default: {
            // States 4 to 6: data and check bytes, DLE-quoted.
            if (!dlePending_ && b == kDle) {
                dlePending_ = true;
                break;
            }
            bool quoted = dlePending_;
            if (quoted) {
                dlePending_ = false;
                // Undoes SendQuoted: 0x43 is below 0x60 and gives 0x03, while 0x63 gives 0x03 +
                // 0x80 = 0x83.
                b = b < 0x60 ? uint8_t(b & 0x1F) : uint8_t((b & 0x1F) + 0x80);
            }
            if (packetState_ == 4) {
                UpdateCheck(b);
                // A quoted ETX is data; a bare one ends it. The check has taken the byte in before
                // this test because the ETX counts in it.
                if (!quoted && b == kEtx) {
                    packetState_ = 5;
                } else if (receivedCount_ >= received_.size()) {
                    // Longer than any packet may be: bad, never cut.
                    int16_t r = PacketError();
                    if (r != kPacketWaiting)
                        return r;
                    break;
                } else {
                    received_[receivedCount_++] = b;
                }
                RestartTimer();
                break;
            }
            bool good;
            // The first CRC byte is merely fed in. After the second one the register must be zero,
            // so the CRC is never compared directly, unlike the checksum below.
            if (packetState_ == 5 && crc_) {
                UpdateCheck(b);
                packetState_ = 6;
                RestartTimer();
                break;
            }
            if (packetState_ == 5) {
                good = b == uint8_t(checkRegister_);
            } else {
                UpdateCheck(b);
                good = (checkRegister_ & 0xFFFF) == 0;
            }
            if (!good) {
                int16_t r = PacketError();
                if (r != kPacketWaiting)
                    return r;
                break;
            }
            if (AcceptPacket())
                return kPacketComplete;
            break;
        }
        }
    }
}

int16_t TBPlus::NextPacket() {
    // The ACK reader may have taken a whole packet while it looked for an ACK. It is still in
    // received_ and has to be handled before new bytes overwrite it.
    if (packetWaiting_) {
        packetWaiting_ = false;
        return kPacketComplete;
    }
    return ReadPacket();
}

// --- The ACK reader --------------------------------------------------------------------------

void TBPlus::StartAckRead() {
    ackState_ = 0;
    blockErrors_ = 0;
    RestartTimer();
}

void TBPlus::Acknowledged(size_t count) {
    // Limited to what is outstanding, so that a surplus acknowledgement cannot push the ring past
    // its newest packet.
    count = std::min<size_t>(count, outstanding_);
    oldestSlot_ = (oldestSlot_ + count) % kSlotCount;
    outstanding_ = uint16_t(outstanding_ - count);
}

// Matches an acknowledged number with the ring. With packets 4 and 5 outstanding, '4' releases one
// and '5' releases both. '3' means the host still lacks 4: after an enquiry this triggers a
// resend, otherwise it is ignored as a late answer. Another number starts an enquiry, or is passed
// over while aborting.
int16_t TBPlus::AckDigit(uint8_t digit) {
    int n = digit - '0';
    if (outstanding_ > 0 && n == slots_[oldestSlot_].sequence) {
        Acknowledged(1);
    } else if (outstanding_ > 1 && n == slots_[(oldestSlot_ + 1) % kSlotCount].sequence) {
        Acknowledged(2);
    } else {
        bool previous = outstanding_ > 0 && n == (slots_[oldestSlot_].sequence + 9) % 10;
        bool asked = resendPending_;
        resendPending_ = false;
        if (previous)
            ackState_ = asked ? 15 : 0;
        else
            ackState_ = aborting_ ? 0 : 7;
        RestartTimer();
        return kAckWaiting;
    }
    if (resendCount_ > 0)
        --resendCount_;
    ackState_ = 0;
    RestartTimer();
    return kAckDone;
}

// Looks for the answer to our packets and returns once some are released, the host fails or the
// bytes run out. The first switch holds the states that act without a new byte; the second
// advances on the byte just read. States 0 and 1 look for an ACK, 2 reads a packet, 3 to 5 skip
// one while aborting, 7 to 9 handle errors, and 10 to 15 ask the host for its position and resend.
int16_t TBPlus::ReadAcknowledge() {
    for (;;) {
        switch (ackState_) {
        case 2: {
            int16_t r = ReadPacket();
            if (r == kPacketWaiting)
                return kAckWaiting;
            ackState_ = 0;
            RestartTimer();
            if (r == kPacketFailed)
                continue;
            if (received_[0] == 'F') {
                SendAck();
                return kAckFailed;
            }
            // The host goes on with a packet of its own: it has everything we sent.
            packetWaiting_ = true;
            Acknowledged(outstanding_);
            return kAckDone;
        }
        case 7:
            ackState_ = 9;
            continue;
        case 8:
            ++blockErrors_;
            ++totalErrors_;
            if (blockErrors_ > retryLimit_)
                return kAckFailed;
            SendNak();
            ackState_ = 0;
            RestartTimer();
            continue;
        case 9:
            ++blockErrors_;
            ++totalErrors_;
            // A transfer being aborted does not try to get back in step: the first timeout or NAK
            // ends the wait.
            if (blockErrors_ > retryLimit_ || aborting_)
                return kAckFailed;
            resyncAnswer_ = 0;
            // Two ENQs ask for the same answer twice, and states 10 to 13 accept a number only
            // when it comes twice in a row.
            Put(kEnq);
            Put(kEnq);
            ackState_ = 10;
            RestartTimer();
            continue;
        case 14:
            // Marks that the host has been asked, so that AckDigit takes the number before the
            // oldest packet as a request to resend.
            resendPending_ = true;
            if (resyncAnswer_ == 0) {
                ackState_ = 0;
                RestartTimer();
                continue;
            }
            if (resyncAnswer_ == 'B') {
                ackState_ = aborting_ ? 3 : 2;
                // The DLE and 'B' have been read in state 11 or 13, so the packet reader starts at
                // the sequence digit.
                if (!aborting_)
                    StartPacketRead(3);
                RestartTimer();
                continue;
            }
            if (AckDigit(resyncAnswer_) == kAckDone)
                return kAckDone;
            continue;
        case 15:
            // A resend adds 3 and a good acknowledgement takes 1 away. Four resends with no
            // success between them reach 12, which is above 11, and the window falls to one
            // packet.
            resendCount_ = uint16_t(resendCount_ + 3);
            if (resendCount_ > 11)
                window_ = 1;
            // Oldest first, so the host gets the numbers in the order it expects.
            for (uint16_t i = 0; i < outstanding_; ++i)
                SendPacketFromSlot((oldestSlot_ + i) % kSlotCount);
            ackState_ = 0;
            RestartTimer();
            continue;
        default:
            break;
        }
        uint8_t b = 0;
        if (!ReadByte(b)) {
            if (!timer_.Expired())
                return kAckWaiting;
            // During an enquiry a timeout is judged in state 14, where a missing answer is
            // handled; elsewhere it starts an enquiry.
            ackState_ = ackState_ >= 10 ? 14 : 7;
            continue;
        }
        int16_t entry = ackState_;
        switch (ackState_) {
        case 0:
            if (b == kDle)
                ackState_ = 1;
            else if (b == kEtx)
                ackState_ = 8;
            else if (b == kNak)
                ackState_ = 9;
            break;
        case 1:
            if (IsDigit(b)) {
                // AckDigit has already chosen the next state when it does not finish, so the loop
                // goes on without touching it.
                if (AckDigit(b) == kAckDone)
                    return kAckDone;
                continue;
            }
            if (b == kNak) {
                ackState_ = 9;
            } else if (b == 'B') {
                ackState_ = aborting_ ? 3 : 2;
                if (!aborting_)
                    StartPacketRead(3);
            } else {
                ackState_ = 0;
            }
            break;
        // While aborting, a packet from the host is passed over unread: up to its ETX, then one
        // check byte, or two with the CRC.
        case 3:
            if (b == kEtx)
                ackState_ = 4;
            break;
        case 4:
            ackState_ = crc_ ? 5 : 0;
            break;
        case 5:
            ackState_ = 0;
            break;
        case 10:
            if (b == kDle)
                ackState_ = 11;
            break;
        case 11:
            if (b == 'B') {
                resyncAnswer_ = 'B';
                ackState_ = 14;
            } else if (IsDigit(b)) {
                lastAckDigit_ = b;
                ackState_ = 12;
            }
            break;
        case 12:
            if (b == kDle)
                ackState_ = 13;
            break;
        case 13:
            // A late ACK from before the enquiry would otherwise be mistaken for the answer. If
            // DLE 3, DLE 4, DLE 4 arrive, the 3 is remembered, the first 4 replaces it and the
            // second 4 confirms it.
            if (b == 'B' || b == lastAckDigit_) {
                resyncAnswer_ = b;
                ackState_ = 14;
            } else if (IsDigit(b)) {
                lastAckDigit_ = b;
                ackState_ = 12;
            } else {
                ackState_ = 12;
            }
            break;
        default:
            ackState_ = 0;
            break;
        }
        // Bytes that do not move the state leave the timer alone, so noise cannot prolong the wait
        // for ever.
        if (ackState_ != entry)
            RestartTimer();
    }
}

// --- Packets ---------------------------------------------------------------------------------

void TBPlus::TakeTransportParameters() {
    // Fields missing from a short packet read as zero, which below means a window of one, the
    // default block size and the checksum.
    hostParams_.fill(0);
    size_t data = receivedLength_ > 0 ? receivedLength_ - 1u : 0;
    std::copy_n(received_.begin() + 1, std::min(data, hostParams_.size()), hostParams_.begin());
    hostQuoteSet_ = receivedLength_ > 13;
    // Positions match those read from the host: byte 2 is the block code, byte 3 the CRC choice,
    // and the quote set starts at byte 6.
    std::string plus;
    plus += char(1);
    plus += char(1);
    plus += char(OfferedBlockCode(lineCps_));
    plus += char(1);
    plus += char(1);
    plus += char(0);
    plus.append(reinterpret_cast<const char*>(kOurQuoteSet), 8);
    plus += char(1);
    plus += char(0);
    plus += char(1);
    FillNextSlot('+', plus);
    // The two quote sets are not merged yet, so this one packet quotes every control byte. The
    // slot records that, and a resend does the same.
    quoteAll_ = true;
    QueuePacket(NextSlot().length);
    quoteAll_ = false;
    window_ = hostParams_[0] ? 2 : 1;
    // A code of zero counts as 4, and the smaller of both sides' codes wins. A host that offers 8
    // on a line of 100 characters a second gets 4, which makes blocks of 512 bytes.
    uint8_t hostCode = hostParams_[2] ? hostParams_[2] : 4;
    blockCode_ = std::min(hostCode, OfferedBlockCode(lineCps_));
    blockSize_ = uint16_t(blockCode_ * 128);
    crc_ = hostParams_[3] != 0;
    checkType_ = crc_ ? kCheckCrc16 : kCheckSum;
    BuildQuoteTable(hostQuoteSet_ ? hostParams_.data() + 6 : nullptr);
}

// Ends the transfer with a status, the host told why when there is a failure text.
void TBPlus::Fail(uint16_t status, std::string_view failure, int16_t next) {
    SetStatus(status);
    if (!failure.empty() && !aborting_) {
        ReportProgress(false, false);
        SendFailure(failure);
        // Reporting progress and queueing the failure may have changed the status code, so it is
        // set again.
        SetStatusCode(status);
    }
    state_ = next;
}

// Handles packets until a transfer begins. A '+' returns to this point after its reply is dealt
// with, so a 'T' or 'N' can follow it.
int16_t TBPlus::FirstPacket() {
    switch (received_[0]) {
    case '+':
        TakeTransportParameters();
        StartAckRead();
        state_ = kPlusAck;
        return kStepByState;
    case 'T':
        return TransferPacket();
    case 'N':
        StartPicture();
        return kStepByState;
    default:
        Fail(kStatusUnexpectedChar, "NUnknown packet type", kClose);
        return kStepByState;
    }
}

// The packet holds 'T', the direction, the file type and then the name, which ends at a zero byte
// or with the packet. No ACK is sent here: the state that opens the file answers once it knows
// whether that worked.
int16_t TBPlus::TransferPacket() {
    uint8_t what = receivedLength_ > 1 ? received_[1] : 0;
    uint8_t type = receivedLength_ > 2 ? received_[2] : 0;
    if (what != 'D' && what != 'U') {
        Fail(kStatusUnexpectedChar, "NUnimplemented Transfer Function", kErrorEnd);
        return kStepByState;
    }
    if (type != 'A' && type != 'B' && type != 'I') {
        Fail(kStatusUnexpectedChar, "NUnimplemented File Type", kErrorEnd);
        return kStepByState;
    }
    const char* name = reinterpret_cast<const char*>(received_.data()) + 3;
    size_t length = receivedLength_ > 3 ? receivedLength_ - 3u : 0;
    std::string hostName(name, strnlen(name, length));
    SetBlockOverhead(type == 'A' ? 10 : 45, blockTurnaround_);
    if (what == 'U') {
        bpDirection_ = kUpload;
        direction_ = kDirectionSend;
        // The host's name is stored as received; StateUploadOpen turns it into a local path and
        // asks for consent.
        SetFileName(hostName);
        BeginProgress();
        state_ = kUploadOpen;
        return kStepByState;
    }
    bpDirection_ = kDownload;
    direction_ = kDirectionReceive;
    // Only the name part of what the host names, inside the download folder.
    std::string local = HostUploadPath(hostName, "");
    if (local.empty() || !SetIncomingFileName(hostfs::FileNamePart(local))) {
        Fail(kStatusNoFileName, "NInvalid T Packet", kErrorEnd);
        return kStepByState;
    }
    BeginProgress();
    state_ = kDownloadOpen;
    return kStepByState;
}

// Picture data has come without a transfer packet before it, so the file name is made up here. The
// packet in received_ already holds the first data and must be written before another is read.
void TBPlus::StartPicture() {
    pictureMode_ = true;
    bpDirection_ = kDownload;
    direction_ = kDirectionReceive;
    SetOption(kOptionViewPictures);
    std::string path = hostfs::JoinPath(downloadDir_, "CIS00000.GIF");
    std::error_code ec;
    if (fs::exists(path, ec))
        path = MakeUniqueFileName(path);
    // Tested again because the search for a free name may not have found one, and an existing file
    // must not be overwritten.
    if (fs::exists(path, ec) || path.size() >= kProtoPathSize) {
        Fail(kStatusFileExists, "AAborted by user", kErrorEnd);
        return;
    }
    SetFileName(path);
    BeginProgress();
    RaiseEvent(kEventReceiveStart);
    resuming_ = false;
    OpenReceiveFile();
    if (StatusCode() != kStatusOk) {
        uint16_t status = StatusCode();
        RaiseEvent(kEventReceiveFailed);
        Fail(status, "AAborted by user", kErrorEnd);
        return;
    }
    filePosition_ = position_ = 0;
    if (!WriteData())
        return;
    SendAck();
    StartPacketRead(1);
    state_ = kDownloadData;
}

// Stores the data behind the type byte. On failure it has already raised the event, queued the
// failure packet and set the next state, so callers simply return.
bool TBPlus::WriteData() {
    uint16_t count = uint16_t(receivedLength_ > 0 ? receivedLength_ - 1 : 0);
    if (WriteReceiveBlock(received_.data() + 1, count)) {
        uint16_t status = StatusCode();
        RaiseEvent(kEventReceiveFailed);
        Fail(status, "AAborted by user", kErrorEnd);
        return false;
    }
    SetStatusCode(savedStatus_);
    filePosition_ += count;
    position_ = filePosition_;
    // Held at zero because fileSize_ may be unknown, and so smaller than the position.
    bytesLeft_ = std::max<int64_t>(fileSize_ - position_, 0);
    elapsedTicks_ = transferTimer_.ElapsedTicks();
    ++blockNumber_;
    return true;
}

// A fresh file is left to the base class. A resumed one is opened in place at its present length,
// and fileSize_ holds that length until the host tells the full size.
void TBPlus::OpenReceiveFile() {
    SetStatusCode(kStatusOk);
    if (!resuming_) {
        TAbstractProtocol::OpenReceiveFile();
        return;
    }
    std::error_code ec;
    int64_t size = int64_t(fs::file_size(fileName_, ec));
    if (ec) {
        SetStatusCode(FileErrorStatus(ec.value(), false));
        return;
    }
    uint16_t status = receiveFile_->OpenInPlace(fileName_, size);
    SetStatusCode(status);
    if (status != kStatusOk)
        return;
    fileSize_ = size;
    fileUnixTime_ = GetFileUnixTime(fileName_);
    fileDateTime_ = fileUnixTime_ ? UnixToDosTime(fileUnixTime_) : 0;
    OpenPictureView();
}

// A resumed picture's view gets the part already on disk once, before the host's first
// "TI" or data, whichever comes first (a host need not send "TI").
void TBPlus::ShowExistingPicture() {
    if (resuming_ && !existingShown_) {
        existingShown_ = true;
        FeedExistingPicture(kResumeChunk);
    }
}

int16_t TBPlus::DownloadPacket() {
    refreshNow_ = 1;
    uint8_t type = received_[0];
    if (type == 'N') {
        ShowExistingPicture();
        // Data is acknowledged after it has been written, so the host does not move on from a
        // block that was not stored.
        if (!WriteData())
            return kStepByState;
        SendAck();
        StartPacketRead(1);
        return kStepByState;
    }
    if (type == 'F') {
        // The ACK comes before aborting_ is set, and from then on no failure packet of our own is
        // sent in reply.
        SendAck();
        aborting_ = true;
        CloseReceiveFile();
        SetStatus(kStatusUnexpectedChar);
        RaiseEvent(kEventReceiveFailed);
        state_ = kErrorEnd;
        return kStepByState;
    }
    if (type != 'T') {
        RaiseEvent(kEventReceiveFailed);
        Fail(kStatusBadPacketType, "NUnknown packet type", kErrorEnd);
        return kStepByState;
    }
    uint8_t what = receivedLength_ > 1 ? received_[1] : 0;
    switch (what) {
    case 'C':
        CloseReceiveFile();
        SendAck();
        // Takes over the result of closing the file, which decides whether the download counts as
        // received.
        SetStatus(StatusCode());
        if (savedStatus_ != kStatusOk)
            RaiseEvent(kEventReceiveFailed);
        else if (RaiseEvent(kEventReceived) != kEventReceived)
            SetStatus(StatusCode());
        state_ = kClose;
        return kStepByState;
    case 'I': {
        SendAck();
        int64_t size = 0;
        // The decimal size begins at byte 4 and ends at the first character that is not a digit.
        // If it cannot be read, the size known so far stays.
        if (receivedLength_ > 4 &&
            ParseSize(std::string_view(reinterpret_cast<const char*>(received_.data()) + 4,
                                       receivedLength_ - 4u),
                      size)) {
            fileSize_ = size;
            bytesLeft_ = std::max<int64_t>(size - position_, 0);
        }
        ShowExistingPicture();
        StartPacketRead(1);
        return kStepByState;
    }
    case 'f': {
        // The host will not resume: the file starts again from its first byte, and the
        // old one is replaced only once the new one is whole.
        receiveFile_->Abandon();
        resuming_ = false;
        std::string path = fileName_;
        bool renamed = false;
        uint16_t status = receiveFile_->Open(path, kExistingOverwrite, renamed);
        if (status != kStatusOk) {
            SetStatusCode(status);
            RaiseEvent(kEventReceiveFailed);
            Fail(status, "AAborted by user", kErrorEnd);
            return kStepByState;
        }
        filePosition_ = position_ = resumePosition_ = 0;
        // The old length no longer applies, and the new size is unknown until a "TI" packet brings
        // it.
        fileSize_ = bytesLeft_ = 0;
        SendAck();
        StartPacketRead(1);
        return kStepByState;
    }
    default:
        RaiseEvent(kEventReceiveFailed);
        Fail(kStatusUnexpectedChar, "NInvalid T Packet", kErrorEnd);
        return kStepByState;
    }
}

// --- States ----------------------------------------------------------------------------------

int16_t TBPlus::StateStart() {
    // Undoes what an earlier session negotiated: checksum, block code 4 and our own quote set
    // apply until a '+' packet arrives.
    ResetCounters();
    crc_ = false;
    checkType_ = kCheckSum;
    blockCode_ = 4;
    BuildQuoteTable(nullptr);
    resuming_ = pictureMode_ = tcSent_ = endOfFile_ = false;
    if (TestOption(kOptionHostStarted)) {
        // The reader starts in state 2, so the DLE has to be consumed already and the next byte
        // should be the 'B'.
        StartPacketRead(2);
        state_ = kFirstPacket;
        return kStepByState;
    }
    // The closing DLE and '0' have the form of an ACK for number 0, which is where sequence_
    // starts.
    const uint8_t answer[] = {kDle, '+', '+', kDle, '0'};
    for (uint8_t b : answer)
        Put(b);
    timer_.StartSeconds(10);
    state_ = kAwaitDle;
    return kStepByState;
}

int16_t TBPlus::StateAwaitDle() {
    uint8_t b = 0;
    while (ReadByte(b)) {
        if (b == kDle) {
            StartPacketRead(2);
            state_ = kFirstPacket;
            return kStepByState;
        }
    }
    if (timer_.Expired())
        state_ = kFinished;
    return kStepByState;
}

int16_t TBPlus::StateFirstPacket() {
    int16_t r = NextPacket();
    if (r == kPacketWaiting)
        return kStepByState;
    if (r == kPacketFailed) {
        // The empty text means that no failure packet is sent, as no packet exchange has been
        // established.
        Fail(kStatusZmodemNoHandshake, "", kErrorEnd);
        ReportProgress(false, false);
        return kStepByState;
    }
    return FirstPacket();
}

// Goes to the next state when nothing is outstanding any more, at once if that is so already, and
// to the failed state when the ACK reader gives up. While it waits, the state stays the same.
int16_t TBPlus::StateAckWait(int16_t next, int16_t failed) {
    while (outstanding_ > 0) {
        int16_t r = ReadAcknowledge();
        if (r == kAckWaiting)
            return kStepByState;
        if (r == kAckFailed) {
            state_ = failed;
            return kStepByState;
        }
    }
    state_ = next;
    return kStepByState;
}

int16_t TBPlus::StatePlusAck() {
    StateAckWait(kFirstPacket, kFirstPacket);
    if (state_ == kFirstPacket) {
        // Unanswered, our "+" is given up: the host's next packet decides.
        outstanding_ = 0;
        oldestSlot_ = nextSlot_;
        // A packet that the ACK reader picked up meanwhile is not lost: NextPacket delivers it
        // first.
        StartPacketRead(1);
    }
    return kStepByState;
}

// The host's 'T' packet is answered here: by an ACK for a new file, by a failure packet when the
// file is refused or cannot be opened, or by the packet StateResumeCheck sends for a partial file.
int16_t TBPlus::StateDownloadOpen() {
    RaiseEvent(kEventReceiveStart);
    if (acceptFile_(*this) == 0) {
        RaiseEvent(kEventReceiveSkipped);
        Fail(kStatusFileRejected, "AAborted by user", kErrorEnd);
        return kStepByState;
    }
    std::error_code ec;
    resuming_ = resumeAllowed_ && fs::is_regular_file(fileName_, ec);
    existingShown_ = false;
    OpenReceiveFile();
    if (StatusCode() != kStatusOk) {
        uint16_t status = StatusCode();
        RaiseEvent(kEventReceiveFailed);
        Fail(status, "AAborted by user", kErrorEnd);
        return kStepByState;
    }
    SetStatus(kStatusOk);
    filePosition_ = position_ = 0;
    if (resuming_) {
        checkFile_ = hostfs::OpenFile(fileName_, hostfs::TOpenFor::kRead);
        if (!checkFile_) {
            uint16_t status = FileErrorStatus(errno, false);
            RaiseEvent(kEventReceiveFailed);
            Fail(status, "AAborted by user", kErrorEnd);
            return kStepByState;
        }
        checkRegister_ = 0xFFFF;
        keepAlive_.StartSeconds(10);
        state_ = kResumeCheck;
        return kStepByState;
    }
    SendAck();
    StartPacketRead(1);
    state_ = kDownloadData;
    return kStepByState;
}

// Computes the check over the part on disk, up to 64 KB a step, then offers the host to go on from
// there. A file of 3000 bytes is read as 1024, 1024 and 952; one of exactly 2048 needs a third
// read that returns nothing.
int16_t TBPlus::StateResumeCheck() {
    uint8_t chunk[kResumeChunk];
    for (int i = 0; i < kResumeChunksPerStep; ++i) {
        size_t n = std::fread(chunk, 1, sizeof chunk, checkFile_);
        for (size_t k = 0; k < n; ++k)
            UpdateCheck(chunk[k]);
        // A large file takes many steps, so DLE and ';' go out every ten seconds to show the host
        // that this side is still working.
        if (keepAlive_.Expired()) {
            Put(kDle);
            Put(';');
            keepAlive_.StartSeconds(10);
        }
        if (n < sizeof chunk) {
            bool failed = std::ferror(checkFile_) != 0;
            std::fclose(checkFile_);
            checkFile_ = nullptr;
            if (failed) {
                RaiseEvent(kEventReceiveFailed);
                Fail(kStatusReadError, "AAborted by user", kErrorEnd);
                return kStepByState;
            }
            // The packet carries the length and the check in decimal, as in "Tr3000 51234 ", so
            // the host can compare them with its own copy.
            std::string tr(1, 'r');
            tr += std::to_string(fileSize_);
            tr += ' ';
            tr += std::to_string(checkRegister_ & 0xFFFF);
            tr += ' ';
            FillNextSlot('T', tr);
            QueuePacket(NextSlot().length);
            // Counting starts at the length on disk, so the progress covers the whole file.
            filePosition_ = resumePosition_ = position_ = fileSize_;
            bytesLeft_ = 0;
            StartAckRead();
            state_ = kResumeAck;
            return kStepByState;
        }
    }
    return kStepWaiting;
}

int16_t TBPlus::StateDownloadData() {
    int16_t r = NextPacket();
    if (r == kPacketWaiting)
        return kStepByState;
    if (r == kPacketFailed) {
        SetStatus(kStatusTooManyErrors);
        RaiseEvent(kEventReceiveFailed);
        state_ = kErrorEnd;
        return kStepByState;
    }
    return DownloadPacket();
}

int16_t TBPlus::StatePictureEnd() {
    if (timer_.Expired()) {
        Put(kCr);
        state_ = kFinished;
    }
    return kStepByState;
}

int16_t TBPlus::StateUploadOpen() {
    // With no confirmUpload_ installed the upload is refused. The path is tested for being empty
    // or too long after the call as well as before it.
    std::string path = HostUploadPath(FileName(), uploadDir_);
    bool confirmed = !path.empty() && confirmUpload_ && confirmUpload_(*this, path) &&
                     !path.empty() && path.size() < kProtoPathSize;
    SetStatusCode(savedStatus_);
    if (!confirmed) {
        SetFileName(path.size() < kProtoPathSize ? path : std::string());
        RaiseEvent(kEventSendSkipped);
        Fail(kStatusCancelRequested, "AAborted by user", kErrorEnd);
        return kStepByState;
    }
    SetFileName(path);
    RaiseEvent(kEventSendStart);
    OpenSendFile();
    if (StatusCode() != kStatusOk) {
        uint16_t status = StatusCode();
        RaiseEvent(kEventSendFailed);
        Fail(status, "AAborted by user", kErrorEnd);
        return kStepByState;
    }
    SetStatus(kStatusOk);
    filePosition_ = position_ = 0;
    tcSent_ = endOfFile_ = false;
    // No ACK is sent for the host's request: the first data packet, bearing the next number, is
    // the answer.
    state_ = kUploadRead;
    return kStepByState;
}

// Prepares the next packet before there is room to send it. The last data block may come together
// with the end of the file; it is sent, the next visit sends "TC", and the one after that waits
// for the remaining ACKs.
int16_t TBPlus::StateUploadRead() {
    bool filled = false;
    if (!endOfFile_) {
        TSlot& s = NextSlot();
        // Up to 8 * 128 = 1024 bytes are read straight into the slot, which has to be that large.
        uint16_t count = blockSize_;
        endOfFile_ = ReadSendBlock(s.data.data(), count) != 0;
        if (StatusCode() != kStatusOk) {
            uint16_t status = StatusCode();
            RaiseEvent(kEventSendFailed);
            Fail(status, "AAborted by user", kErrorEnd);
            return kStepByState;
        }
        if (count > 0) {
            s.type = 'N';
            s.length = count;
            filePosition_ += count;
            position_ = filePosition_;
            bytesLeft_ = std::max<int64_t>(fileSize_ - position_, 0);
            elapsedTicks_ = transferTimer_.ElapsedTicks();
            ++blockNumber_;
            filled = true;
        }
    }
    if (!filled) {
        if (tcSent_) {
            StartAckRead();
            state_ = kUploadDrain;
            return kStepByState;
        }
        FillNextSlot('T', "C");
        tcSent_ = true;
    }
    if (outstanding_ < window_) {
        state_ = kUploadRoom;
    } else {
        StartAckRead();
        state_ = kUploadWindow;
    }
    return kStepByState;
}

int16_t TBPlus::StateUploadRoom() {
    // Half the transmit queue has to be free, or 2048 bytes if that is less: a queue of 1024 asks
    // for more than 512. Since out_ must be empty too, packets do not pile up there ahead of the
    // line.
    uint16_t need = std::min<uint16_t>(2048, uint16_t(port_->OutQueueSize() / 2));
    if (out_.empty() && port_->OutFree() > need)
        state_ = kUploadQueue;
    return kStepByState;
}

int16_t TBPlus::StateUploadQueue() {
    refreshNow_ = 1;
    QueuePacket(NextSlot().length);
    state_ = kUploadRead;
    return kStepByState;
}

int16_t TBPlus::StateUploadWindow() {
    for (;;) {
        // Tested anew after each answer because a resend can lower the window. With two packets
        // out and a window of one, both must be acknowledged first.
        if (outstanding_ < window_) {
            state_ = kUploadRoom;
            return kStepByState;
        }
        int16_t r = ReadAcknowledge();
        if (r == kAckWaiting)
            return kStepByState;
        if (r == kAckFailed) {
            SetStatus(kStatusTooManyErrors);
            RaiseEvent(kEventSendFailed);
            state_ = kErrorEnd;
            return kStepByState;
        }
    }
}

int16_t TBPlus::StateErrorEnd() {
    // A queued failure packet counts as outstanding, and the host gets a chance to acknowledge it
    // before the session closes.
    if (outstanding_ == 0) {
        state_ = kClose;
    } else {
        StartAckRead();
        state_ = kErrorDrain;
    }
    return kStepByState;
}

// After a 'C' or 'F' packet the received file has been closed already, so CloseReceiveFile has to
// bear a second call.
int16_t TBPlus::StateClose() {
    SetStatusCode(savedStatus_);
    EndProgress();
    if (bpDirection_ == kUpload)
        CloseSendFile();
    else if (bpDirection_ == kDownload)
        CloseReceiveFile();
    // The first error is kept; a failed close matters just when the transfer was good until then.
    if (savedStatus_ == kStatusOk && StatusCode() != kStatusOk)
        savedStatus_ = StatusCode();
    if (pictureMode_) {
        timer_.Start(kPictureEndTicks);
        state_ = kPictureEnd;
    } else {
        state_ = kFinished;
    }
    return kStepByState;
}

int16_t TBPlus::RunState() {
    switch (state_) {
    case kStart:
        return StateStart();
    case kAwaitDle:
        return StateAwaitDle();
    case kFirstPacket:
        return StateFirstPacket();
    case kPlusAck:
        return StatePlusAck();
    case kDownloadOpen:
        return StateDownloadOpen();
    case kResumeCheck:
        return StateResumeCheck();
    case kResumeAck: {
        StateAckWait(kDownloadData, kErrorEnd);
        if (state_ == kDownloadData) {
            StartPacketRead(1);
        } else if (state_ == kErrorEnd) {
            SetStatus(kStatusTooManyErrors);
            RaiseEvent(kEventReceiveFailed);
        }
        return kStepByState;
    }
    case kDownloadData:
        return StateDownloadData();
    case kPictureEnd:
        return StatePictureEnd();
    case kUploadOpen:
        return StateUploadOpen();
    case kUploadRead:
        return StateUploadRead();
    case kUploadRoom:
        return StateUploadRoom();
    case kUploadQueue:
        return StateUploadQueue();
    case kUploadWindow:
        return StateUploadWindow();
    case kUploadDrain: {
        int16_t r = StateAckWait(kClose, kErrorEnd);
        if (state_ == kClose) {
            // Sent is reported after the last acknowledgement, "TC" included, not when the last
            // byte left.
            RaiseEvent(kEventSent);
        } else if (state_ == kErrorEnd) {
            SetStatus(kStatusTooManyErrors);
            RaiseEvent(kEventSendFailed);
        }
        return r;
    }
    case kErrorEnd:
        return StateErrorEnd();
    case kErrorDrain:
        // Both outcomes lead to the close, since a host that ignores the failure packet must not
        // hold up the end.
        return StateAckWait(kClose, kClose);
    case kClose:
        return StateClose();
    default:
        state_ = kFinished;
        return kStepByState;
    }
}

// Does one round: restore the status, look for a user abort, send what waits, run the state and
// send again. It relies on the numeric order of the states, as those from kErrorEnd on no longer
// accept an abort.
int16_t TBPlus::Step() {
    SetStatusCode(savedStatus_);
    if (state_ < kErrorEnd && savedStatus_ != kStatusCancelRequested && !aborting_ &&
        CheckUserAbort()) {
        savedStatus_ = StatusCode();
        refreshNow_ = 1;
        if (bpDirection_ == kDownload)
            RaiseEvent(kEventReceiveFailed);
        else if (bpDirection_ == kUpload)
            RaiseEvent(kEventSendFailed);
        SetStatusCode(savedStatus_);
        state_ = kErrorEnd;
    }
    if (state_ < kFinished)
        RefreshIfDue();
    Flush();
    const int16_t entry = state_;
    SetStatusCode(savedStatus_);
    int16_t result = RunState();
    Flush();
    SetStatusCode(savedStatus_);
    // StateResumeCheck returns a result of its own while more of the file is left to read; the
    // other states leave the answer to the comparison below.
    if (result != kStepByState)
        return result;
    if (state_ == kFinished)
        return out_.empty() ? kStepFinished : kStepWaiting;
    return WaitingUnlessMoved(entry, state_);
}
