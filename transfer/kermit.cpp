#include "transfer/kermit.h"

#include <algorithm>
#include <cstring>

#include "app/transfer_status.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace {

enum : int16_t {
    kSendInit = 0,
    kSendInitHeader = 1,
    kSendInitAnswer = 2,
    kSendOpenFile = 3,
    kSendFileHeader = 4,
    kSendFileHeaderRead = 5,
    kSendFileAnswer = 6,
    kSendEncode = 7,
    kSendSlot = 8,
    kSendDataHeader = 9,
    kSendDataAnswer = 10,
    kSendEof = 11,
    kSendEofHeader = 12,
    kSendEofAnswer = 13,
    kSendBreak = 14,
    kSendBreakHeader = 15,
    kSendBreakAnswer = 16,
    kSendDone = 17,
    kSendAbortWait = 18,
    kSendErrorEnd = 19,
    kSendFinished = 20,
    kRecvStart = 21,
    kRecvInitHeader = 22,
    kRecvInitData = 23,
    kRecvFileHeader = 24,
    kRecvFileData = 25,
    kRecvDataHeader = 26,
    kRecvData = 27,
    kRecvDone = 28,
    kRecvAbortWait = 29,
    kRecvErrorEnd = 30,
    kRecvFinished = 31,
};

constexpr uint16_t kAnswerWait = 182;
constexpr uint8_t kSlotRetryLimit = 10;
// Room beyond a packet that the transmit queue must have before it is written.
constexpr uint16_t kSlotRoom = 20;

bool WaitingState(int16_t s) {
    switch (s) {
    case kSendInitHeader:
    case kSendInitAnswer:
    case kSendFileHeaderRead:
    case kSendFileAnswer:
    case kSendSlot:
    case kSendDataHeader:
    case kSendDataAnswer:
    case kSendEofHeader:
    case kSendEofAnswer:
    case kSendBreakHeader:
    case kSendBreakAnswer:
    case kSendAbortWait:
    case kRecvInitHeader:
    case kRecvInitData:
    case kRecvFileHeader:
    case kRecvFileData:
    case kRecvDataHeader:
    case kRecvData:
    case kRecvAbortWait:
        return true;
    default:
        return false;
    }
}

int16_t BaseCheckOf(uint8_t chkt) {
    return chkt == '2' ? kCheckSum2 : chkt == '3' ? kCheckKermit : kCheckSum;
}

uint8_t Seq(int n) {
    return uint8_t(n & 63);
}

} // namespace

TKermit::TKermit(TAbstractPort* port, const TKermitParameters& parameters, uint16_t options)
    : TAbstractProtocol(port, options), own_(parameters), partner_(PartnerDefaults()) {
    protocolNumber_ = 8;
    batch_ = 1;
    SetBlockOverhead(20, 1000);
    packet_.assign(kKermitMaxData + 8, 0);
    fileBuffer_.assign(kKermitMaxData, 0);
    outData_.assign(kKermitMaxData + 8, 0);
    decodeBuffer_.assign(size_t(kKermitMaxData) * (kKermitMaxNormal + 1), 0);
    if (own_.chkt < '1' || own_.chkt > '3')
        own_.chkt = '1';
    checkType_ = BaseCheckOf(own_.chkt);
    blockSize_ = own_.longLength ? own_.longLength : own_.maxl;
    windowSize_ = uint8_t(std::clamp<int>(own_.windo, 1, kKermitMaxWindow));
    receiveMode_ = 1;
    SizeWindow();
}

// --- Settings ---------------------------------------------------------------------------

void TKermit::SetLongPacketLength(uint16_t n) {
    if (n > kKermitMaxData) {
        SetStatusCode(kStatusProgramError);
        return;
    }
    if (n) {
        options_ |= kOptionKermitLong;
        own_.capas |= kCapasLongPackets;
        own_.longLength = n;
        blockSize_ = n;
    } else {
        options_ &= uint16_t(~kOptionKermitLong);
        own_.capas &= uint8_t(~kCapasLongPackets);
        own_.longLength = 0;
        blockSize_ = 80;
    }
    SizeWindow();
}

void TKermit::SetWindowSize(uint16_t n) {
    if (n > kKermitMaxWindow) {
        SetStatusCode(kStatusProgramError);
        return;
    }
    if (n) {
        options_ |= kOptionKermitWindows;
        own_.capas |= kCapasWindows;
        own_.windo = uint8_t(n);
        windowSize_ = uint8_t(n);
    } else {
        options_ &= uint16_t(~kOptionKermitWindows);
        own_.capas &= uint8_t(~kCapasWindows);
        own_.windo = 0;
        windowSize_ = 1;
    }
    SizeWindow();
}

void TKermit::SetPadding(uint8_t padChar, uint8_t padCount) {
    own_.padc = padChar;
    own_.npad = padCount;
}

void TKermit::SetParameters(const TKermitParameters& p) {
    own_ = p;
    if (own_.chkt < '1' || own_.chkt > '3')
        own_.chkt = '1';
    checkType_ = BaseCheckOf(own_.chkt);
}

void TKermit::SetMaxPacket(uint8_t n) {
    if (n > 92) {
        SetStatusCode(kStatusProgramError);
        return;
    }
    own_.maxl = n;
}

void TKermit::SetCheckType(int16_t type) {
    switch (type) {
    case kCheckSum:
        own_.chkt = '1';
        break;
    case kCheckSum2:
        own_.chkt = '2';
        break;
    case kCheckKermit:
        own_.chkt = '3';
        break;
    default:
        SetStatusCode(kStatusProgramError);
        own_.chkt = '1';
        break;
    }
    checkType_ = BaseCheckOf(own_.chkt);
}

