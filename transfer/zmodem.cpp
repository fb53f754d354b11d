/*
 * Runs Zmodem file batches in both directions as two state machines, moved on by calls to StepSend
 * or StepReceive after the matching Begin method. A step restores the status saved by the step
 * before, reads a header if the state expects one, runs the state's method and saves the status
 * again. That status code is how the header and subpacket readers tell the state methods what
 * arrived. Both machines share state_, timer_, the retry counters, the file position and the data
 * buffer, so one object runs one direction at a time. TRecoverZmodem changes only how a received
 * file that already exists is opened, checked and resumed.
 */
#include "transfer/zmodem.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/settings.h"
#include "app/transfer_status.h"
#include "platform/sys/clock.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"
#include "transfer/block_check.h"

namespace fs = std::filesystem;

namespace {

// Send states 0-16, receive states 17-35, and the attention string going out.
enum : int16_t {
    kSStart = 0,
    kSHandshake = 1,
    kSNextFile = 2,
    kSFileHeader = 3,
    kSFileAnswer = 4,
    kSDataHeader = 5,
    kSEncode = 6,
    kSSubpacket = 7,
    kSEof = 8,
    kSAckWait = 9,
    kSDrain = 10,
    kSEofAnswer = 11,
    kSFinish = 12,
    kSFinishAnswer = 13,
    // The numbers carry meaning: StepSend looks for a user abort only below this value and takes
    // kSDone and above as finished. A new send state has to be numbered to fit both tests.
    kSError = 14,
    kSEnd = 15,
    kSDone = 16,
    kRInit = 17,
    kRSendInit = 18,
    kRHeader = 19,
    kRFileData = 20,
    kRAckInit = 21,
    kRInitData = 22,
    kRPosition = 23,
    kROpen = 24,
    kRDataHeader = 25,
    kRData = 26,
    kREofHeader = 28,
    kREof = 29,
    kRFinish = 30,
    kROver = 31,
    kRError = 32,
    kRDrain = 33,
    kREnd = 34,
    kRDone = 35,
    // This lies above kRDone although the transfer goes on, so StepReceive exempts it from the
    // finished test. Being above kRError too, it does not poll for a user abort; that happens once
    // the string is out and the next state runs.
    kRAttention = 36,
};

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint8_t kXON = 0x11;
constexpr uint16_t kHeaderWait = 1092;
// Bounds errors while file data is moving, apart from retryLimit_, which bounds the waits for a
// handshake or a header.
constexpr uint16_t kDataRetryLimit = 20;
// Limits both the copy in ReceiveAckInit and the loop in ReceiveAttention, so a string that fills
// all 32 bytes needs no terminating NUL.
constexpr size_t kAttentionSize = 32;

// What follows a hex header on the line: its CR LF (LF with the top bit set) and an XON,
// and flow control with either parity.
bool IsHeaderTrailer(uint8_t byte) {
    // Dropping the top bit makes the 0x8A that HexHeader sends count as 0x0A, a line feed.
    switch (byte & 0x7F) {
    case '\r':
    case '\n':
    case 0x11:
    case 0x13:
        return true;
    default:
        return false;
    }
}

// Bytes that flow control or a modem could swallow go out escaped, as does 0x18, the escape mark
// itself. The argument last is the previous byte as it went out, which matters only for the
// carriage return rule below.
bool NeedsEscape(uint8_t byte, uint8_t last) {
    switch (byte) {
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x18:
    case 0x90:
    case 0x91:
    case 0x93:
        return true;
    default:
        // A carriage return needs escaping only behind "@" (0x40), with either parity: after 0x40
        // a 0x0D goes out as 0x18 0x4D, while after other bytes it goes plain.
        return (byte & 0x7F) == 0x0D && (last & 0x7F) == 0x40;
    }
}

// Returns the bare register without the final complement. Senders invert it themselves, receivers
// compare it with the residue, and EncodeSubpacket can feed one more byte before inverting.
uint32_t Crc32Of(const uint8_t* data, size_t n, uint32_t reg = 0xFFFFFFFF) {
    return Crc32Block(data, n, reg);
}

} // namespace

TZmodem::TZmodem(TAbstractPort* port, uint16_t options) : TAbstractProtocol(port, options) {
    protocolNumber_ = 7;
    batch_ = 1;
    // Only the wish of this side; when sending, SendHandshake replaces it with what the receiver's
    // ZRINIT allows.
    checkType_ = TestOption(kOptionZmodemCrc32) ? kCheckCrc32 : kCheckCrc16;
    blockSize_ = kSendSubpacket;
    SetBlockOverhead(20, 0);
    handshakeWait_ = kHeaderWait;
    // ReadDataSubpacket writes by index up to kReceiveSubpacket, so the buffer has its full size
    // from the start.
    data_.assign(kReceiveSubpacket, 0);
    // The worst case doubles each data byte, then adds 2 bytes for the frame end, up to 8 for an
    // escaped CRC-32 and 1 for the XON: 11 bytes, within the 16 spare.
    encoded_.reserve(2 * kSendSubpacket + 16);
}

// Packs two settings into management_: the low three bits choose what happens to an existing file,
// and 0x80 refuses files that do not exist here. Option 3 with skipIfNotLocal gives 0x83. The 0x80
// bit stays a local choice even when useLocal is false and the sender's header sets the low bits.
void TZmodem::SetFileManagement(bool useLocal, bool skipIfNotLocal, uint8_t option) {
    useLocalManagement_ = useLocal;
    management_ = uint8_t((option & 7) | (skipIfNotLocal ? 0x80 : 0));
}

void TZmodem::SetFinishWait(uint16_t ticks, uint8_t tries) {
    // Zero ticks keep the present wait, but the tries below are taken as given, zero included.
    if (ticks)
        finishWait_ = ticks;
    finishTries_ = tries;
}

// --- Checks -------------------------------------------------------------------------------

void TZmodem::UpdateCheck(uint8_t byte) {
    if (crc32Active_)
        checkRegister_ = Crc32Feed(checkRegister_, byte);
    else
        checkRegister_ = Crc16Block(&byte, 1, uint16_t(checkRegister_));
}

void TZmodem::SendCheck() {
    std::string out;
    if (crc32Active_) {
        uint32_t crc = ~checkRegister_;
        for (int i = 0; i < 4; ++i)
            Escape(out, uint8_t(crc >> (8 * i)), lastSent_);
    } else {
        Escape(out, uint8_t(checkRegister_ >> 8), lastSent_);
        Escape(out, uint8_t(checkRegister_), lastSent_);
    }
    PutLine(out);
}

// Once the received check has run through the register, a good CRC-32 leaves the fixed residue
// 0xDEBB20E3 and a good CRC-16 leaves 0, so the check bytes need not be kept. The mask is there
// because the CRC-16 shares a 32-bit register.
bool TZmodem::VerifyCheck() {
    // The check bytes were fed after the data.
    return crc32Active_ ? checkRegister_ == 0xDEBB20E3 : (checkRegister_ & 0xFFFF) == 0;
}

// Drops queued output so the cancel goes out at once, then sends eight CANs, more than the five in
// a row that this reader takes as a cancel. The backspaces wipe their traces from a terminal. An
// error already in the status stays the reported cause; only kStatusOk turns into a cancel.
void TZmodem::SendAbortSequence() {
    uint16_t status = StatusCode();
    port_->FlushOutput();
    port_->WriteString("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b");
    SetStatusCode(status == kStatusOk ? uint16_t(kStatusCancelRequested) : status);
}

void TZmodem::AbortTransfer() {
    SendAbortSequence();
    SetStatusCode(kStatusCancelRequested);
}

// --- Frames on the line -------------------------------------------------------------------

void TZmodem::Escape(std::string& out, uint8_t byte, uint8_t& last) {
    if (NeedsEscape(byte, last)) {
        out += char(kZDLE);
        // Flipping bit 0x40 turns a control byte into a printable one: 0x11 goes out as 0x18 0x51,
        // and DecodeEscaped flips it back.
        byte ^= 0x40;
    }
    out += char(byte);
    // Holds the byte as sent, after the flip, because the rule for a carriage return after "@" is
    // about what the line carries.
    last = byte;
}

// Builds the printable header: the lead-in, 14 hex digits for the type, four data bytes and
// CRC-16, then the line end. The CRC goes high byte first, so running it over all seven bytes
// gives 0 at the other end.
std::string TZmodem::HexHeader(uint8_t type, const uint8_t data[4]) {
    uint8_t bytes[5] = {type, data[0], data[1], data[2], data[3]};
    uint16_t crc = Crc16Block(bytes, 5);
    // The literal is split because "B" is itself a hex digit and would otherwise be read as part
    // of the \x18 escape.
    std::string out = "**\x18"
                      "B";
    auto hex = [&out](uint8_t b) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    };
    for (uint8_t b : bytes)
        hex(b);
    hex(uint8_t(crc >> 8));
    hex(uint8_t(crc));
    out += '\r';
    out += char(0x8A);
    // The XON frees a peer halted by a stray XOFF. ZFIN and ZACK go without it, as one ends the
    // session and the other can fall in the middle of streaming data.
    if (type != kZFIN && type != kZACK)
        out += char(kXON);
    return out;
}

void TZmodem::PutLine(const std::string& bytes) {
    TKeepStatus keep;
    if (bytes.empty())
        return;
    // A result of 0 is taken to mean that the block was not accepted, and the bytes then go out
    // one by one. The length is passed as int16_t, so one call must stay below 32768 bytes;
    // callers pass a header, a short string or one encoded subpacket.
    if (port_->WriteBlock(bytes.data(), int16_t(bytes.size())) == 0)
        for (char c : bytes)
            port_->PutByte(uint8_t(c));
}

// Lowest byte first, and only the low 32 bits: position 0x12345 becomes 45 23 01 00. Positions
// from 4 GiB up wrap, which is why the receive side masks its own position before comparing.
void TZmodem::PositionBytes(int64_t position, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(uint64_t(position) >> (8 * i));
}

// Widening each byte to uint32_t before the shift keeps a top byte of 0x80 or more from making the
// result negative; it lies between 0 and 0xFFFFFFFF.
int64_t TZmodem::HeaderPosition() const {
    return int64_t(uint32_t(rxData_[0]) | uint32_t(rxData_[1]) << 8 | uint32_t(rxData_[2]) << 16 |
                   uint32_t(rxData_[3]) << 24);
}

void TZmodem::SendHexHeader(uint8_t type, const uint8_t data[4]) {
    PutLine(HexHeader(type, data));
    // Hex headers bypass Escape, so the remembered byte is set by hand to one that is not "@", and
    // a carriage return following the header needs no escape.
    lastSent_ = kXON;
}

void TZmodem::SendHexHeader(uint8_t type, int64_t position) {
    uint8_t d[4];
    PositionBytes(position, d);
    SendHexHeader(type, d);
}

// The header's third byte tells the receiver which check follows, for this header and for the data
// after it. The type, the data bytes and the check are escaped; the three lead-in bytes are not.
void TZmodem::SendBinaryHeader(uint8_t type, const uint8_t data[4]) {
    crc32Active_ = crc32Agreed_;
    std::string out;
    out += char(kZPAD);
    out += char(kZDLE);
    out += char(crc32Agreed_ ? kZBIN32 : kZBIN);
    uint8_t bytes[5] = {type, data[0], data[1], data[2], data[3]};
    lastSent_ = 0;
    for (uint8_t b : bytes)
        Escape(out, b, lastSent_);
    if (crc32Agreed_) {
        // A CRC-32 goes out complemented and lowest byte first, a CRC-16 as it is and highest byte
        // first. The residues tested on receiving depend on exactly these orders.
        uint32_t crc = ~Crc32Of(bytes, 5);
        for (int i = 0; i < 4; ++i)
            Escape(out, uint8_t(crc >> (8 * i)), lastSent_);
    } else {
        uint16_t crc = Crc16Block(bytes, 5);
        Escape(out, uint8_t(crc >> 8), lastSent_);
        Escape(out, uint8_t(crc), lastSent_);
    }
    PutLine(out);
}

void TZmodem::SendBinaryHeader(uint8_t type, int64_t position) {
    uint8_t d[4];
    PositionBytes(position, d);
    SendBinaryHeader(type, d);
}

// Gives the name, a NUL, the decimal size, a blank with the octal date if one is known, and a
// closing NUL. "a.txt" with 1234 bytes and no date becomes "a.txt", NUL, "1234", NUL. A negative
// size is sent as 0.
std::string TZmodem::BuildFileInfo(std::string_view name, int64_t size, int64_t unixTime) {
    std::string out(name);
    out += '\0';
    out += std::to_string(std::max<int64_t>(size, 0));
    if (unixTime > 0) {
        char octal[13];
        FormatOctal(uint64_t(unixTime), octal);
        out += ' ';
        out += octal;
    }
    out += '\0';
    return out;
}

// Reads what BuildFileInfo writes, but from the line, so each access is tested against count.
// Missing fields leave the size at 0 and the date at its default.
TZmodem::TFileInfo TZmodem::ParseFileInfo(const uint8_t* data, size_t count) {
    TFileInfo info;
    size_t i = 0;
    while (i < count && data[i] && info.name.size() < 255)
        info.name += char(data[i++]);
    // A name longer than 255 characters is cut, and the rest is passed over here so that the size
    // is still found behind the NUL.
    while (i < count && data[i])
        ++i;
    // Without a NUL this steps past count; the loops and tests below check i again and then find
    // nothing.
    ++i;
    std::string field;
    while (i < count && data[i] && data[i] != ' ')
        field += char(data[i++]);
    int64_t size = 0;
    for (char c : field) {
        // Testing before the multiplication keeps the value at most 9 above kMaxTransferSize, and
        // the std::min below takes that back. Anything but a digit ends the number.
        if (c < '0' || c > '9' || size > kMaxTransferSize / 10)
            break;
        size = size * 10 + (c - '0');
    }
    info.size = std::min(size, kMaxTransferSize);
    if (i < count && data[i] == ' ') {
        ++i;
        field.clear();
        while (i < count && data[i] && data[i] != ' ')
            field += char(data[i++]);
        info.unixTime = ParseOctal(field);
    }
    return info;
}

// --- Reading ------------------------------------------------------------------------------

void TZmodem::FeedHeaderByte(uint8_t raw) {
    // States 0 to 2 look for the lead-in (nothing yet, pad seen, escape seen). 3 and 4 collect a
    // binary header with CRC-16 or CRC-32, 5 collects a hex header, and 6 means that a whole
    // header waits in rxType_ and rxData_. The state lasts between calls, so a header may arrive
    // in pieces.
    if (readerState_ <= 2) {
        if (raw == kXON || raw == 0x13)
            return;
        uint8_t c = uint8_t(raw & 0x7F);
        if (c == kZDLE) {
            // Five CANs without another byte between them cancel the transfer. The single one in a
            // header's lead-in does no harm, since the byte after it clears the count.
            if (++canCount_ >= 5) {
                SetStatusCode(kStatusCancelRequested);
                return;
            }
        } else {
            canCount_ = 0;
        }
        switch (readerState_) {
        case 0:
            if (c == kZPAD)
                readerState_ = 1;
            break;
        case 1:
            // Extra pads keep state 1, so "**", CAN, "B" runs through 1, 1, 2 and 5. Anything else
            // sends the search back to the beginning.
            readerState_ = c == kZDLE ? 2 : c == kZPAD ? 1 : 0;
            break;
        default:
            hexCount_ = binaryCount_ = 0;
            hexHalf_ = zdlePending_ = false;
            if (c == kZBIN || c == kZBIN32) {
                crc32Active_ = c == kZBIN32;
                checkRegister_ = crc32Active_ ? 0xFFFFFFFF : 0;
                readerState_ = crc32Active_ ? 4 : 3;
            } else if (c == kZHEX) {
                // Data after a hex header has the check of the last binary header.
                readerState_ = 5;
            } else {
                readerState_ = 0;
            }
            break;
        }
        return;
    }
    uint16_t total = 0;
    uint8_t byte = 0;
    if (readerState_ == 5) {
        uint8_t c = uint8_t(raw & 0x7F);
        if (c == kZDLE) {
            if (++canCount_ >= 5) {
                SetStatusCode(kStatusCancelRequested);
                return;
            }
        } else {
            canCount_ = 0;
        }
        // The test for 0 is needed because strchr also finds the terminating NUL of the table. A
        // character that is not a digit counts as 0, leaving it to the CRC to reject the header.
        const char* at = c ? std::strchr(kHexDigits, c) : nullptr;
        uint8_t digit = at ? uint8_t(at - kHexDigits) : 0;
        if (!hexHalf_) {
            hexHigh_ = digit;
            hexHalf_ = true;
            return;
        }
        hexHalf_ = false;
        byte = uint8_t(hexHigh_ << 4 | digit);
        headerBytes_[hexCount_++] = byte;
        total = 7;
        if (hexCount_ < total)
            return;
        uint16_t crc = Crc16Block(headerBytes_, 7);
        if (crc != 0) {
            SetStatusCode(kStatusBadCrc);
            ++totalErrors_;
            readerState_ = 0;
            return;
        }
    } else {
        // A negative result means an unfinished escape or a cancel; ReadHeader sees the cancel in
        // the status.
        int d = DecodeEscaped(raw);
        if (d < 0)
            return;
        if (d > 0xFF) { // a frame end inside a header: damaged
            SetStatusCode(kStatusBadCrc);
            ++totalErrors_;
            readerState_ = 0;
            return;
        }
        headerBytes_[binaryCount_++] = uint8_t(d);
        // One type byte and four data bytes, plus a check of four or two bytes, make 9 or 7.
        total = readerState_ == 4 ? 9 : 7;
        if (binaryCount_ < total)
            return;
        bool good = readerState_ == 4 ? Crc32Of(headerBytes_, 9) == 0xDEBB20E3
                                      : Crc16Block(headerBytes_, 7) == 0;
        if (!good) {
            SetStatusCode(kStatusBadCrc);
            ++totalErrors_;
            readerState_ = 0;
            return;
        }
    }
    // Tells ReadDataSubpacket that the line end of the hex header may still come before the first
    // data byte.
    afterHex_ = readerState_ == 5;
    rxType_ = headerBytes_[0];
    std::memcpy(rxData_, headerBytes_ + 1, 4);
    readerState_ = 6;
    SetStatusCode(kStatusZmodemGotHeader);
}