// --- Packets ----------------------------------------------------------------------------

// The check in force; its type number is also its count of characters.
int TKermit::CheckLength() const {
    return negotiated_ ? chkt_ - '0' : 1;
}

void TKermit::SendPacket(uint8_t type, uint8_t seq, const uint8_t* data, size_t count) {
    TKeepStatus keep;
    // The S packet and its answer go with a one-character check.
    int check = type == 'S' ? 1 : CheckLength();
    std::string p =
        BuildPacket(type, seq, data, count, check, partner_.npad, partner_.padc, partner_.eol);
    port_->WriteBlock(p.data(), int16_t(p.size()));
}

void TKermit::SendAck(uint8_t seq, const uint8_t* data, size_t count) {
    SendPacket('Y', seq, data, count);
}

void TKermit::SendNak(uint8_t seq) {
    SendPacket('N', seq, nullptr, 0);
}

void TKermit::SendErrorPacket(const char* text) {
    seq_ = Seq(seq_ + 1);
    size_t n = std::min(std::strlen(text), size_t(kKermitMaxNormal - 10));
    SendPacket('E', seq_, reinterpret_cast<const uint8_t*>(text), n);
    errorSent_ = true;
}

void TKermit::SendInitPacket(uint8_t type, uint8_t seq, const TKermitParameters& p) {
    uint8_t data[13];
    size_t n = EncodeSendInit(p, data);
    SendPacket(type, seq, data, n);
}

bool TKermit::NextByte(uint8_t& byte) {
    if (!port_)
        return false;
    if (!inBuffer_.Holds()) {
        // Reading reports the port's errors in the status, which is the packet's here.
        TKeepStatus keep;
        if (!inBuffer_.Refill(*port_))
            return false;
    }
    return inBuffer_.Next(*port_, byte);
}

std::string TKermit::TakeLeftInput() {
    std::string left = inBuffer_.TakeRest();
    // The last packet's line end is the session's, not the host's.
    if (!left.empty() && uint8_t(left[0]) == own_.eol)
        left.erase(0, 1);
    return left;
}

size_t TKermit::SendCapacity() const {
    size_t check = size_t(CheckLength());
    size_t limit;
    if (longAgreed_)
        limit = size_t(sendLong_) - check - 5;
    else
        limit = size_t(std::min<uint8_t>(partner_.maxl, kKermitMaxNormal)) - 2 - check;
    return std::min<size_t>(limit, kKermitMaxData);
}

size_t TKermit::ReceiveLimit(bool extended) const {
    int check = CheckLength();
    // The count after the length field is what was announced; common peers count one
    // character more (the length field's own), which is taken.
    int count;
    if (!negotiated_)
        count = extended ? 0 : kKermitMaxNormal;
    else if (extended)
        count = longAgreed_ ? own_.longLength + 1 - check : 0;
    else
        count = std::min<int>(
            std::max<int>(own_.maxl, longAgreed_ ? std::min<int>(own_.longLength, 94) : 0) + 1,
            kKermitMaxNormal);
    int limit = extended ? count : count - 2 - check;
    return size_t(std::clamp(limit, 0, int(kKermitMaxData)));
}

uint16_t TKermit::ReadPacketHeader() {
    uint8_t b;
    while (headerState_ < 7 && NextByte(b)) {
        if (b == kKermitMark) {
            // A mark always starts a packet: whatever came before was cut off.
            check_.Reset();
            headerState_ = 1;
            continue;
        }
        int v = UnChar(b);
        switch (headerState_) {
        case 0:
            continue;
        case 1:
            check_.Feed(b);
            length_ = v;
            extended_ = v == 0;
            headerState_ = v == 0 || (v >= 3 && v <= kKermitMaxNormal) ? 2 : 0;
            break;
        case 2:
            check_.Feed(b);
            inSeq_ = uint8_t(v);
            headerState_ = v >= 0 && v < 64 ? 3 : 0;
            break;
        case 3:
            check_.Feed(b);
            inType_ = b;
            headerState_ = extended_ ? 4 : 7;
            break;
        case 4:
            check_.Feed(b);
            length_ = v * 95;
            headerState_ = v >= 0 && v < 95 ? 5 : 0;
            break;
        case 5:
            check_.Feed(b);
            length_ += v;
            headerSum_ = check_.sum;
            headerState_ = v >= 0 && v < 95 ? 6 : 0;
            break;
        case 6:
            check_.Feed(b);
            if (b != Check1(headerSum_)) {
                headerState_ = 0;
                return SetStatusCode(kStatusBadCrc);
            }
            length_ += 2;
            headerState_ = 7;
            break;
        }
        if (headerState_ == 0)
            return SetStatusCode(kStatusBadCrc);
    }
    if (headerState_ < 7)
        return SetStatusCode(kStatusKermitNoHeader);
    int check = inType_ == 'S' ? 1 : CheckLength();
    int data = length_ - 2 - check;
    if (data < 0 || size_t(data) > ReceiveLimit(extended_)) {
        headerState_ = 0;
        return SetStatusCode(kStatusBadCrc);
    }
    dataLength_ = uint16_t(data);
    dataRead_ = 0;
    checkRead_ = 0;
    return SetStatusCode(kStatusKermitHeader);
}