// Bytes already pulled into ahead_ are no longer counted by the port, so both places have to be
// asked.
bool TZmodem::LineByteReady() {
    return ahead_.Holds() || port_->ByteReady();
}

// Held bytes go first in either mode, which keeps the order of the line. With ahead false and
// nothing held, one byte comes straight from the port, so what follows a header or the end of the
// session is not pulled in with it.
bool TZmodem::TakeLineByte(uint8_t& byte, bool ahead) {
    if (!ahead && !ahead_.Holds())
        return port_->ByteReady() && port_->GetByte(&byte);
    return ahead_.Next(*port_, byte);
}

// Hands over, once, the input that belongs to whoever uses the line after the transfer: first the
// bytes ReceiveOver set aside, then those still held.
std::string TZmodem::TakeLeftInput() {
    std::string left = std::move(leftInput_);
    // A moved-from string has an unspecified value, so it is emptied explicitly and a second call
    // does not return the same bytes.
    leftInput_.clear();
    left += ahead_.TakeRest();
    return left;
}

// Both places must be emptied; bytes left in ahead_ would be read after the flush as if they were
// new.
void TZmodem::FlushLineInput() {
    ahead_.Clear();
    port_->FlushInput();
}

void TZmodem::ReadHeader() {
    SetStatusCode(kStatusZmodemNoHeader);
    if (readerState_ == 6)
        readerState_ = 0;
    uint8_t raw = 0;
    bool any = false;
    while (TakeLineByte(raw, false)) {
        any = true;
        SetStatusCode(kStatusZmodemNoHeader);
        FeedHeaderByte(raw);
        uint16_t s = StatusCode();
        // Stops right behind the header, because the next bytes may be a data subpacket that needs
        // the other reader.
        if (s == kStatusZmodemGotHeader || s == kStatusBadCrc || s == kStatusCancelRequested)
            return;
    }
    // A timeout is reported only if this call read no byte at all, so input that is still arriving
    // puts it off.
    SetStatusCode(!any && timer_.Expired() ? uint16_t(kStatusTimeout)
                                           : uint16_t(kStatusZmodemNoHeader));
}

// Undoes the escaping a byte at a time. The result is 0 to 255 for data, 0x100 plus the code for a
// frame end, and -1 when there is nothing to hand on yet or the transfer was cancelled. For 0x18
// 0x51 the first call returns -1 and the second 0x11.
int TZmodem::DecodeEscaped(uint8_t raw) {
    if (!zdlePending_) {
        if (raw != kZDLE) {
            canCount_ = 0;
            return raw;
        }
        if (++canCount_ > 5) {
            SetStatusCode(kStatusCancelRequested);
            return -1;
        }
        zdlePending_ = true;
        return -1;
    }
    if (raw == kZDLE) {
        if (++canCount_ >= 5) {
            zdlePending_ = false;
            SetStatusCode(kStatusCancelRequested);
            return -1;
        }
        return -1; // still pending: a run of CANs
    }
    zdlePending_ = false;
    canCount_ = 0;
    switch (raw) {
    case kZCRCE:
    case kZCRCG:
    case kZCRCQ:
    case kZCRCW:
        return 0x100 | raw;
    case kZRUB0:
        return 0x7F;
    case kZRUB1:
        return 0xFF;
    default:
        if (raw == kXON || raw == 0x13 || raw == (kXON | 0x80) || raw == (0x13 | 0x80))
            return -1; // flow control inside an escape is not data
        return raw ^ 0x40;
    }
}

// Has to come before each new subpacket. ReadDataSubpacket keeps its place in these fields between
// steps, so a subpacket may arrive over several calls; the check register is set on its first
// call, when crc32Active_ is known.
void TZmodem::StartSubpacket() {
    count_ = 0;
    subpacketState_ = 0;
    crcCount_ = 0;
    zdlePending_ = false;
    freshSubpacket_ = true;
}

// True means that the subpacket is over, good or bad, and the status tells which frame end or
// error it was. False means that the input ran out before the end, or a cancel, which the status
// shows too.
bool TZmodem::ReadDataSubpacket() {
    uint8_t raw = 0;
    if (freshSubpacket_) {
        freshSubpacket_ = false;
        SetStatusCode(kStatusOk);
        checkRegister_ = crc32Active_ ? 0xFFFFFFFF : 0;
    }
    while (TakeLineByte(raw, true)) {
        // The sender escapes these two bytes inside data, so a plain one comes from flow control.
        if (subpacketState_ == 0 && !zdlePending_ && (raw == kXON || raw == 0x13))
            continue; // flow control is never data
        if (afterHex_ && count_ == 0 && subpacketState_ == 0 && !zdlePending_ &&
            ((raw & 0x7F) == '\r' || (raw & 0x7F) == '\n'))
            continue; // the line end of the hex header before it
        afterHex_ = false;
        int d = DecodeEscaped(raw);
        if (d < 0) {
            if (StatusCode() == kStatusCancelRequested)
                return false;
            continue;
        }
        // The check covers the frame end as well as the data, and the check bytes are fed too, for
        // VerifyCheck. The cast drops the 0x100 mark that DecodeEscaped adds to a frame end.
        UpdateCheck(uint8_t(d));
        if (subpacketState_ == 0) {
            if (d > 0xFF) {
                frameEnd_ = uint8_t(d);
                subpacketState_ = 1;
                crcCount_ = 0;
                continue;
            }
            // Checked before the store, so a lost frame end cannot run past data_.
            if (count_ >= kReceiveSubpacket) {
                SetStatusCode(kStatusLongPacket);
                ++totalErrors_;
                ++retryCount_;
                return true;
            }
            data_[count_++] = uint8_t(d);
            continue;
        }
        if (d > 0xFF) { // a frame end where the check was due
            SetStatusCode(kStatusBadCrc);
            ++totalErrors_;
            ++retryCount_;
            return true;
        }
        if (++crcCount_ < (crc32Active_ ? 4 : 2))
            continue;
        if (VerifyCheck()) {
            SetStatusCode(frameEnd_ == kZCRCE   ? kStatusZmodemCrcE
                          : frameEnd_ == kZCRCG ? kStatusZmodemCrcG
                          : frameEnd_ == kZCRCQ ? kStatusZmodemCrcQ
                                                : kStatusZmodemCrcW);
        } else {
            SetStatusCode(kStatusBadCrc);
            ++totalErrors_;
            // The error is counted here, so ReceiveData only compares retryCount_ with its limit
            // and does not add to it.
            ++retryCount_;
        }
        return true;
    }
    return false;
}

// Interrupts a sender that may be streaming before it gets a new position. The state to go on with
// is kept in attentionNext_; with an empty string ReceiveAttention goes there directly.
void TZmodem::StartAttention(int16_t next) {
    attentionIndex_ = 0;
    attentionNext_ = next;
    breakOn_ = false;
    timer_.Start(0);
    state_ = kRAttention;
}

// The attention string goes out a byte at a time; a break (0xDD) and a pause (0xDE) are
// timed here, never waited for.
int16_t TZmodem::ReceiveAttention() {
    TKeepStatus keep;
    if (breakOn_) {
        // The signed difference stays right when the tick counter wraps: with the end at 0x10 and
        // the clock at 0xFFFFFFF0 it is -32, so the break goes on.
        if (int32_t(GetTickCount() - breakEndMs_) < 0)
            return kStepWaiting;
        port_->ClearCommBreak();
        breakOn_ = false;
    }
    if (!timer_.Expired())
        return kStepWaiting;
    while (attentionIndex_ < kAttentionSize && attention_[attentionIndex_]) {
        // The index moves on before a break or pause returns, so the next step continues behind
        // that byte rather than repeating it.
        uint8_t b = attention_[attentionIndex_++];
        if (b == 0xDD) {
            port_->SetCommBreak();
            breakOn_ = true;
            breakEndMs_ = GetTickCount() + kBreakMs;
            return kStepWaiting;
        }
        if (b == 0xDE) {
            timer_.Start(kPauseTicks);
            return kStepWaiting;
        }
        port_->PutByte(b);
    }
    state_ = attentionNext_;
    return kStepAgain;
}

// --- Files --------------------------------------------------------------------------------

void TZmodem::OpenReceiveFile() {
    SetStatusCode(kStatusOk);
    verifyPending_ = false;
    resumePosition_ = 0;
    std::error_code ec;
    fs::file_status st = fs::status(fileName_, ec);
    // A missing file is the normal case for a new one; other errors end here with a status of
    // their own.
    if (ec && ec.value() != ENOENT) {
        SetStatusCode(FileErrorStatus(ec.value(), false));
        return;
    }
    bool exists = fs::exists(st);
    // Directories, devices and pipes are refused, since the data may only go into a regular file.
    if (exists && !fs::is_regular_file(st)) {
        SetStatusCode(kStatusZmodemNoOverwrite);
        return;
    }
    if (!exists && (management_ & 0x80)) {
        SetStatusCode(kStatusZmodemNoFile);
        return;
    }
    int64_t start = 0;
    if (exists) {
        int64_t localSize = int64_t(fs::file_size(fileName_, ec));
        int64_t localTime = GetFileUnixTime(fileName_);
        bool newer = stampTime_ > localTime;
        bool refuse = false;
        // For an existing file, 1 takes a newer or a longer one: with equal dates and 500 bytes
        // here, 600 bytes are taken and 500 refused. 2 and 5 take only a newer one, 3 appends, 6
        // takes it unless date and size both match, 7 keeps what is here, and 0 and 4 replace it.
        switch (management_ & 7) {
        case 1:
            refuse = !newer && fileSize_ <= localSize;
            break;
        case 2:
        case 5:
            refuse = !newer;
            break;
        case 3:
            // With 3000 bytes here, filePosition_ becomes 3000 and the first ZRPOS asks the sender
            // to start there. An empty local file gives 0 and is opened like a new one.
            start = localSize;
            break;
        case 6:
            refuse = stampTime_ == localTime && fileSize_ == localSize;
            break;
        case 7:
            refuse = true;
            break;
        default:
            break;
        }
        if (refuse) {
            SetStatusCode(kStatusZmodemNoOverwrite);
            return;
        }
    }
    uint16_t status;
    if (start > 0) {
        status = receiveFile_->OpenInPlace(fileName_, start);
    } else {
        std::string path = fileName_;
        bool renamed = false;
        status = receiveFile_->Open(path, kExistingOverwrite, renamed);
    }
    SetStatusCode(status);
    if (status == kStatusOk) {
        filePosition_ = start;
        OpenPictureView();
    }
}

// A true result from WriteReceiveBlock is a failure; the sender is then told to stop and the
// caller goes to the error state. The position moves only after a successful write, so ZRPOS, ZACK
// and the end-of-file comparison speak of bytes that were written.
bool TZmodem::WriteReceivedData() {
    if (WriteReceiveBlock(data_.data(), uint16_t(count_))) {
        TKeepStatus keep;
        SendAbortSequence();
        return false;
    }
    filePosition_ += int64_t(count_);
    position_ = filePosition_;
    bytesLeft_ = std::max<int64_t>(fileSize_ - filePosition_, 0);
    elapsedTicks_ = transferTimer_.ElapsedTicks();
    return true;
}

// Compares the first subpacket after a resume with what the file holds at that place. The flag is
// cleared first, so this runs once per opened file. At most the length of that subpacket is
// compared: with verifyLength_ 512 and a subpacket of 256 bytes, only 256.
bool TZmodem::VerifyResumedData() {
    verifyPending_ = false;
    uint16_t n = uint16_t(std::min<int64_t>(verifyLength_, int64_t(count_)));
    if (!receiveFile_->Holds(filePosition_, data_.data(), n))
        return false;
    // The picture view shows the whole picture: what was received before comes first.
    FeedExistingPicture(512);
    return true;
}

// --- Send machine -------------------------------------------------------------------------

void TZmodem::BeginSend() {
    TAbstractProtocol::BeginSend();
    ResetCounters();
    BeginProgress();
    progressTimer_.Start(progressInterval_);
    zdlePending_ = false;
    state_ = kSStart;
    fileSent_ = false;
    fileActive_ = false;
    SetStatusCode(kStatusOk);
    // StepSend begins by restoring this value, so an error left by an earlier transfer would
    // otherwise stop the new one.
    savedStatus_ = 0;
}

// Lists the states for which a step calls ReadHeader before the state's method. A new state that
// waits for a header belongs here, or it would not be given one. kROver is left out because it has
// to see each byte itself to find "OO".
bool TZmodem::ReadsHeader(int16_t state) const {
    switch (state) {
    case kSHandshake:
    case kSFileAnswer:
    case kSSubpacket:
    case kSAckWait:
    case kSEofAnswer:
    case kSFinishAnswer:
    case kRHeader:
    case kRDataHeader:
    case kREofHeader:
        return true;
    default:
        return false;
    }
}

// The return value depends on the state method: unless it gives a result of its own, the step asks
// to run again at once when the state changed or a header came in, and to wait when only input or
// draining can help.
int16_t TZmodem::StepSend() {
    SetStatusCode(savedStatus_);
    if (state_ < kSError && savedStatus_ != kStatusCancelRequested && CheckUserAbort()) {
        SetStatusCode(kStatusCancelRequested);
        state_ = kSError;
    }
    if (state_ < kSDone && (refreshNow_ || progressTimer_.Expired())) {
        if (fileActive_)
            elapsedTicks_ = transferTimer_.ElapsedTicks();
        ReportProgress(false, false);
        refreshNow_ = 0;
        progressTimer_.Start(state_ == kSDrain ? 18 : progressInterval_);
    }
    // Taken after the abort check, so that a later difference shows what the header read or the
    // state method did.
    const int16_t entry = state_;
    if (ReadsHeader(state_)) {
        ReadHeader();
        if (StatusCode() == kStatusCancelRequested)
            state_ = kSError;
    }
    int16_t result = RunSendState();
    uint16_t status = StatusCode();
    bool gotHeader = status == kStatusZmodemGotHeader;
    // These two only report on the reader. Saved, they would look like errors to the next step and
    // to SendEnd.
    if (status == kStatusZmodemGotHeader || status == kStatusZmodemNoHeader)
        SetStatusCode(kStatusOk);
    if (readerState_ == 6)
        readerState_ = 0;
    savedStatus_ = StatusCode();
    if (result != kStepByState)
        return result;
    if (state_ >= kSDone)
        return kStepFinished;
    if (state_ != entry || gotHeader)
        return kStepAgain;
    return ReadsHeader(state_) || state_ == kSDrain ? kStepWaiting : kStepAgain;
}

int16_t TZmodem::RunSendState() {
    switch (state_) {
    case kSStart:
        return SendStart();
    case kSHandshake:
        return SendHandshake();
    case kSNextFile:
        return SendNextFile();
    case kSFileHeader:
        return SendFileHeader();
    case kSFileAnswer:
        return SendFileAnswer();
    case kSDataHeader:
        return SendDataHeader();
    case kSEncode:
        return SendEncode();
    case kSSubpacket:
        return SendSubpacket();
    case kSEof:
        return SendEof();
    case kSAckWait:
        return SendAckWait();
    case kSDrain:
        return SendDrain();
    case kSEofAnswer:
        return SendEofAnswer();
    case kSFinish:
        return SendFinish();
    case kSFinishAnswer:
        return SendFinishAnswer();
    case kSError:
        return SendError();
    case kSEnd:
        return SendEnd();
    default:
        SetStatusCode(savedStatus_);
        return kStepFinished;
    }
}

// The text "rz" starts a receiver on a remote shell; the header after it asks that receiver for
// its ZRINIT.
int16_t TZmodem::SendStart() {
    canCount_ = 0;
    PutLine("rz\r");
    SendHexHeader(kZRQINIT, int64_t(0));
    timer_.Start(kHeaderWait);
    retryCount_ = 0;
    state_ = kSHandshake;
    return kStepByState;
}

int16_t TZmodem::SendHandshake() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++retryCount_;
        ++totalErrors_;
        if (retryCount_ > retryLimit_) {
            SetStatusCode(kStatusZmodemNoHandshake);
            state_ = kSError;
        } else {
            SendHexHeader(kZRQINIT, int64_t(0));
            timer_.Start(kHeaderWait);
        }
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    switch (rxType_) {
    case kZRQINIT:
        break;
    case kZRINIT:
        // The first two bytes give the receiver's buffer, low byte first: 00 04 is 1024. Zero
        // means no limit, and EncodeNext then never stops for an acknowledgement on that account.
        receiverBuffer_ = uint32_t(rxData_[0]) | uint32_t(rxData_[1]) << 8;
        // CRC-32 is used only if the option is on here and the receiver says it can.
        crc32Agreed_ = TestOption(kOptionZmodemCrc32) && (rxData_[3] & kCanCrc32);
        checkType_ = crc32Agreed_ ? kCheckCrc32 : kCheckCrc16;
        state_ = kSNextFile;
        break;
    case kZCHALLENGE:
        // Returning the number unchanged is the answer to a challenge; the handshake then goes on
        // waiting for ZRINIT.
        SendHexHeader(kZACK, rxData_);
        break;
    default:
        SendHexHeader(kZNAK, int64_t(0));
        break;
    }
    return kStepByState;
}

int16_t TZmodem::SendNextFile() {
    if (!FetchNextFileName(fileName_)) {
        state_ = kSFinish;
        return kStepByState;
    }
    // Set as soon as a name is found, so SendEnd can tell an empty batch from one whose file
    // failed.
    fileSent_ = true;
    ResetCounters();
    RaiseEvent(kEventSendStart);
    OpenSendFile();
    if (StatusCode() != kStatusOk) {
        TKeepStatus keep;
        SendAbortSequence();
        RaiseEvent(kEventSendFailed);
        // Goes to the end state rather than kSError, since the abort and the failure event are
        // already done. A file that cannot be opened ends the whole batch.
        state_ = kSEnd;
        return kStepByState;
    }
    fileActive_ = true;
    transferTimer_.Start(0);
    txData_[0] = 0;
    txData_[1] = 0;
    txData_[2] = uint8_t(management_ & 7);
    txData_[3] = 0;
    std::string info = BuildFileInfo(GetFileName(), fileSize_, fileUnixTime_);
    count_ = std::min(info.size(), data_.size());
    std::memcpy(data_.data(), info.data(), count_);
    refreshNow_ = 1;
    retryCount_ = 0;
    state_ = kSFileHeader;
    return kStepByState;
}