uint16_t TKermit::ReadPacketData() {
    uint8_t b;
    int checkLength = inType_ == 'S' ? 1 : CheckLength();
    while (NextByte(b)) {
        if (b == kKermitMark) {
            check_.Reset();
            headerState_ = 1;
            return SetStatusCode(kStatusBadCrc);
        }
        if (dataRead_ < dataLength_) {
            packet_[dataRead_++] = b;
            check_.Feed(b);
            continue;
        }
        checkChars_[checkRead_++] = b;
        if (checkRead_ < checkLength)
            continue;
        uint8_t want[3];
        check_.Characters(checkLength, want);
        headerState_ = 0;
        if (std::memcmp(want, checkChars_, size_t(checkLength)) != 0)
            return SetStatusCode(kStatusBadCrc);
        if (inType_ == 'D' || inType_ == 'F') {
            const TKermitQuoting& q = receiveQuoting_;
            if (DecodeData(q, packet_.data(), dataLength_, nullptr, 0) < 0)
                return SetStatusCode(kStatusBadCrc);
        }
        return SetStatusCode(kStatusKermitData);
    }
    return SetStatusCode(kStatusKermitNoData);
}

void TKermit::NegotiateKermitParameters(bool receiver) {
    SetStatusCode(kStatusOk);
    partner_ = DecodeSendInit(packet_.data(), dataLength_);
    sendQuoting_ = TKermitQuoting{};
    sendQuoting_.qctl = own_.qctl;
    uint8_t rept = partner_.rept == own_.rept && UsablePrefix(own_.rept) ? own_.rept : 0;
    uint8_t qbin = 0;
    if (UsablePrefix(partner_.qbin))
        qbin = partner_.qbin;
    else if (UsablePrefix(own_.qbin) && partner_.qbin == 'Y')
        qbin = own_.qbin;
    sendQuoting_.rept = rept;
    sendQuoting_.qbin = qbin;
    receiveQuoting_ = sendQuoting_;
    receiveQuoting_.qctl = partner_.qctl;

    longAgreed_ = (partner_.capas & kCapasLongPackets) && TestOption(kOptionKermitLong);
    if (longAgreed_) {
        uint16_t theirs = partner_.longLength ? partner_.longLength : 500;
        sendLong_ = std::min<uint16_t>(std::min<uint16_t>(theirs, own_.longLength), kKermitMaxData);
        if (sendLong_ < 20)
            longAgreed_ = false;
    }
    if ((partner_.capas & kCapasWindows) && TestOption(kOptionKermitWindows)) {
        int theirs = partner_.windo & 0x1F;
        windowSize_ =
            uint8_t(std::clamp<int>(std::min<int>(own_.windo, theirs), 1, kKermitMaxWindow));
    } else {
        windowSize_ = 1;
    }
    if (receiver)
        chkt_ = partner_.chkt;
    else
        chkt_ = partner_.chkt == own_.chkt ? own_.chkt : '1';
    checkType_ = BaseCheckOf(chkt_);
    SetBlockOverhead(20, windowSize_ > 1 ? 5 : 1000);
    blockSize_ = longAgreed_ ? sendLong_ : partner_.maxl;
}

void TKermit::SizeWindow() {
    size_t size = kKermitMaxData;
    if (negotiated_)
        size = direction_ == kDirectionSend ? SendCapacity()
                                            : std::max(ReceiveLimit(false), ReceiveLimit(true));
    slotSize_ = std::max<size_t>(size, 1);
    slots_.assign(windowSize_, TSlot{});
    windowBuffer_.assign(slotSize_ * windowSize_, 0);
    tail_ = count_ = current_ = 0;
}

// --- Step skeleton ----------------------------------------------------------------------

void TKermit::BeginSend() {
    TAbstractProtocol::BeginSend();
    ResetCounters();
    receivingFile_ = false;
    refreshNow_ = 1;
    headerState_ = 0;
    savedStatus_ = 0;
    negotiated_ = false;
    longAgreed_ = false;
    errorSent_ = false;
    partner_ = PartnerDefaults();
    windowSize_ = 1;
    SizeWindow();
    BeginProgress();
    SetStatusCode(kStatusOk);
    state_ = kSendInit;
}

void TKermit::BeginReceive() {
    TAbstractProtocol::BeginReceive();
    ResetCounters();
    receivingFile_ = false;
    refreshNow_ = 1;
    headerState_ = 0;
    savedStatus_ = 0;
    negotiated_ = false;
    longAgreed_ = false;
    errorSent_ = false;
    partner_ = PartnerDefaults();
    windowSize_ = 1;
    SizeWindow();
    BeginProgress();
    progressTimer_.Start(progressInterval_);
    SetStatusCode(kStatusOk);
    state_ = kRecvStart;
}

int16_t TKermit::StepSend() {
    return Step(true);
}

int16_t TKermit::StepReceive() {
    return Step(false);
}

int16_t TKermit::Step(bool sending) {
    int16_t finished = sending ? kSendFinished : kRecvFinished;
    if (state_ >= finished)
        return kStepFinished;
    SetStatusCode(savedStatus_);
    bool ending = state_ == kSendAbortWait || state_ == kSendErrorEnd || state_ == kRecvAbortWait ||
                  state_ == kRecvErrorEnd;
    if (!ending && savedStatus_ != kStatusCancelRequested && CheckUserAbort()) {
        SetStatusCode(kStatusCancelRequested);
        timer_.Start(kAnswerWait);
        state_ = sending ? kSendAbortWait : kRecvAbortWait;
    }
    if (refreshNow_ || progressTimer_.Expired()) {
        if (fileTimerRunning_)
            elapsedTicks_ = transferTimer_.ElapsedTicks();
        ReportProgress(false, false);
        refreshNow_ = 0;
        progressTimer_.Start(progressInterval_);
    }
    int16_t entry = state_;
    if (sending)
        RunSendState();
    else
        RunReceiveState();
    uint16_t status = StatusCode();
    if (status == kStatusKermitHeader || status == kStatusKermitNoHeader ||
        status == kStatusKermitData || status == kStatusKermitNoData)
        status = kStatusOk;
    savedStatus_ = SetStatusCode(status);
    if (state_ >= finished)
        return kStepFinished;
    return WaitingState(entry) ? WaitingUnlessMoved(entry, state_) : int16_t(kStepAgain);
}