// The data buffer as a subpacket with its end and check, escaped, into the encode buffer.
static void EncodeSubpacket(std::string& out, const uint8_t* data, size_t n, uint8_t end,
                            bool crc32, uint8_t& last) {
    out.clear();
    for (size_t i = 0; i < n; ++i)
        TZmodem::Escape(out, data[i], last);
    // The mark and the end code go out unescaped, which is how the receiver tells them from data.
    // The check then covers the data and the end code but not the mark.
    out += char(kZDLE);
    out += char(end);
    last = end;
    if (crc32) {
        uint32_t crc = Crc32Of(data, n);
        crc = ~Crc32Feed(crc, end);
        for (int i = 0; i < 4; ++i)
            TZmodem::Escape(out, uint8_t(crc >> (8 * i)), last);
    } else {
        uint16_t crc = Crc16Block(data, n);
        crc = Crc16Block(&end, 1, crc);
        TZmodem::Escape(out, uint8_t(crc >> 8), last);
        TZmodem::Escape(out, uint8_t(crc), last);
    }
    // After this end the sender stops and waits for an answer, so the XON makes sure the receiver
    // is free to give one.
    if (end == kZCRCW)
        out += char(kXON);
}

// May run again for the same file: SendFileAnswer returns here after a timeout or a damaged
// header, with the file information still in data_ and count_.
int16_t TZmodem::SendFileHeader() {
    SendBinaryHeader(kZFILE, txData_);
    EncodeSubpacket(encoded_, data_.data(), count_, kZCRCW, crc32Agreed_, lastSent_);
    PutLine(encoded_);
    position_ = 0;
    bytesLeft_ = 0;
    timer_.Start(kHeaderWait);
    state_ = kSFileAnswer;
    return kStepByState;
}

int16_t TZmodem::SendFileAnswer() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++retryCount_;
        ++totalErrors_;
        if (retryCount_ > retryLimit_) {
            SetStatusCode(kStatusTimeout);
            state_ = kSError;
        } else {
            state_ = kSFileHeader;
        }
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    switch (rxType_) {
    case kZSKIP:
        // Set only for the progress report and cleared right after, since a skipped file is not an
        // error of the batch.
        SetStatusCode(kStatusZmodemSkip);
        ReportProgress(false, false);
        SetStatusCode(kStatusOk);
        CloseSendFile();
        fileActive_ = false;
        RaiseEvent(kEventSendSkipped);
        state_ = kSNextFile;
        break;
    case kZRPOS:
        // The receiver chooses where the data starts, 0 for a new file or further on for a resume.
        // A position beyond the end is cut to the file size.
        filePosition_ = position_ = resumePosition_ = std::min(HeaderPosition(), fileSize_);
        bytesLeft_ = fileSize_ - filePosition_;
        subpacketSize_ = kSendSubpacket;
        blockReduced_ = false;
        state_ = kSDataHeader;
        break;
    case kZCRC: {
        crc32Active_ = crc32Agreed_;
        uint32_t crc = ComputeFileCrc(fileName_, 0);
        if (StatusCode() != kStatusOk) {
            state_ = kSError;
            break;
        }
        if (!crc32Agreed_) {
            // CRC-16 of the file: the CRC-32 register's bytes are not what the peer wants.
            crc = 0;
            std::FILE* f = hostfs::OpenFile(fileName_, hostfs::TOpenFor::kRead);
            if (f) {
                uint8_t buf[4096];
                size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    crc = Crc16Block(buf, n, uint16_t(crc));
                std::fclose(f);
            }
        }
        uint8_t d[4];
        PositionBytes(int64_t(crc), d);
        SendHexHeader(kZCRC, d);
        // Computing the CRC has replaced the header status. Putting it back lets StepSend see that
        // a header was handled and run the next step at once.
        SetStatusCode(kStatusZmodemGotHeader);
        break;
    }
    default:
        break;
    }
    return kStepByState;
}

int16_t TZmodem::SendDataHeader() {
    // Counts the bytes since the last data header against the receiver's buffer. Each acknowledged
    // stop leads back here, so the count begins anew for the next stretch.
    runningTotal_ = 0;
    retryCount_ = 0;
    SendBinaryHeader(kZDATA, filePosition_);
    state_ = kSEncode;
    return kStepByState;
}

void TZmodem::EncodeNext() {
    // After Reposition, four subpackets go at the reduced size and the fifth returns to the full
    // one.
    if (blockReduced_ && ++goodSubpackets_ > 4) {
        blockReduced_ = false;
        subpacketSize_ = kSendSubpacket;
        blockSize_ = kSendSubpacket;
    }
    uint16_t n = subpacketSize_;
    endOfFile_ = ReadSendBlock(data_.data(), n) != 0;
    count_ = n;
    if (receiverBuffer_)
        runningTotal_ += n;
    // The last subpacket ends the frame. Before that a limited receiver gets a stop when its
    // buffer is full: with 4096 bytes and subpackets of 1024, three run on and the fourth asks for
    // a ZACK. Without a limit the data streams on without answers.
    frameEnd_ = endOfFile_                                                     ? kZCRCE
                : receiverBuffer_ && runningTotal_ >= int64_t(receiverBuffer_) ? kZCRCW
                                                                               : kZCRCG;
    EncodeSubpacket(encoded_, data_.data(), count_, frameEnd_, crc32Agreed_, lastSent_);
}

int16_t TZmodem::SendEncode() {
    EncodeNext();
    if (StatusCode() != kStatusOk) {
        TKeepStatus keep;
        SendAbortSequence();
        state_ = kSError;
        return kStepByState;
    }
    // This wait is for room in the output buffer; SendSubpacket gives up if the line takes nothing
    // for that long.
    timer_.Start(longWait_);
    retryCount_ = 0;
    state_ = kSSubpacket;
    return kStepByState;
}

// Goes back to the place named by the receiver's ZRPOS. Output still queued belongs to the old
// place and is dropped, and a fresh data header announces the new one. Sizes above 256 are halved
// each time, so 1024 goes to 512 and then 256, because a shorter subpacket loses less to the next
// error.
void TZmodem::Reposition(bool countError) {
    filePosition_ = position_ = std::min(HeaderPosition(), fileSize_);
    bytesLeft_ = fileSize_ - filePosition_;
    if (countError)
        ++totalErrors_;
    if (subpacketSize_ > 256)
        subpacketSize_ = uint16_t(subpacketSize_ / 2);
    blockSize_ = subpacketSize_;
    blockReduced_ = true;
    goodSubpackets_ = 0;
    TKeepStatus keep;
    port_->FlushOutput();
    state_ = kSDataHeader;
}

int16_t TZmodem::SendSubpacket() {
    uint16_t status = StatusCode();
    // Neither status needs an answer, so the line is free for data. A header that did come in is
    // dealt with before more data goes out.
    if (status == kStatusZmodemNoHeader || status == kStatusTimeout) {
        // The spare room keeps the write from filling the output buffer. Without it the subpacket
        // stays in encoded_ and the next step tries again.
        if (int64_t(port_->OutFree()) > int64_t(encoded_.size()) + 30) {
            PutLine(encoded_);
            filePosition_ += int64_t(count_);
            position_ = filePosition_;
            bytesLeft_ = std::max<int64_t>(fileSize_ - filePosition_, 0);
            refreshNow_ = 1;
            SetStatusCode(kStatusOk);
            if (endOfFile_) {
                retryCount_ = 0;
                state_ = kSEof;
            } else if (frameEnd_ == kZCRCW) {
                timer_.Start(kHeaderWait);
                state_ = kSAckWait;
            } else {
                state_ = kSEncode;
            }
        } else if (timer_.Expired()) {
            SetStatusCode(kStatusBufferFull);
            state_ = kSError;
        }
        return kStepByState;
    }
    if (status == kStatusBadCrc) {
        SendBinaryHeader(kZNAK, int64_t(0));
        return kStepByState;
    }
    switch (rxType_) {
    case kZRINIT:
    case kZACK:
    case kZSKIP:
        break;
    case kZABORT:
    case kZCAN:
    case kZFIN:
        SetStatusCode(kStatusCancelRequested);
        state_ = kSError;
        break;
    case kZRPOS:
        Reposition(true);
        break;
    default:
        SendBinaryHeader(kZNAK, int64_t(0));
        break;
    }
    return kStepByState;
}

int16_t TZmodem::SendEof() {
    SendBinaryHeader(kZEOF, filePosition_);
    timer_.Start(kHeaderWait);
    progressTimer_.Start(18);
    state_ = kSDrain;
    return kStepByState;
}

int16_t TZmodem::SendAckWait() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++totalErrors_;
        // No data is repeated on a guess: a new header goes out at the current position, and a
        // receiver that lacks something answers it with ZRPOS. The limit is on all errors of the
        // file, not on those in a row.
        state_ = totalErrors_ > kDataRetryLimit ? kSError : kSDataHeader;
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    switch (rxType_) {
    case kZACK:
        state_ = kSDataHeader;
        break;
    case kZABORT:
    case kZCAN:
        SetStatusCode(kStatusCancelRequested);
        state_ = kSError;
        break;
    case kZRPOS:
        Reposition(true);
        break;
    default:
        SendBinaryHeader(kZNAK, int64_t(0));
        break;
    }
    return kStepByState;
}

// The wait for the answer starts only when the output is nearly empty; otherwise a slow line with
// much queued data would use it up before the ZEOF had even gone out.
int16_t TZmodem::SendDrain() {
    if (port_->OutCount() <= 1) {
        timer_.Start(finishWait_);
        ResetHeaderReader();
        state_ = kSEofAnswer;
    } else if (timer_.Expired()) {
        SetStatusCode(kStatusTimeout);
        state_ = kSError;
    }
    return kStepByState;
}

int16_t TZmodem::SendEofAnswer() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++retryCount_;
        ++totalErrors_;
        // SendSubpacket cleared retryCount_ and SendEof leaves it alone, so it counts through the
        // repeated ZEOF headers.
        state_ = retryCount_ > kDataRetryLimit ? kSError : kSEof;
        if (state_ == kSError)
            SetStatusCode(kStatusTimeout);
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    switch (rxType_) {
    // A ZRINIT says that the file is complete and the next may come. Only here is the file closed
    // and reported as sent.
    case kZRINIT:
    case kZSKIP: {
        bool skipped = rxType_ == kZSKIP;
        CloseSendFile();
        fileActive_ = false;
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        SetStatusCode(kStatusOk);
        RaiseEvent(skipped ? kEventSendSkipped : kEventSent);
        state_ = kSNextFile;
        break;
    }
    case kZACK:
        // A late acknowledgement of earlier data says nothing about the end of the file, so the
        // wait goes on.
        break;
    case kZABORT:
    case kZCAN:
        SetStatusCode(kStatusCancelRequested);
        state_ = kSError;
        break;
    case kZRPOS:
        Reposition(false);
        break;
    default:
        SendBinaryHeader(kZNAK, int64_t(0));
        break;
    }
    return kStepByState;
}

int16_t TZmodem::SendFinish() {
    SendHexHeader(kZFIN, filePosition_);
    timer_.Start(finishWait_);
    retryCount_ = 0;
    ResetHeaderReader();
    state_ = kSFinishAnswer;
    return kStepByState;
}

// Each file was settled before this, so a timeout or a damaged answer ends the session without an
// error. "OO" goes out only if the receiver's ZFIN really came.
int16_t TZmodem::SendFinishAnswer() {
    uint16_t status = StatusCode();
    if (status == kStatusZmodemNoHeader)
        return kStepByState;
    if (status == kStatusZmodemGotHeader && rxType_ == kZFIN)
        PutLine("OO");
    SetStatusCode(kStatusOk);
    state_ = kSEnd;
    return kStepByState;
}

int16_t TZmodem::SendError() {
    // False for a file already closed or never opened, so the failure event is raised at most once
    // for a file.
    if (fileActive_) {
        TKeepStatus keep;
        CloseSendFile();
        fileActive_ = false;
        RaiseEvent(kEventSendFailed);
    }
    TKeepStatus keep;
    port_->FlushOutput();
    // A cancel goes out last: nothing queued before may hide it.
    if (StatusCode() == kStatusCancelRequested)
        port_->WriteString("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b");
    state_ = kSEnd;
    return kStepByState;
}

int16_t TZmodem::SendEnd() {
    {
        TKeepStatus keep;
        EndProgress();
        FlushLineInput();
    }
    // An otherwise good end without a single file name is reported as such, not as success.
    if (StatusCode() == kStatusOk && !fileSent_)
        SetStatusCode(kStatusNoMatchingFiles);
    state_ = kSDone;
    return kStepByState;
}

// --- Receive machine ----------------------------------------------------------------------

void TZmodem::BeginReceive() {
    TAbstractProtocol::BeginReceive();
    ResetCounters();
    BeginProgress();
    progressTimer_.Start(progressInterval_);
    FlushLineInput();
    // Chooses what ReceiveSendInit sends next; a skipped file sets it to kZSKIP for one reply.
    replyType_ = kZRINIT;
    retryPause_ = false;
    finCount_ = 0;
    crc32Agreed_ = TestOption(kOptionZmodemCrc32);
    crc32Active_ = false; // until a binary header says otherwise
    state_ = kRInit;
    SetStatusCode(kStatusOk);
    savedStatus_ = 0;
}

// Takes the same steps in the same order as StepSend. The switch at the end names states that can
// do nothing until input arrives or a timer runs out; the rest run again at once.
int16_t TZmodem::StepReceive() {
    SetStatusCode(savedStatus_);
    if (state_ < kRError && savedStatus_ != kStatusCancelRequested && CheckUserAbort()) {
        SetStatusCode(kStatusCancelRequested);
        state_ = kRError;
    }
    if (state_ < kRDone && (refreshNow_ || progressTimer_.Expired())) {
        ReportProgress(false, false);
        refreshNow_ = 0;
        progressTimer_.Start(progressInterval_);
    }
    const int16_t entry = state_;
    if (ReadsHeader(state_)) {
        ReadHeader();
        if (StatusCode() == kStatusCancelRequested)
            state_ = kRError;
    }
    int16_t result = RunReceiveState();
    uint16_t status = StatusCode();
    bool gotHeader = status == kStatusZmodemGotHeader;
    if (status == kStatusZmodemGotHeader || status == kStatusZmodemNoHeader)
        SetStatusCode(kStatusOk);
    if (readerState_ == 6)
        readerState_ = 0;
    savedStatus_ = StatusCode();
    if (result != kStepByState)
        return result;
    if (state_ >= kRDone && state_ != kRAttention)
        return kStepFinished;
    if (state_ != entry || gotHeader)
        return kStepAgain;
    switch (state_) {
    case kRSendInit:
    case kRHeader:
    case kRFileData:
    case kRDataHeader:
    case kRData:
    case kREofHeader:
    case kROver:
    case kRDrain:
        return kStepWaiting;
    default:
        return kStepAgain;
    }
}

int16_t TZmodem::RunReceiveState() {
    switch (state_) {
    case kRInit:
        return ReceiveInit();
    case kRSendInit:
        return ReceiveSendInit();
    case kRHeader:
        return ReceiveHeader();
    case kRFileData:
    case kRInitData:
        return ReceiveFileData();
    case kRAckInit:
        return ReceiveAckInit();
    case kRPosition:
        return ReceivePosition();
    case kROpen:
        return ReceiveOpen();
    case kRDataHeader:
        return ReceiveDataHeader();
    case kRData:
        return ReceiveData();
    case kREofHeader:
        return ReceiveEofHeader();
    case kREof:
        return ReceiveEof();
    case kRFinish:
        return ReceiveFinish();
    case kROver:
        return ReceiveOver();
    case kRError:
        return ReceiveError();
    case kRDrain:
        return ReceiveDrain();
    case kREnd:
        return ReceiveEnd();
    case kRAttention:
        return ReceiveAttention();
    default:
        SetStatusCode(savedStatus_);
        return kStepFinished;
    }
}

int16_t TZmodem::ReceiveInit() {
    canCount_ = 0;
    // Zeros in the first two bytes offer a receiver without a buffer limit, so the sender may
    // stream without stopping for a ZACK.
    txData_[0] = txData_[1] = txData_[2] = 0;
    txData_[3] = uint8_t(kCanFullDuplex | kCanOverlapIo | kCanBreak |
                         (TestOption(kOptionZmodemCrc32) ? kCanCrc32 : 0));
    // A short pause before trying again after a failed try; the first ZRINIT of the
    // transfer and of each next file goes at once, the sender waiting for it.
    timer_.Start(retryPause_ ? 9 : -1);
    retryPause_ = false;
    state_ = kRSendInit;
    return kStepByState;
}

int16_t TZmodem::ReceiveSendInit() {
    if (!timer_.Expired())
        return kStepByState;
    if (replyType_ == kZSKIP) {
        SendHexHeader(kZSKIP, int64_t(0));
        // A skip is sent once. If the sender does not react, the next try offers a ZRINIT instead.
        replyType_ = kZRINIT;
    } else {
        SendHexHeader(kZRINIT, txData_);
    }
    ResetHeaderReader();
    timer_.Start(kHeaderWait);
    state_ = kRHeader;
    return kStepByState;
}