bool TKermit::RetryExhausted() {
    refreshNow_ = 1;
    if (StatusCode() == kStatusCancelRequested)
        return true;
    ++blockErrors_;
    ++totalErrors_;
    return blockErrors_ > retryLimit_;
}

// 0 nothing yet, 1 complete, 2 error (another try), 3 errors exhausted.
int TKermit::ReadPacket(bool header) {
    uint16_t status = header ? ReadPacketHeader() : ReadPacketData();
    if (status == kStatusKermitHeader || status == kStatusKermitData)
        return 1;
    if (status == kStatusKermitNoHeader || status == kStatusKermitNoData) {
        if (!timer_.Expired())
            return 0;
        headerState_ = 0;
        SetStatusCode(kStatusTimeout);
    }
    return RetryExhausted() ? 3 : 2;
}

bool TKermit::IsPartnerError() {
    if (inType_ != 'E')
        return false;
    errorSent_ = true;
    SetStatusCode(kStatusHostCancel);
    return true;
}

// --- Send machine -----------------------------------------------------------------------

int16_t TKermit::RunSendState() {
    switch (state_) {
    case kSendInit:
        return SendStateInit();
    case kSendInitHeader:
        return SendStateRead(true, kSendInitAnswer, kSendInit);
    case kSendInitAnswer:
        return SendStateInitAnswer();
    case kSendOpenFile:
        return SendStateOpenFile();
    case kSendFileHeader:
        return SendStateFileHeader();
    case kSendFileHeaderRead:
        return SendStateRead(true, kSendFileAnswer, kSendFileHeader);
    case kSendFileAnswer:
        return SendStateFileAnswer();
    case kSendEncode:
        return SendStateEncode();
    case kSendSlot:
        return SendStateSlot();
    case kSendDataHeader:
        return SendStateDataHeader();
    case kSendDataAnswer:
        return SendStateDataAnswer();
    case kSendEof:
        return SendStateEof();
    case kSendEofHeader:
        return SendStateRead(true, kSendEofAnswer, kSendEof);
    case kSendEofAnswer:
        return SendStateEofAnswer();
    case kSendBreak:
        return SendStateBreak();
    case kSendBreakHeader:
        return SendStateRead(true, kSendBreakAnswer, kSendBreak);
    case kSendBreakAnswer:
        return SendStateBreakAnswer();
    case kSendDone:
        return SendStateDone();
    case kSendAbortWait:
        return SendStateAbortWait();
    default:
        return SendStateErrorEnd();
    }
}

int16_t TKermit::SendStateRead(bool header, int16_t complete, int16_t again) {
    switch (ReadPacket(header)) {
    case 1:
        state_ = complete;
        break;
    case 2:
        state_ = again;
        break;
    case 3:
        state_ = kSendErrorEnd;
        break;
    default:
        break;
    }
    return kStepByState;
}

int16_t TKermit::SendStateInit() {
    seq_ = 0;
    blockNumber_ = 0;
    SendInitPacket('S', 0, own_);
    timer_.Start(handshakeWait_);
    state_ = kSendInitHeader;
    return kStepByState;
}

bool TKermit::ReadAnswer(int16_t again) {
    switch (ReadPacket(false)) {
    case 0:
        return false;
    case 2:
        state_ = again;
        return false;
    case 3:
        state_ = kSendErrorEnd;
        return false;
    default:
        if (IsPartnerError()) {
            state_ = kSendErrorEnd;
            return false;
        }
        return true;
    }
}

void TKermit::RetryOr(int16_t again) {
    state_ = RetryExhausted() ? int16_t(kSendErrorEnd) : again;
}

int16_t TKermit::SendStateInitAnswer() {
    if (!ReadAnswer(kSendInit))
        return kStepByState;
    if (inType_ != 'Y') {
        RetryOr(kSendInit);
        return kStepByState;
    }
    NegotiateKermitParameters(false);
    negotiated_ = true;
    SizeWindow();
    blockErrors_ = 0;
    state_ = kSendOpenFile;
    return kStepByState;
}

bool TKermit::OpenNextFile() {
    refreshNow_ = 1;
    ResetCounters();
    if (!FetchNextFileName(FileNameBuffer()))
        return false;
    OpenSendFile();
    if (StatusCode() != kStatusOk)
        return false;
    filePosition_ = 0;
    uint16_t count = kKermitMaxData;
    lastBlock_ = ReadSendBlock(fileBuffer_.data(), count) != 0;
    if (StatusCode() != kStatusOk && StatusCode() != kStatusEndOfFile)
        return false;
    SetStatusCode(kStatusOk);
    fileCount_ = count;
    fileIndex_ = 0;
    filePosition_ = count;
    headerSent_ = false;
    RaiseEvent(kEventSendStart);
    transferTimer_.Start(0);
    fileTimerRunning_ = true;
    return true;
}

int16_t TKermit::SendStateOpenFile() {
    state_ = OpenNextFile() ? kSendFileHeader : kSendErrorEnd;
    return kStepByState;
}