int16_t TZmodem::ReceiveHeader() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        if (++retryCount_ < retryLimit_) {
            retryPause_ = true;
            state_ = kRInit;
        } else {
            SetStatusCode(kStatusZmodemNoHandshake);
            state_ = kREnd;
        }
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    timer_.Start(kHeaderWait);
    switch (rxType_) {
    case kZRQINIT:
        state_ = kRInit;
        break;
    case kZSINIT:
        retryCount_ = 0;
        StartSubpacket();
        state_ = kRInitData;
        break;
    case kZFILE:
        conversion_ = rxData_[3];
        transport_ = rxData_[1];
        // Without local management the sender's choice replaces the low three bits. If it makes
        // none, 7 is used, so an existing file is kept: a byte of 0 with the 0x80 bit set here
        // gives 0x87.
        if (!useLocalManagement_) {
            management_ = uint8_t((management_ & 0x80) | (rxData_[2] & 7));
            if ((management_ & 7) == 0)
                management_ |= 7;
        }
        retryCount_ = 0;
        StartSubpacket();
        state_ = kRFileData;
        break;
    case kZFIN:
    case kZCOMPL:
        retryCount_ = 0;
        state_ = kRFinish;
        break;
    case kZFREECNT: {
        int64_t free = hostfs::FreeBytes(downloadDir_.empty() ? "." : downloadDir_);
        // The answer travels in the four position bytes, so more than 0xFFFFFFFF free bytes are
        // reported as that value.
        SendHexHeader(kZACK, std::clamp<int64_t>(free, 0, 0xFFFFFFFF));
        break;
    }
    case kZCOMMAND: {
        // Commands from the remote never run.
        SendHexHeader(kZNAK, int64_t(0));
        break;
    }
    default:
        break;
    }
    return kStepByState;
}

// ZFILE (state 20) and ZSINIT (state 22) data.
int16_t TZmodem::ReceiveFileData() {
    bool isFile = state_ == kRFileData;
    if (ReadDataSubpacket()) {
        uint16_t status = StatusCode();
        if (status == kStatusZmodemCrcW || status == kStatusZmodemCrcE ||
            status == kStatusZmodemCrcG || status == kStatusZmodemCrcQ) {
            SetStatusCode(kStatusOk);
            state_ = isFile ? kROpen : kRAckInit;
        } else {
            // A damaged subpacket is not asked for by itself; after a short pause a new ZRINIT
            // makes the sender begin again with its header.
            retryPause_ = true;
            state_ = kRInit;
        }
        return kStepByState;
    }
    if (StatusCode() == kStatusCancelRequested) {
        state_ = kRError;
        return kStepByState;
    }
    if (!LineByteReady() && timer_.Expired()) {
        if (++retryCount_ < retryLimit_) {
            SendHexHeader(kZNAK, int64_t(0));
            timer_.Start(kHeaderWait);
            if (!isFile) {
                ResetHeaderReader();
                state_ = kRHeader;
            }
        } else {
            state_ = kREnd;
        }
    }
    return kStepByState;
}

int16_t TZmodem::ReceiveAckInit() {
    // Clearing first ends a string shorter than 32 bytes with a NUL and leaves nothing of an
    // earlier, longer one behind.
    attention_.fill(0);
    std::memcpy(attention_.data(), data_.data(), std::min(count_, kAttentionSize));
    SendHexHeader(kZACK, txData_);
    timer_.Start(kHeaderWait);
    ResetHeaderReader();
    state_ = kRHeader;
    return kStepByState;
}

int16_t TZmodem::ReceivePosition() {
    {
        TKeepStatus keep;
        // What is still arriving belongs to the place the sender is about to leave, so it is
        // thrown away before the new position is requested.
        FlushLineInput();
    }
    timer_.Start(kHeaderWait);
    SendHexHeader(kZRPOS, filePosition_);
    bytesLeft_ = std::max<int64_t>(fileSize_ - filePosition_, 0);
    position_ = filePosition_;
    // Later calls for the same file are retries; restarting the timer there would falsify the
    // elapsed time.
    if (firstPosition_) {
        transferTimer_.Start(0);
        firstPosition_ = false;
    }
    ResetHeaderReader();
    zdlePending_ = false;
    state_ = kRDataHeader;
    return kStepByState;
}

int16_t TZmodem::ReceiveOpen() {
    // Parsed first, since the data buffer holds the file information only until the first data
    // arrives. The position is then zeroed before OpenReceiveFile, which may move it forward for a
    // resume.
    TFileInfo info = ParseFileInfo(data_.data(), count_);
    ResetCounters();
    fileSize_ = bytesLeft_ = info.size;
    position_ = 0;
    filePosition_ = 0;
    receiveLimit_ = -1;
    // The sender's date is used unless it sent none or the option asks for the system's date.
    stampTime_ =
        info.unixTime > 0 && !TestOption(kOptionSystemDate) ? info.unixTime : CurrentUnixTime();
    fileUnixTime_ = stampTime_;
    fileDateTime_ = UnixToDosTime(stampTime_);
    if (!SetIncomingFileName(info.name)) {
        SetStatusCode(kStatusPathNotFound);
        state_ = kRError;
        return kStepByState;
    }
    RaiseEvent(kEventReceiveStart);
    // The reply goes out through the usual start state, where ReceiveSendInit sends ZSKIP instead
    // of ZRINIT.
    auto skip = [this] {
        replyType_ = kZSKIP;
        RaiseEvent(kEventReceiveSkipped);
        refreshNow_ = 1;
        state_ = kRInit;
    };
    if (!acceptFile_(*this)) {
        skip();
        SetStatusCode(kStatusZmodemNoOverwrite);
        return kStepByState;
    }
    OpenReceiveFile();
    uint16_t status = StatusCode();
    if (status == kStatusOk) {
        refreshNow_ = 1;
        firstPosition_ = true;
        state_ = kRPosition;
    } else if (status == kStatusZmodemNoFile || status == kStatusZmodemNoOverwrite) {
        skip();
    } else {
        TKeepStatus keep;
        SendAbortSequence();
        state_ = kRError;
    }
    return kStepByState;
}

// Counts an error and asks for the data again from filePosition_, with the attention string first
// if the sender may be streaming. The twenty-first error without a good ZDATA between aborts the
// transfer, and only then is the result true.
bool TZmodem::DataHeaderError(bool attention) {
    ++retryCount_;
    ++totalErrors_;
    if (retryCount_ > kDataRetryLimit) {
        SendAbortSequence();
        SetStatusCode(kStatusTooManyErrors);
        state_ = kRError;
        return true;
    }
    if (attention)
        StartAttention(kRPosition);
    else
        state_ = kRPosition;
    return false;
}

int16_t TZmodem::ReceiveDataHeader() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++retryCount_;
        ++totalErrors_;
        if (retryCount_ <= retryLimit_) {
            state_ = kRPosition;
        } else {
            SetStatusCode(kStatusZmodemNoHandshake);
            state_ = kRError;
        }
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    switch (rxType_) {
    case kZFILE:
        // A repeated file header means that our ZRPOS was lost, so it is sent again; the file is
        // already open.
        state_ = kRPosition;
        break;
    case kZDATA:
        // The header carries only 32 bits, so a position of 0x100000400 is matched by 0x400.
        if (HeaderPosition() == (filePosition_ & 0xFFFFFFFF)) {
            retryCount_ = 0;
            StartSubpacket();
            timer_.Start(kHeaderWait);
            state_ = kRData;
        } else {
            DataHeaderError(true);
        }
        break;
    case kZNAK:
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        // A sender that refuses our header is not streaming data, so no attention string is
        // needed.
        DataHeaderError(false);
        break;
    case kZEOF:
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        eofPosition_ = HeaderPosition();
        SetStatusCode(kStatusEndOfFile);
        state_ = kREof;
        break;
    default:
        DataHeaderError(true);
        break;
    }
    return kStepByState;
}

int16_t TZmodem::ReceiveData() {
    if (LineByteReady()) {
        // Restarted whenever input is there, so the timeout measures silence and not the length of
        // the subpacket.
        timer_.Start(kHeaderWait);
        if (!ReadDataSubpacket()) {
            if (StatusCode() == kStatusCancelRequested)
                state_ = kRError;
            return kStepByState;
        }
        uint16_t status = StatusCode();
        switch (status) {
        case kStatusZmodemCrcE:
        case kStatusZmodemCrcW:
        case kStatusZmodemCrcQ:
        case kStatusZmodemCrcG:
            // The check comes before the write, because the first subpacket would otherwise
            // overwrite the very bytes it is compared with.
            if (verifyPending_ && !VerifyResumedData()) {
                HandleFileMismatch();
                break;
            }
            if (!WriteReceivedData()) {
                state_ = kRError;
                break;
            }
            SetStatusCode(kStatusOk);
            // The frame end decides what follows: E expects the end-of-file header, W is
            // acknowledged and followed by a new data header, Q is acknowledged while the data
            // runs on, and G runs on without an answer.
            if (status == kStatusZmodemCrcE) {
                ResetHeaderReader();
                retryCount_ = 0;
                state_ = kREofHeader;
            } else if (status == kStatusZmodemCrcW) {
                SendHexHeader(kZACK, filePosition_);
                ResetHeaderReader();
                state_ = kRDataHeader;
            } else if (status == kStatusZmodemCrcQ) {
                SendHexHeader(kZACK, filePosition_);
            }
            break;
        case kStatusCancelRequested:
            state_ = kRError;
            break;
        default: // bad check or too long
            if (retryCount_ < kDataRetryLimit) {
                SetStatusCode(kStatusOk);
                StartAttention(kRPosition);
            } else {
                SetStatusCode(kStatusZmodemGarbage);
                state_ = kRError;
            }
            break;
        }
        refreshNow_ = 1;
        // Needed after errors as well as after good data; without it the next subpacket would be
        // added to the old count and check.
        StartSubpacket();
        return kStepByState;
    }
    if (timer_.Expired()) {
        if (++retryCount_ >= kDataRetryLimit) {
            state_ = kRError;
        } else {
            ++totalErrors_;
            StartAttention(kRPosition);
        }
    }
    return kStepByState;
}