int16_t TKermit::SendStateFileHeader() {
    refreshNow_ = 1;
    if (!headerSent_) {
        seq_ = Seq(seq_ + 1);
        headerSent_ = true;
    }
    std::string name = TestOption(kOptionKermitSendPath) ? std::string(FileName()) : GetFileName();
    size_t consumed = 0;
    size_t n = EncodeData(sendQuoting_, reinterpret_cast<const uint8_t*>(name.data()), name.size(),
                          consumed, outData_.data(), SendCapacity());
    SendPacket('F', seq_, outData_.data(), n);
    timer_.Start(kAnswerWait);
    state_ = kSendFileHeaderRead;
    return kStepByState;
}

int16_t TKermit::SendStateFileAnswer() {
    if (!ReadAnswer(kSendFileHeader))
        return kStepByState;
    if (inType_ == 'Z') {
        state_ = kSendErrorEnd;
    } else if (inType_ == 'Y' && inSeq_ == seq_) {
        blockErrors_ = 0;
        slots_.assign(windowSize_, TSlot{});
        tail_ = count_ = current_ = 0;
        state_ = kSendEncode;
    } else {
        RetryOr(kSendFileHeader);
    }
    return kStepByState;
}

int16_t TKermit::SendStateEncode() {
    if (count_ >= windowSize_) {
        state_ = kSendDataHeader;
        return kStepByState;
    }
    if (fileIndex_ >= fileCount_ && lastBlock_) {
        state_ = count_ > 0 ? kSendDataHeader : kSendEof;
        return kStepByState;
    }
    uint8_t index = uint8_t((tail_ + count_) % windowSize_);
    uint8_t* out = windowBuffer_.data() + size_t(index) * slotSize_;
    size_t capacity = std::min(slotSize_, SendCapacity());
    size_t n = 0;
    while (n + 5 <= capacity) {
        if (fileIndex_ >= fileCount_) {
            if (lastBlock_)
                break;
            uint16_t count = kKermitMaxData;
            lastBlock_ = ReadSendBlock(fileBuffer_.data(), count) != 0;
            if (StatusCode() != kStatusOk && StatusCode() != kStatusEndOfFile) {
                AbortTransfer();
                state_ = kSendErrorEnd;
                return kStepByState;
            }
            SetStatusCode(kStatusOk);
            fileCount_ = count;
            fileIndex_ = 0;
            filePosition_ += count;
            if (count == 0)
                break;
        }
        size_t consumed = 0;
        n += EncodeData(sendQuoting_, fileBuffer_.data() + fileIndex_, fileCount_ - fileIndex_,
                        consumed, out + n, capacity - n);
        fileIndex_ = uint16_t(fileIndex_ + consumed);
        position_ += int64_t(consumed);
        bytesLeft_ -= int64_t(consumed);
        if (consumed == 0)
            break;
    }
    if (fileTimerRunning_)
        elapsedTicks_ = transferTimer_.ElapsedTicks();
    if (n == 0) {
        state_ = count_ > 0 ? kSendDataHeader : kSendEof;
        return kStepByState;
    }
    seq_ = Seq(seq_ + 1);
    blockNumber_ = seq_;
    TSlot& slot = slots_[index];
    slot = TSlot{true, false, uint16_t(n), seq_, 0};
    if (count_ == 0)
        tailSeq_ = seq_;
    ++count_;
    current_ = index;
    timer_.Start(longWait_);
    state_ = kSendSlot;
    return kStepByState;
}

int16_t TKermit::SendStateSlot() {
    TSlot& slot = slots_[current_];
    size_t size = size_t(slot.length) + 12 + partner_.npad;
    if (port_->OutFree() > size + kSlotRoom) {
        SendPacket('D', slot.seq, windowBuffer_.data() + size_t(current_) * slotSize_, slot.length);
        timer_.Start(kAnswerWait);
        state_ = kSendDataHeader;
    } else if (timer_.Expired()) {
        SetStatusCode(kStatusTimeout);
        state_ = kSendErrorEnd;
    }
    return kStepByState;
}

int TKermit::SendSlotOf(uint8_t seq) const {
    int d = Seq(seq - tailSeq_);
    if (d >= count_)
        return -1;
    return (tail_ + d) % windowSize_;
}

void TKermit::SlideSendWindow() {
    while (count_ > 0 && slots_[tail_].done) {
        slots_[tail_] = TSlot{};
        tail_ = uint8_t((tail_ + 1) % windowSize_);
        tailSeq_ = Seq(tailSeq_ + 1);
        --count_;
    }
}

void TKermit::ResendOldest() {
    current_ = tail_;
    for (uint8_t i = 0; i < count_; ++i) {
        uint8_t index = uint8_t((tail_ + i) % windowSize_);
        if (!slots_[index].done) {
            current_ = index;
            break;
        }
    }
}

bool TKermit::MoreToEncode() const {
    return count_ < windowSize_ && !(fileIndex_ >= fileCount_ && lastBlock_);
}

int16_t TKermit::SendStateDataHeader() {
    switch (ReadPacket(true)) {
    case 1:
        state_ = kSendDataAnswer;
        break;
    case 0:
        // More packets may go while the answers are on their way.
        if (MoreToEncode())
            state_ = kSendEncode;
        break;
    case 2:
        if (count_ == 0) {
            state_ = kSendEncode;
            break;
        }
        ResendOldest();
        state_ = kSendSlot;
        break;
    default:
        state_ = kSendErrorEnd;
        break;
    }
    return kStepByState;
}

int16_t TKermit::SendStateDataAnswer() {
    if (!ReadAnswer(kSendSlot)) {
        if (state_ == kSendSlot) {
            ResendOldest();
            state_ = count_ ? kSendSlot : kSendEncode;
        }
        return kStepByState;
    }
    int slot = SendSlotOf(inSeq_);
    if (inType_ == 'Y') {
        blockErrors_ = 0;
        if (dataLength_ > 0 && (packet_[0] == 'X' || packet_[0] == 'Z' || packet_[0] == 'D')) {
            // The receiver wants no more.
            SetStatusCode(kStatusCancelRequested);
            state_ = kSendErrorEnd;
            return kStepByState;
        }
        if (slot >= 0) {
            slots_[size_t(slot)].done = true;
            SlideSendWindow();
        }
        timer_.Start(kAnswerWait);
        state_ = kSendEncode;
        return kStepByState;
    }
    if (RetryExhausted()) {
        state_ = kSendErrorEnd;
        return kStepByState;
    }
    if (slot >= 0) {
        if (++slots_[size_t(slot)].retries >= kSlotRetryLimit) {
            state_ = kSendErrorEnd;
            return kStepByState;
        }
        current_ = uint8_t(slot);
        state_ = kSendSlot;
        return kStepByState;
    }
    // A NAK for the packet after the window: everything before it arrived.
    if (count_ > 0 && inSeq_ == Seq(tailSeq_ + count_)) {
        for (uint8_t i = 0; i < count_; ++i)
            slots_[(tail_ + i) % windowSize_].done = true;
        SlideSendWindow();
    }
    state_ = kSendEncode;
    return kStepByState;
}

int16_t TKermit::SendStateEof() {
    refreshNow_ = 1;
    if (!eofSent_) {
        CloseSendFile();
        SetStatusCode(kStatusOk);
        seq_ = Seq(seq_ + 1);
        eofSent_ = true;
    }
    SendPacket('Z', seq_, nullptr, 0);
    timer_.Start(kAnswerWait);
    state_ = kSendEofHeader;
    return kStepByState;
}

int16_t TKermit::SendStateEofAnswer() {
    if (!ReadAnswer(kSendEof))
        return kStepByState;
    if (inType_ == 'Y' && inSeq_ == seq_) {
        blockErrors_ = 0;
        eofSent_ = false;
        fileTimerRunning_ = false;
        RaiseEvent(kEventSent);
        if (!OpenNextFile()) {
            if (StatusCode() != kStatusOk && StatusCode() != kStatusNoMatchingFiles) {
                state_ = kSendErrorEnd;
                return kStepByState;
            }
            SetStatusCode(kStatusOk);
            breakSent_ = false;
            state_ = kSendBreak;
        } else {
            state_ = kSendFileHeader;
        }
        return kStepByState;
    }
    RetryOr(kSendEof);
    return kStepByState;
}

int16_t TKermit::SendStateBreak() {
    refreshNow_ = 1;
    if (!breakSent_) {
        seq_ = Seq(seq_ + 1);
        breakSent_ = true;
    }
    SendPacket('B', seq_, nullptr, 0);
    timer_.Start(kAnswerWait);
    state_ = kSendBreakHeader;
    return kStepByState;
}

int16_t TKermit::SendStateBreakAnswer() {
    if (ReadAnswer(kSendBreak))
        state_ = inType_ == 'Y' ? kSendDone : kSendErrorEnd;
    return kStepByState;
}

int16_t TKermit::SendStateDone() {
    EndProgress();
    fileTimerRunning_ = false;
    state_ = kSendFinished;
    return kStepByState;
}

int16_t TKermit::SendStateAbortWait() {
    if (timer_.Expired() || port_->OutCount() <= 1)
        state_ = kSendErrorEnd;
    return kStepByState;
}

void TKermit::EndWithError() {
    if (StatusCode() == kStatusOk)
        SetStatusCode(kStatusCancelRequested);
    // The partner hears why, so it does not wait for packets that never come.
    if (!errorSent_) {
        TKeepStatus keep;
        SendErrorPacket(StatusText(StatusCode()).c_str());
    }
}

int16_t TKermit::SendStateErrorEnd() {
    EndWithError();
    CloseSendFile();
    RaiseEvent(kEventSendFailed);
    EndProgress();
    fileTimerRunning_ = false;
    state_ = kSendFinished;
    return kStepByState;
}

// --- Receive machine --------------------------------------------------------------------

int16_t TKermit::RunReceiveState() {
    switch (state_) {
    case kRecvStart:
        return RecvStateStart();
    case kRecvInitHeader:
    case kRecvInitData:
        return RecvStateInit();
    case kRecvFileHeader:
    case kRecvFileData:
        return RecvStateFile();
    case kRecvDataHeader:
    case kRecvData:
        return RecvStateData();
    case kRecvDone:
        return RecvStateDone();
    case kRecvAbortWait:
        return RecvStateAbortWait();
    default:
        return RecvStateErrorEnd();
    }
}

int16_t TKermit::RecvStateStart() {
    seq_ = 0;
    timer_.Start(handshakeWait_);
    state_ = kRecvInitHeader;
    return kStepByState;
}

// Reads the header (first state) or the data (second) of a packet: 1 when a whole packet
// is there, 0 while waiting, 2 on a read error, 3 when the errors are exhausted.
int TKermit::ReadWholePacket(int16_t headerState) {
    if (state_ == headerState) {
        int r = ReadPacket(true);
        if (r != 1)
            return r;
        state_ = int16_t(headerState + 1);
    }
    int r = ReadPacket(false);
    if (r != 0)
        state_ = headerState;
    return r;
}