void TZmodem::EndFileReceived() {
    SetStatusCode(kStatusEndOfFile);
    ReportProgress(false, false);
    CloseReceiveFile();
    // The status was set just before the close, so finding it unchanged means that closing the
    // file reported no error.
    if (StatusCode() == kStatusEndOfFile) {
        SetStatusCode(kStatusOk);
        // An event result other than the event itself stops the batch, even though this file is
        // complete.
        if (RaiseEvent(kEventReceived) != kEventReceived) {
            state_ = kRError;
            return;
        }
    } else {
        RaiseEvent(kEventReceiveFailed);
    }
    SetStatusCode(kStatusOk);
    // The ZRINIT sent from there also answers the sender's ZEOF and invites the next file. A
    // failed close takes the same way, so the batch goes on.
    state_ = kRInit;
}

int16_t TZmodem::ReceiveEofHeader() {
    uint16_t status = StatusCode();
    if (status == kStatusTimeout || status == kStatusBadCrc) {
        ++retryCount_;
        ++totalErrors_;
        if (retryCount_ <= retryLimit_) {
            state_ = kRPosition;
        } else {
            SetStatusCode(kStatusZmodemNoHandshake);
            state_ = kRError;
        }
        return kStepByState;
    }
    if (status != kStatusZmodemGotHeader)
        return kStepByState;
    if (rxType_ == kZEOF) {
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        eofPosition_ = HeaderPosition();
        state_ = kREof;
        return kStepByState;
    }
    // Only ZEOF fits here. Another header, even a ZDATA, is answered with a ZRPOS for the current
    // position.
    DataHeaderError(true);
    return kStepByState;
}

// A file ends only where all its bytes were written.
int16_t TZmodem::ReceiveEof() {
    if (eofPosition_ == (filePosition_ & 0xFFFFFFFF))
        EndFileReceived();
    else
        state_ = kRPosition;
    return kStepByState;
}

int16_t TZmodem::ReceiveFinish() {
    SendHexHeader(kZFIN, filePosition_);
    // Two waits start together: this one for a ZFIN to be repeated, the other for a quiet line,
    // which input keeps restarting.
    timer_.Start(finishWait_);
    quietTimer_.Start(kOverQuietTicks);
    oCount_ = 0;
    ResetHeaderReader();
    state_ = kROver;
    return kStepByState;
}

// Every file is closed by now: the sender's "OO" only ends the session. A sender that
// missed our ZFIN sends its own again and gets ours again; a line that stays quiet after
// our ZFIN means the "OO" was lost or the sender gave up, and the session ends soon.
int16_t TZmodem::ReceiveOver() {
    uint8_t c = 0;
    while (TakeLineByte(c, false)) {
        quietTimer_.Start(kOverQuietTicks);
        if (c == 'O' && ++oCount_ >= 2) {
            state_ = kREnd;
            return kStepByState;
        }
        // A byte that is neither "O" nor a header's nor a header's line end: the sender has
        // gone without its "OO" (the standard sender sends none), and the host speaks again.
        if (readerState_ == 0 && c != 'O' && c != kZPAD && !IsHeaderTrailer(c)) {
            // The "O" bytes counted so far were not the closing "OO" after all but the start of
            // the host's text. With "OK" arriving, one "O" has been counted when "K" comes, and
            // "OK" is handed on whole.
            leftInput_.assign(oCount_, 'O');
            leftInput_.push_back(char(c));
            state_ = kREnd;
            return kStepByState;
        }
        SetStatusCode(kStatusZmodemNoHeader);
        FeedHeaderByte(c);
        if (StatusCode() == kStatusZmodemGotHeader) {
            ResetHeaderReader();
            // The count is shared with the timeout below, so repeated ZFINs and silences together
            // use up finishTries_. With 0 or 1 tries ours is not sent a second time.
            if (rxType_ == kZFIN && ++finCount_ < finishTries_) {
                SetStatusCode(kStatusOk);
                state_ = kRFinish;
                return kStepByState;
            }
        }
    }
    SetStatusCode(kStatusOk);
    if (quietTimer_.Expired()) {
        state_ = kREnd;
    } else if (timer_.Expired()) {
        if (++finCount_ < finishTries_)
            state_ = kRFinish;
        else
            state_ = kREnd;
    }
    return kStepByState;
}

int16_t TZmodem::ReceiveError() {
    if (receiveFile_->IsOpen()) {
        TKeepStatus keep;
        CloseReceiveFile();
        RaiseEvent(kEventReceiveFailed);
    }
    // Gives a cancel that is still queued time to leave the port before the transfer ends.
    if (port_->OutCount() > 0) {
        timer_.Start(longWait_);
        state_ = kRDrain;
    } else {
        state_ = kREnd;
    }
    return kStepByState;
}

int16_t TZmodem::ReceiveDrain() {
    // The timer bounds the wait, so a line that takes no more output cannot hold up the end.
    if (port_->OutCount() <= 1 || timer_.Expired())
        state_ = kREnd;
    return kStepByState;
}

// Input is not flushed here, unlike in SendEnd: what came after the session may be the host's and
// can be fetched with TakeLeftInput.
int16_t TZmodem::ReceiveEnd() {
    {
        TKeepStatus keep;
        EndProgress();
    }
    state_ = kRDone;
    return kStepByState;
}

// --- Crash recovery -----------------------------------------------------------------------

void TRecoverZmodem::OpenFresh() {
    std::string path = fileName_;
    bool renamed = false;
    uint16_t status = receiveFile_->Open(path, kExistingOverwrite, renamed);
    SetStatusCode(status);
    if (status == kStatusOk) {
        // Set only after a successful open; the following ZRPOS then asks for the file from its
        // beginning.
        filePosition_ = resumePosition_ = 0;
        OpenPictureView();
    }
}

// The choice in management_ plays no part here. A missing file is opened fresh, one no longer than
// the incoming file is resumed, and a longer one cannot be its beginning, so OpenByPolicy decides.
void TRecoverZmodem::OpenReceiveFile() {
    SetStatusCode(kStatusOk);
    resumePosition_ = 0;
    verifyPending_ = false;
    filePosition_ = 0;
    std::error_code ec;
    fs::file_status st = fs::status(fileName_, ec);
    if (ec && ec.value() != ENOENT) {
        SetStatusCode(FileErrorStatus(ec.value(), false));
        return;
    }
    if (!fs::exists(st)) {
        OpenFresh();
        return;
    }
    // Only a regular file is written to.
    if (!fs::is_regular_file(st)) {
        SetStatusCode(kStatusZmodemNoOverwrite);
        return;
    }
    int64_t local = int64_t(fs::file_size(fileName_, ec));
    if (ec) {
        SetStatusCode(FileErrorStatus(ec.value(), false));
        return;
    }
    if (fileSize_ >= local) {
        // Steps back up to 512 bytes so that the end of the local file is sent again and can be
        // compared. 2000 bytes here give a start of 1488 and a length of 512; 300 bytes give 0 and
        // 300. A file of equal size goes the same way.
        int64_t start = local > 512 ? local - 512 : 0;
        verifyLength_ = local > 512 ? 512 : local;
        uint16_t status = receiveFile_->OpenInPlace(fileName_, start);
        SetStatusCode(status);
        if (status != kStatusOk)
            return;
        // An empty local file has nothing to compare.
        verifyPending_ = verifyLength_ > 0;
        filePosition_ = resumePosition_ = start;
        OpenPictureView();
        return;
    }
    if (!OpenByPolicy())
        SetStatusCode(kStatusZmodemNoOverwrite);
}

// Tries a new name first and a replacement second, each only if the user's settings allow it.
// False means that neither worked, and the callers then skip the file.
bool TRecoverZmodem::OpenByPolicy() {
    const TZevlinConfig& c = Settings().Config;
    std::error_code ec;
    if (c.AutoIncrement) {
        std::string unique = MakeUniqueFileName(fileName_);
        // The proposed name must fit the path buffer and must not be taken, or it is not used.
        if (unique.size() < kProtoPathSize && !fs::exists(unique, ec)) {
            SetFileName(unique);
            OpenFresh();
            if (StatusCode() == kStatusOk)
                return true;
        }
    }
    if (c.OverwriteOld) {
        OpenFresh();
        return StatusCode() == kStatusOk;
    }
    return false;
}

// The user's file keeps what it held: a new name first, then a replacement that takes its
// place only once whole, else the file is skipped.
void TRecoverZmodem::HandleFileMismatch() {
    // The resumed file is let go before OpenByPolicy opens another through the same object.
    receiveFile_->Abandon();
    if (OpenByPolicy()) {
        // OpenFresh has set the position to 0, so the ZRPOS sent from there makes the sender start
        // the file over.
        state_ = kRPosition;
        return;
    }
    SetStatusCode(kStatusOk);
    replyType_ = kZSKIP;
    RaiseEvent(kEventReceiveSkipped);
    state_ = kRInit;
    refreshNow_ = 1;
}