int16_t TKermit::RecvStateInit() {
    int r = ReadWholePacket(kRecvInitHeader);
    if (r == 3) {
        state_ = kRecvErrorEnd;
    } else if (r == 2) {
        // A Send-Init lost before we listened is asked for again: a sender whose own timer
        // does not fire would otherwise wait for us for ever.
        SendNak(0);
        timer_.Start(handshakeWait_);
    } else if (r == 1) {
        if (inType_ == 'S') {
            AnswerSendInit();
            blockErrors_ = 0;
            state_ = kRecvFileHeader;
        } else if (IsPartnerError()) {
            state_ = kRecvErrorEnd;
        } else {
            timer_.Start(handshakeWait_);
        }
    }
    return kStepByState;
}

void TKermit::AnswerSendInit() {
    NegotiateKermitParameters(true);
    // The answer tells what was agreed.
    TKermitParameters answer = own_;
    answer.chkt = chkt_;
    if (!longAgreed_)
        answer.capas &= uint8_t(~kCapasLongPackets);
    if (windowSize_ > 1)
        answer.windo = windowSize_;
    else
        answer.capas &= uint8_t(~kCapasWindows), answer.windo = 0;
    bool was = negotiated_;
    negotiated_ = false;
    SendInitPacket('Y', inSeq_, answer);
    negotiated_ = true;
    if (!was)
        SizeWindow();
    seq_ = inSeq_;
    nextSeq_ = Seq(inSeq_ + 1);
    timer_.Start(kAnswerWait);
}

void TKermit::AnswerOther() {
    // Text and attribute packets are accepted and their data not used; anything else is
    // not understood.
    if (inType_ == 'X' || inType_ == 'A') {
        SendAck(inSeq_);
    } else {
        TKeepStatus keep;
        uint8_t text[] = "Unimplemented packet type";
        SendPacket('E', inSeq_, text, sizeof text - 1);
    }
}

bool TKermit::ReadOrNak(int16_t headerState, uint8_t nakSeq) {
    int r = ReadWholePacket(headerState);
    if (r == 3) {
        state_ = kRecvErrorEnd;
    } else if (r == 2) {
        SendNak(nakSeq);
        timer_.Start(kAnswerWait);
    } else if (r == 1) {
        timer_.Start(kAnswerWait);
    }
    return r == 1;
}

void TKermit::AckRepeated() {
    SendAck(inSeq_);
    if (RetryExhausted()) {
        SendErrorPacket("Failed to syncronize protocol");
        state_ = kRecvErrorEnd;
    }
}

int16_t TKermit::RecvStateFile() {
    if (!ReadOrNak(kRecvFileHeader, nextSeq_))
        return kStepByState;
    switch (inType_) {
    case 'F':
        TakeFileHeader();
        break;
    case 'S':
        AnswerSendInit();
        break;
    case 'B':
        SendAck(inSeq_);
        state_ = kRecvDone;
        break;
    case 'Z':
        // The answer to the end of the last file was lost.
        AckRepeated();
        break;
    case 'E':
        IsPartnerError();
        state_ = kRecvErrorEnd;
        break;
    default:
        AnswerOther();
        break;
    }
    return kStepByState;
}

void TKermit::TakeFileHeader() {
    state_ = kRecvErrorEnd;
    int64_t n = DecodeData(receiveQuoting_, packet_.data(), dataLength_, decodeBuffer_.data(),
                           decodeBuffer_.size());
    std::string name(reinterpret_cast<const char*>(decodeBuffer_.data()), size_t(n > 0 ? n : 0));
    if (name.find('\0') != std::string::npos)
        name.resize(name.find('\0'));
    if (!SetIncomingFileName(name)) {
        SetStatusCode(kStatusPathNotFound);
        SendErrorPacket("Error opening or writing file");
        return;
    }
    RaiseEvent(kEventReceiveStart);
    fileRefused_ = false;
    eventRaised_ = false;
    lastDataFirst_ = 0;
    if (!acceptFile_(*this)) {
        SendAbortSequence();
        fileRefused_ = true;
        return;
    }
    ResetCounters();
    position_ = 0;
    filePosition_ = 0;
    fileSize_ = 0;
    fileDateTime_ = 0;
    fileUnixTime_ = 0;
    transferTimer_.Start(0);
    fileTimerRunning_ = true;
    OpenReceiveFile();
    uint16_t status = StatusCode();
    if (status == kStatusOk) {
        receivingFile_ = true;
        SendAck(inSeq_);
        seq_ = inSeq_;
        slots_.assign(windowSize_, TSlot{});
        tail_ = 0;
        tailSeq_ = nextSeq_ = Seq(inSeq_ + 1);
        timer_.Start(kAnswerWait);
        state_ = kRecvDataHeader;
    } else if (status == kStatusFileExists) {
        SendErrorPacket("Not allowed to overwrite existing file");
        fileRefused_ = true;
    } else {
        SendErrorPacket("Error opening or writing file");
    }
}

int16_t TKermit::RecvStateData() {
    // A read error asks for the oldest packet still missing.
    if (!ReadOrNak(kRecvDataHeader, tailSeq_))
        return kStepByState;
    switch (inType_) {
    case 'D':
        refreshNow_ = 1;
        if (!TakeData()) {
            uint16_t status = StatusCode();
            SendAbortSequence();
            SetStatusCode(status);
            state_ = kRecvErrorEnd;
        } else {
            blockErrors_ = 0;
        }
        break;
    case 'F':
        AckRepeated();
        break;
    case 'Z':
        EndOfFile();
        break;
    case 'E':
        IsPartnerError();
        state_ = kRecvErrorEnd;
        break;
    default:
        AnswerOther();
        break;
    }
    return kStepByState;
}

bool TKermit::TakeData() {
    int d = Seq(inSeq_ - tailSeq_);
    if (d >= 64 - windowSize_) {
        // Written already; its answer was lost.
        SendAck(inSeq_);
        return true;
    }
    if (d >= windowSize_)
        return true; // outside the window: not taken
    TSlot& slot = slots_[(tail_ + d) % windowSize_];
    if (!slot.done) {
        std::memcpy(windowBuffer_.data() + size_t((tail_ + d) % windowSize_) * slotSize_,
                    packet_.data(), dataLength_);
        slot = TSlot{true, true, dataLength_, inSeq_, 0};
    }
    int next = Seq(nextSeq_ - tailSeq_);
    if (d > next) {
        for (int k = next; k < d; ++k)
            if (!slots_[(tail_ + k) % windowSize_].done)
                SendNak(Seq(tailSeq_ + k));
    }
    if (d >= next)
        nextSeq_ = Seq(inSeq_ + 1);
    SendAck(inSeq_);
    seq_ = inSeq_;
    return WriteReceivedSlots();
}

bool TKermit::WriteReceivedSlots() {
    while (slots_[tail_].done) {
        TSlot& slot = slots_[tail_];
        int64_t n = DecodeData(receiveQuoting_, windowBuffer_.data() + size_t(tail_) * slotSize_,
                               slot.length, decodeBuffer_.data(), decodeBuffer_.size());
        for (int64_t done = 0; done < n;) {
            uint16_t piece = uint16_t(std::min<int64_t>(n - done, kFileBufferSize));
            if (WriteReceiveBlock(decodeBuffer_.data() + done, piece) != 0)
                return false;
            filePosition_ += piece;
            position_ += piece;
            done += piece;
        }
        slot = TSlot{};
        tail_ = uint8_t((tail_ + 1) % windowSize_);
        tailSeq_ = Seq(tailSeq_ + 1);
    }
    if (fileTimerRunning_)
        elapsedTicks_ = transferTimer_.ElapsedTicks();
    return true;
}

bool TKermit::WindowHasGap() const {
    for (const TSlot& s : slots_)
        if (s.done)
            return true;
    return inSeq_ != tailSeq_;
}

void TKermit::EndOfFile() {
    lastDataFirst_ = dataLength_ > 0 ? packet_[0] : 0;
    if (lastDataFirst_ == 'D') {
        // The sender gave the file up.
        SendAck(inSeq_);
        SetStatusCode(kStatusCancelRequested);
        state_ = kRecvErrorEnd;
        return;
    }
    if (WindowHasGap()) {
        SetStatusCode(kStatusKermitGap);
        SendErrorPacket("Packets missing at end of file");
        state_ = kRecvErrorEnd;
        return;
    }
    SetStatusCode(kStatusOk);
    CloseReceiveFile();
    if (StatusCode() != kStatusOk) {
        SendErrorPacket("Error opening or writing file");
        state_ = kRecvErrorEnd;
        return;
    }
    receivingFile_ = false;
    fileTimerRunning_ = false;
    eventRaised_ = true;
    if (RaiseEvent(kEventReceived) != kEventReceived) {
        SendErrorPacket("Error opening or writing file");
        state_ = kRecvErrorEnd;
        return;
    }
    SetStatusCode(kStatusOk);
    SendAck(inSeq_);
    seq_ = inSeq_;
    nextSeq_ = Seq(inSeq_ + 1);
    blockErrors_ = 0;
    state_ = kRecvFileHeader;
}

int16_t TKermit::RecvStateDone() {
    EndProgress();
    state_ = kRecvFinished;
    return kStepByState;
}

int16_t TKermit::RecvStateAbortWait() {
    if (timer_.Expired() || port_->OutCount() < 2)
        state_ = kRecvErrorEnd;
    return kStepByState;
}

int16_t TKermit::RecvStateErrorEnd() {
    EndWithError();
    // What was acknowledged is on disk before the file closes.
    if (receiveFile_->IsOpen()) {
        if (lastDataFirst_ != 'D')
            WriteReceivedSlots();
        TKeepStatus keep;
        CloseReceiveFile();
    }
    receivingFile_ = false;
    if (!eventRaised_)
        RaiseEvent(fileRefused_ ? kEventReceiveSkipped : kEventReceiveFailed);
    EndProgress();
    fileTimerRunning_ = false;
    state_ = kRecvFinished;
    return kStepByState;
}

// --- Ends -------------------------------------------------------------------------------

void TKermit::SendAbortSequence() {
    if (!port_)
        return;
    TKeepStatus keep;
    if (direction_ == kDirectionReceive) {
        if (receivingFile_) {
            const uint8_t z = 'Z';
            SendAck(nextSeq_, &z, 1);
        } else {
            SendErrorPacket("File refused");
        }
        return;
    }
    const uint8_t d = 'D';
    seq_ = Seq(seq_ + 1);
    SendPacket('Z', seq_, &d, 1);
}

void TKermit::AbortTransfer() {
    uint16_t kept = StatusCode();
    SendAbortSequence();
    SetStatusCode(kStatusCancelRequested);
    ReportProgress(false, false);
    if (kept != kStatusUserAbort)
        SetStatusCode(kept);
    else
        SetStatusCode(kStatusCancelRequested);
}

void TKermit::CloseReceiveFile() {
    if (!receiveFile_->IsOpen())
        return;
    TAbstractProtocol::CloseReceiveFile();
    // The sender asked for the file to be thrown away: only what this transfer wrote goes.
    if (lastDataFirst_ == 'D')
        receiveFile_->Discard();
}
