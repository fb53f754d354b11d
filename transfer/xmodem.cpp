/*
 * Runs Xmodem transfers as two state machines, one that sends and one that receives, over a port
 * that is polled and never waited on. BeginSend or BeginReceive sets the first state; after that
 * each StepSend or StepReceive runs one state function and reports whether to step again, wait or
 * stop. Helpers report through the shared status word, and endStatus_ holds the final result while
 * closing, events and progress calls overwrite that word. Outgoing data goes from file to buffer
 * to frame and moves on when acknowledged; incoming frames are collected, checked, written and
 * then answered. Checksum, CRC, 1K and streaming transfers share this code and differ by
 * checkType_, blockSize_ and g_.
 */
#include "transfer/xmodem.h"

#include <algorithm>
#include <cstring>

#include "app/transfer_status.h"
#include "ports/abstract_port.h"
#include "transfer/block_check.h"

namespace {

// Sender states 0-12, receiver states 13-21 and the purge of a damaged block.
enum : int16_t {
    // The numeric order carries meaning: StepSend looks for a cancel in states below kSendEnd,
    // StepReceive in those below kRecvRefused and in kRecvPurge. kAbortQuiet serves both machines,
    // so abortReturn_ remembers where to go back to.
    kSendStart = 0,
    kSendHandshake = 1,
    kSendRead = 2,
    kSendRoom = 3,
    kSendBlock = 4,
    kSendDrain = 5,
    kSendAnswer = 6,
    kSendFlush = 7,
    kSendEot = 8,
    kSendEotAgain = 9,
    kSendEotAnswer = 10,
    kSendEnd = 11,
    kSendDone = 12,
    kRecvStart = 13,
    kRecvWait = 14,
    kRecvBlockStart = 15,
    kRecvCollect = 16,
    kRecvCheck = 17,
    kRecvRefused = 18,
    kRecvEnd = 19,
    kRecvCleanup = 20,
    kRecvDone = 21,
    kRecvPurge = 22,
    kAbortQuiet = 23,
};

constexpr size_t kSendBufferSize = 1024;
// Room for the largest frame: start byte, number, complement, 1024 data bytes and a two-byte CRC
// make 1029.
constexpr size_t kReceiveBufferSize = 1029;

} // namespace

// g_ is set in the initializer list because SetOneK reads it to pick the protocol number. Outside
// streaming, one EOT is refused before the end is believed.
TXmodem::TXmodem(TAbstractPort* port, bool oneK, bool streaming, uint16_t options)
    : TAbstractProtocol(port, options), g_(streaming ? 1 : 0) {
    checkType_ = kCheckCrc16;
    SetBlockOverhead(5, streaming ? 0 : 1000);
    eotConfirmations_ = streaming ? 0 : 1;
    SetOneK(oneK);
}

// Also sets the protocol number: 1 for 128-byte blocks, 3 for 1K and 4 for streaming 1K. Number 2
// comes from the front end or from ReadHandshake.
void TXmodem::SetOneK(bool oneK) {
    oneK_ = oneK ? 1 : 0;
    blockSize_ = oneK ? 1024 : 128;
    blockHeader_ = oneK ? kSTX : kSOH;
    protocolNumber_ = !oneK ? 1 : (g_ ? 4 : 3);
}

void TXmodem::BeginSend() {
    TAbstractProtocol::BeginSend();
    ResetCounters();
    // A starting value; the character the receiver sends in ReadHandshake decides the check in the
    // end.
    checkType_ = kCheckSum;
    BeginProgress();
    if (!FetchNextFileName(fileName_)) {
        EndProgress();
        endStatus_ = StatusCode() ? StatusCode() : uint16_t(kStatusNoMatchingFiles);
        state_ = kSendEnd;
        SetStatusCode(kStatusOk); // the start itself succeeded; the first step reports
        return;
    }
    refreshNow_ = 1;
    state_ = kSendStart;
}

void TXmodem::BeginReceive() {
    TAbstractProtocol::BeginReceive();
    state_ = kRecvStart;
    blockBuffer_.clear();
    ResetCounters();
}

// --- Checks -----------------------------------------------------------------------------

void TXmodem::UpdateCheck(uint8_t byte) {
    // In CRC mode the register is complete once two zero bytes have followed the data; SendCheck
    // and VerifyCheck feed them. Crc16Block needs no such step, and its result goes into a frame
    // as it is.
    if (checkType_ == kCheckCrc16)
        checkRegister_ = Crc16Feed(uint16_t(checkRegister_), byte);
    else
        checkRegister_ = uint8_t(checkRegister_ + byte);
}

void TXmodem::SendCheck() {
    if (checkType_ == kCheckCrc16) {
        UpdateCheck(0);
        UpdateCheck(0);
        port_->PutByte(uint8_t(checkRegister_ >> 8));
        port_->PutByte(uint8_t(checkRegister_));
    } else {
        port_->PutByte(uint8_t(checkRegister_));
    }
}

bool TXmodem::VerifyCheck() {
    uint8_t hi = 0, lo = 0;
    if (checkType_ == kCheckCrc16) {
        UpdateCheck(0);
        UpdateCheck(0);
        // The high byte comes first on the line. A missing byte counts as a failed check.
        if (!port_->GetByte(&hi) || !port_->GetByte(&lo))
            return false;
        return hi == uint8_t(checkRegister_ >> 8) && lo == uint8_t(checkRegister_);
    }
    return port_->GetByte(&lo) && lo == uint8_t(checkRegister_);
}

// Drops queued output first, so that the cancel does not wait behind block data. Three CANs are
// enough for either side here: the sender gives up after two in a row, the receiver after three. A
// status that already tells of an error is kept; a good one becomes a cancel.
void TXmodem::SendAbortSequence() {
    uint16_t status = StatusCode();
    static const uint8_t kAbort[] = {kCAN, kCAN, kCAN, kBS, kBS, kBS};
    port_->FlushOutput();
    // A port that takes nothing as a block is given the bytes singly.
    if (port_->WriteBlock(kAbort, int16_t(sizeof kAbort)) == 0) {
        for (uint8_t b : kAbort)
            port_->PutByte(b);
    }
    SetStatusCode(status == kStatusOk ? uint16_t(kStatusCancelRequested) : status);
}

uint8_t TXmodem::HandshakeChar() {
    if (g_)
        return 'G';
    return checkType_ == kCheckCrc16 ? uint8_t('C') : uint8_t(kNAK);
}

// The receiver's first character picks the mode: NAK for checksum, 'C' for CRC, 'G' for streaming,
// even if the sender was not set up for that. On false the status tells a cancel from an unknown
// character, and StateSendHandshake treats the two differently.
bool TXmodem::ReadHandshake() {
    uint8_t c = 0;
    bool got = port_->GetByte(&c);
    SetStatusCode(kStatusOk);
    if (!got) {
        SetStatusCode(kStatusNoCharacter);
        return false;
    }
    switch (c) {
    case kNAK:
        checkType_ = kCheckSum;
        break;
    case 'C':
        checkType_ = kCheckCrc16;
        if (protocolNumber_ == 1)
            protocolNumber_ = 2;
        break;
    case 'G':
        g_ = 1;
        checkType_ = kCheckCrc16;
        blockTurnaround_ = 0;
        break;
    case kCAN:
        SetStatusCode(kStatusXmodemInitCanceled);
        break;
    default:
        ++blockErrors_;
        ++totalErrors_;
        SetStatusCode(kStatusUnexpectedChar);
        break;
    }
    return StatusCode() == kStatusOk;
}

// --- Blocks -----------------------------------------------------------------------------

void TXmodem::SendBlock(const uint8_t* buffer) {
    // A 1K block that fails too often is retried as 128 bytes under the same number, with a fresh
    // error count. The buffer still holds 1024 bytes, of which the first 128 go out; filePosition_
    // then advances by 128, not 1024. With 128-byte blocks or in streaming mode the transfer is
    // aborted.
    if (blockErrors_ > errorLimit_) {
        if (oneK_ && blockSize_ == 1024 && !g_) {
            blockSize_ = 128;
            blockHeader_ = kSOH;
            blockErrors_ = 0;
        } else {
            SetStatusCode(kStatusTooManyErrors);
            SendAbortSequence();
            return;
        }
    }
    uint8_t frame[kReceiveBufferSize + 1];
    size_t n = 0;
    frame[n++] = blockHeader_;
    frame[n++] = uint8_t(blockNumber_);
    // The complement lets the receiver detect a damaged number: block 5 carries 5 and 250. The
    // number on the line is eight bits wide, so 0 follows 255.
    frame[n++] = uint8_t(255 - uint8_t(blockNumber_));
    checkRegister_ = 0;
    const uint8_t* data = buffer + blockOffset_;
    std::memcpy(frame + n, data, blockSize_);
    n += blockSize_;
    if (checkType_ == kCheckCrc16) {
        uint16_t crc = Crc16Block(data, blockSize_);
        checkRegister_ = crc;
        frame[n++] = uint8_t(crc >> 8);
        frame[n++] = uint8_t(crc);
    } else {
        uint8_t sum = 0;
        for (uint16_t i = 0; i < blockSize_; ++i)
            sum = uint8_t(sum + data[i]);
        checkRegister_ = sum;
        frame[n++] = sum;
    }
    // The room was checked before: the frame goes whole.
    if (port_->WriteBlock(frame, int16_t(n)) != int(n))
        SetStatusCode(kStatusBufferFull);
    else
        SetStatusCode(kStatusOk);
}

// True moves on to the next block, false means resend or cancel, as the status tells.
bool TXmodem::ReadBlockAck() {
    // position_ counts real file data, filePosition_ whole blocks: a last block with 100 data
    // bytes in 128 adds 100 to one and 128 to the other.
    auto acknowledged = [this] {
        int64_t data =
            std::min<int64_t>(blockSize_, std::max<int64_t>(readCount_ - blockOffset_, 0));
        position_ += data;
        filePosition_ += blockSize_;
        bytesLeft_ = std::max<int64_t>(bytesLeft_ - blockSize_, 0);
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        ++blockNumber_;
    };
    // Streaming has no answers, so a block counts as delivered once it is queued. Only a CAN is
    // looked for; another byte is read and dropped.
    if (g_) {
        acknowledged();
        uint8_t c = 0;
        if (port_->ByteReady() && port_->GetByte(&c) && c == kCAN) {
            SetStatusCode(kStatusCancelRequested);
            return false;
        }
        SetStatusCode(kStatusOk);
        return true;
    }
    uint8_t c = 0;
    bool got = port_->GetByte(&c);
    if (got && c == kACK) {
        cansSeen_ = 0;
        acknowledged();
        SetStatusCode(kStatusOk);
        return true;
    }
    // Two CANs in a row: the receiver gave up.
    cansSeen_ = uint8_t(got && c == kCAN ? cansSeen_ + 1 : 0);
    // Anything but an ACK, a single CAN included, counts as an error and brings SendBlock closer
    // to its limit.
    ++blockErrors_;
    ++totalErrors_;
    SetStatusCode(cansSeen_ >= 2 ? kStatusCancelRequested : kStatusUnexpectedChar);
    return false;
}

// True ends the wait, with the end-of-file status as the mark of success that StateSendEnd looks
// for. The first two NAKs are free, because a careful receiver refuses the first EOT to rule out
// line noise, as the one below does.
bool TXmodem::ReadEotAck() {
    uint8_t c = 0;
    bool got = port_->GetByte(&c);
    SetStatusCode(kStatusOk);
    if (got && c == kACK) {
        SetStatusCode(kStatusEndOfFile);
        return true;
    }
    if (got && c == kCAN) {
        SetStatusCode(kStatusCancelRequested);
        return true;
    }
    if (got && c == kNAK) {
        if (++eotNaks_ >= 3) {
            ++blockErrors_;
            ++totalErrors_;
        }
        return false;
    }
    ++blockErrors_;
    ++totalErrors_;
    return false;
}

void TXmodem::SendEot(bool first) {
    SetStatusCode(kStatusOk);
    if (first) {
        blockErrors_ = 0;
        eotNaks_ = 0;
        --blockNumber_;
    }
    port_->PutByte(kEOT);
}

void TXmodem::AckEot() {
    // Also in streaming mode: the sender waits for it.
    TKeepStatus keep;
    port_->PutByte(kACK);
}

void TXmodem::SendResponse(uint8_t character) {
    TKeepStatus keep;
    // Streaming senders expect no block ACKs; NAKs and start characters still go out.
    if (character == kACK && g_)
        return;
    port_->PutByte(character);
}

// The buffer starts at the block number, as the start byte has already been consumed: number,
// complement, data, check. On success the data is moved to the front and count is set; otherwise
// count stays 0 and nothing may be written.
void TXmodem::CheckReceivedBlock(uint8_t* buffer, uint16_t& count, uint8_t& answer) {
    answer = kNAK;
    count = 0;
    uint8_t number = buffer[0];
    const uint8_t* data = buffer + 2;
    const uint8_t* check = data + blockSize_;
    bool good;
    if (checkType_ == kCheckCrc16) {
        uint16_t crc = Crc16Block(data, blockSize_);
        good = check[0] == uint8_t(crc >> 8) && check[1] == uint8_t(crc);
    } else {
        uint8_t sum = 0;
        for (uint16_t i = 0; i < blockSize_; ++i)
            sum = uint8_t(sum + data[i]);
        good = check[0] == sum;
    }
    // A damaged frame (bad check or complement) is line noise: NAK and try again.
    if (!good || buffer[1] != uint8_t(255 - number)) {
        ++blockErrors_;
        ++totalErrors_;
        SetStatusCode(good ? kStatusUnexpectedChar : kStatusBadCrc);
        return;
    }
    uint8_t expected = uint8_t(blockNumber_);
    // The previous block again means our ACK was lost. It is acknowledged so that the sender moves
    // on, but not stored a second time. The cast makes this work across the wrap: with 0 expected,
    // 255 is the duplicate.
    if (number == uint8_t(expected - 1)) {
        answer = kACK;
        blockErrors_ = 0;
        SetStatusCode(kStatusDuplicateBlock);
        return;
    }
    // A sound frame with any other number means the two sides are out of step, which no resend can
    // mend.
    if (number != expected) {
        SendAbortSequence();
        SetStatusCode(kStatusWrongBlock);
        return;
    }
    answer = kACK;
    // Source and destination overlap by all but two bytes, so memcpy would not do.
    std::memmove(buffer, data, blockSize_);
    ++blockNumber_;
    position_ += blockSize_;
    bytesLeft_ = std::max<int64_t>(bytesLeft_ - blockSize_, 0);
    elapsedTicks_ = transferTimer_.ElapsedTicks();
    blockErrors_ = 0;
    count = blockSize_;
    SetStatusCode(kStatusOk);
}

// --- Cancel -----------------------------------------------------------------------------

bool TXmodem::CheckCancel() {
    if (!StepPrologue())
        return false;
    // Remembered until the end state, which then waits for a quiet line before it finishes.
    cancelled_ = true;
    return true;
}

void TXmodem::StartAbortRepeat() {
    // Cleared so that the end state, entered a second time after the wait, goes on to its normal
    // ending instead of waiting again.
    cancelled_ = false;
    purgeTimer_.Start(kAbortQuietTicks);
    purgeLimit_.Start(kAbortLimitTicks);
}

// Swallows input until the line has been quiet for a while, then sends the abort sequence. The
// second timer bounds the wait when the other side keeps sending.
bool TXmodem::AbortRepeatDone() {
    TKeepStatus keep;
    uint8_t junk[256];
    while (port_->ByteReady()) {
        if (port_->ReadBlock(junk, int16_t(sizeof junk)) <= 0)
            break;
        purgeTimer_.Start(kAbortQuietTicks);
    }
    if (!purgeTimer_.Expired() && !purgeLimit_.Expired())
        return false;
    SendAbortSequence();
    return true;
}

// --- Send machine -------------------------------------------------------------------------

void TXmodem::StartHandshakeWait() {
    // Each call uses up one try, and the last one ends the transfer by changing state_. Callers
    // therefore set their own state before the call, never after it.
    waitTimer_.Start(handshakeWait_);
    if (++retryCount_ > retryLimit_) {
        SetStatusCode(kStatusTimeout);
        EndSend();
    }
}

void TXmodem::EndSend() {
    // Takes the current status as the final result, so the status has to be set before this is
    // called.
    endStatus_ = StatusCode();
    state_ = kSendEnd;
}

int16_t TXmodem::StateSendStart() {
    ResetCounters();
    lastBlock_ = 0;
    blockBuffer_.assign(kSendBufferSize, 0);
    RaiseEvent(kEventSendStart);
    OpenSendFile();
    if (StatusCode() != kStatusOk) {
        EndSend();
        return kStepByState;
    }
    blockNumber_ = FirstBlockNumber();
    // A single waiting byte is kept, since it may be the receiver's start character; more than one
    // is taken as leftover input.
    if (port_->InCount() > 1)
        port_->FlushInput();
    retryCount_ = 0;
    state_ = kSendHandshake;
    StartHandshakeWait();
    return kStepByState;
}

int16_t TXmodem::StateSendHandshake() {
    if (port_->ByteReady()) {
        if (ReadHandshake()) {
            transferTimer_.Start(0);
            filePosition_ = 0;
            // Lost blocks cannot be sent again in streaming mode, so the first error is already
            // too many.
            if (g_)
                errorLimit_ = 0;
            blockErrors_ = 0;
            // Repeated start characters are not answers to the first block.
            port_->FlushInput();
            state_ = kSendRead;
        } else if (StatusCode() == kStatusXmodemInitCanceled) {
            EndSend();
        } else {
            StartHandshakeWait();
        }
    } else if (waitTimer_.Expired()) {
        StartHandshakeWait();
    }
    return kStepByState;
}

int16_t TXmodem::StateSendRead() {
    readCount_ = blockSize_;
    blockOffset_ = 0;
    blockErrors_ = 0;
    blockStart_ = filePosition_;
    lastBlock_ = ReadSendBlock(blockBuffer_.data(), readCount_);
    // Saved because the status word may change before StateSendBlock looks at the outcome of the
    // read.
    readStatus_ = StatusCode();
    waitTimer_.Start(longWait_);
    state_ = kSendRoom;
    return kStepByState;
}

int16_t TXmodem::StateSendRoom() {
    // The 5 covers start byte, number, complement and a two-byte CRC, so the whole frame fits when
    // SendBlock writes it.
    if (port_->OutFree() > blockSize_ + 5)
        state_ = kSendBlock;
    else if (waitTimer_.Expired()) {
        SetStatusCode(kStatusBufferFull);
        EndSend();
    }
    return kStepByState;
}

int16_t TXmodem::StateSendBlock() {
    if (readStatus_ != kStatusOk) {
        SetStatusCode(readStatus_);
        SendAbortSequence();
        EndSend();
    } else if (readCount_ == 0) {
        state_ = kSendEot;
    } else {
        SendBlock(blockBuffer_.data());
        if (StatusCode() != kStatusOk) {
            TKeepStatus keep;
            port_->FlushOutput();
            EndSend();
            return kStepByState;
        }
        refreshNow_ = 1;
        // Without answers there is nothing to time, so streaming skips the drain.
        if (g_) {
            state_ = kSendAnswer;
        } else {
            waitTimer_.Start(longWait_);
            state_ = kSendDrain;
        }
    }
    return kStepByState;
}

int16_t TXmodem::StateSendDrain() {
    // The answer timer starts once the block has all but left the queue; on a slow line the
    // sending time would otherwise eat into it.
    if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
        waitTimer_.Start(answerWait_);
        state_ = kSendAnswer;
    }
    return kStepByState;
}

int16_t TXmodem::StateSendAnswer() {
    if (g_ || port_->ByteReady()) {
        if (ReadBlockAck()) {
            // After a fall back to 128 bytes the last read is not finished by one ACK. With
            // blockStart_ 4096 and readCount_ 700, the first ACK brings filePosition_ to 4224,
            // short of 4796, so reading goes on.
            if (lastBlock_ && filePosition_ >= blockStart_ + readCount_) {
                int32_t cps = std::max<int32_t>(lineCps_, 1);
                // Twice the time a full queue needs, plus one second: 4096 bytes at 960 per second
                // give 8192 / 960 + 1 = 9. The lower bound on cps avoids a division by zero.
                waitTimer_.StartSeconds(2 * int32_t(port_->OutQueueSize()) / cps + 1);
                state_ = kSendFlush;
            } else {
                state_ = kSendRead;
            }
        } else if (StatusCode() == kStatusCancelRequested) {
            TKeepStatus keep;
            port_->FlushOutput();
            EndSend();
        } else {
            // A refused block is still in the buffer and goes out again from there.
            SetStatusCode(kStatusOk);
            state_ = kSendRoom;
            waitTimer_.Start(longWait_);
        }
    } else if (waitTimer_.Expired()) {
        // Silence counts as an error, just like a wrong answer, and the same block is repeated.
        ++blockErrors_;
        ++totalErrors_;
        state_ = kSendBlock;
    }
    return kStepByState;
}

int16_t TXmodem::StateSendFlush() {
    if (port_->OutCount() <= 1 || waitTimer_.Expired())
        state_ = kSendEot;
    return kStepByState;
}

int16_t TXmodem::StateSendEot() {
    SendEot(true);
    // A streaming receiver may still have many blocks to work through before it sees the EOT,
    // hence the extra time.
    waitTimer_.Start(answerWait_ + (g_ ? streamingEotWait_ : 0));
    state_ = kSendEotAnswer;
    return kStepByState;
}

int16_t TXmodem::StateSendEotAgain() {
    SendEot(false);
    waitTimer_.Start(answerWait_);
    // Streaming has an error limit of 0; raising it to 1 here allows one error while the EOT is
    // repeated.
    if (blockErrors_ > std::max<uint8_t>(errorLimit_, 1)) {
        SetStatusCode(kStatusTooManyErrors);
        EndSend();
    } else {
        state_ = kSendEotAnswer;
    }
    return kStepByState;
}

int16_t TXmodem::StateSendEotAnswer() {
    if (port_->ByteReady()) {
        if (ReadEotAck())
            EndSend();
        else
            state_ = kSendEotAgain;
    } else if (waitTimer_.Expired()) {
        // An unanswered EOT counts: the receiver may be gone.
        ++blockErrors_;
        ++totalErrors_;
        state_ = kSendEotAgain;
    }
    return kStepByState;
}

int16_t TXmodem::StateSendAbortQuiet() {
    if (AbortRepeatDone())
        state_ = abortReturn_;
    return kStepByState;
}

// Runs twice after a cancel: first to start the quiet wait, then to finish. The file is closed
// before the event is raised, and the status is set again after each call that may have changed
// it.
int16_t TXmodem::StateSendEnd() {
    if (cancelled_) {
        StartAbortRepeat();
        abortReturn_ = kSendEnd;
        state_ = kAbortQuiet;
        return kStepByState;
    }
    SetStatusCode(endStatus_);
    if (endStatus_ == kStatusCancelRequested) {
        TKeepStatus keep;
        port_->FlushInput();
    }
    CloseSendFile();
    // The end-of-file status means the receiver acknowledged the EOT; any other result is a
    // failure.
    if (endStatus_ == kStatusEndOfFile) {
        endStatus_ = kStatusOk;
        SetStatusCode(kStatusOk);
        RaiseEvent(kEventSent);
    } else {
        SetStatusCode(endStatus_);
        RaiseEvent(kEventSendFailed);
    }
    SetStatusCode(endStatus_);
    EndProgress();
    SetStatusCode(endStatus_);
    blockBuffer_.clear();
    state_ = kSendDone;
    return kStepByState;
}

int16_t TXmodem::StateSendDone() {
    // Stepping a finished transfer again is harmless: it reports the same result.
    SetStatusCode(endStatus_);
    return kStepFinished;
}

int16_t TXmodem::StepSend() {
    // Kept so that WaitingUnlessMoved can compare it with the state the step ends in.
    const int16_t entry = state_;
    if (state_ < kSendEnd && CheckCancel())
        EndSend();

    int16_t result = RunSendState();
    if (result != kStepByState)
        return result;

    // States that depend on the line or a timer may report waiting; the rest ask for another step
    // at once.
    switch (state_) {
    case kSendHandshake:
    case kSendRoom:
    case kSendDrain:
    case kSendAnswer:
    case kSendFlush:
    case kSendEotAnswer:
    case kAbortQuiet:
        return WaitingUnlessMoved(entry, state_);
    case kSendDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}

// --- Receive machine ----------------------------------------------------------------------

void TXmodem::EndReceive() {
    endStatus_ = StatusCode();
    state_ = kRecvEnd;
}

// The caller sets purgeReturn_ first; it decides where StateRecvPurge goes on and how long it then
// waits.
void TXmodem::StartPurge() {
    purgeTimer_.Start(kPurgeQuietTicks);
    purgeLimit_.Start(kPurgeLimitTicks);
    state_ = kRecvPurge;
}

// Skips noise up to the first control byte and leaves what follows in the port. Garbage is
// reported when the input runs out without one. An EOT clears the CAN count and a CAN the EOT
// count, so each counts just its own run.
TXmodem::TBlockStart TXmodem::ScanBlockStart() {
    uint8_t c = 0;
    while (port_->GetByte(&c)) {
        switch (c) {
        case kSOH:
        case kSTX:
            // The size follows the start byte of each block, so a sender may drop from 1024 to 128
            // bytes midway.
            blockSize_ = c == kSOH ? 128 : 1024;
            received_ = 0;
            return kStartBlock;
        case kCAN:
            eotsSeen_ = 0;
            ++cansSeen_;
            return kStartCancel;
        case kEOT:
            cansSeen_ = 0;
            ++eotsSeen_;
            return kStartEot;
        default:
            SetStatusCode(kStatusUnexpectedChar);
            eotsSeen_ = 0;
            cansSeen_ = 0;
            break;
        }
    }
    return kStartGarbage;
}

int16_t TXmodem::StateRecvStart() {
    SetStatusCode(kStatusHandshake);
    BeginProgress();
    blockBuffer_.assign(kReceiveBufferSize, 0);
    if (fileName_[0] == '\0') {
        SetStatusCode(kStatusNoFileName);
        endStatus_ = StatusCode();
        state_ = kRecvCleanup;
        return kStepByState;
    }
    RaiseEvent(kEventReceiveStart);
    // The callback may change the file name, so it has to run before the file is opened.
    if (!acceptFile_(*this)) {
        SendAbortSequence();
        SetStatusCode(kStatusFileRejected);
        endStatus_ = StatusCode();
        state_ = kRecvRefused;
        return kStepByState;
    }
    OpenReceiveFile();
    if (StatusCode() != kStatusOk) {
        SendAbortSequence();
        EndReceive();
        return kStepByState;
    }
    filePosition_ = 0;
    answerChar_ = HandshakeChar();
    // Sent after the file is open, because the sender starts with the first block as soon as it
    // sees this character.
    SendResponse(answerChar_);
    blockNumber_ = 1;
    eotsSeen_ = cansSeen_ = 0;
    waitTimer_.Start(handshakeWait_);
    firstBlock_ = 1;
    // The frame bytes beyond the data and the start byte: number, complement and a check of two
    // bytes or one.
    trailer_ = checkType_ == kCheckCrc16 ? 4 : 3;
    SetStatusCode(kStatusOk);
    state_ = kRecvWait;
    return kStepByState;
}

int16_t TXmodem::StateRecvWait() {
    if (port_->ByteReady()) {
        state_ = kRecvBlockStart;
        return kStepAgain;
    }
    if (waitTimer_.Expired()) {
        ++blockErrors_;
        ++totalErrors_;
        if (blockErrors_ > errorLimit_) {
            SetStatusCode(kStatusTimeout);
            EndReceive();
            return kStepByState;
        }
        // After the fourth unanswered 'C' the sender is taken to be one without CRC, and NAK asks
        // for checksum blocks with a fresh error count. The frame must shrink along with the
        // check, so trailer_ and checkType_ change together. A 'G' has no such fallback.
        if (answerChar_ == 'C' && blockErrors_ > 3) {
            answerChar_ = kNAK;
            blockErrors_ = 0;
            trailer_ = 3;
            checkType_ = kCheckSum;
        }
        SendResponse(answerChar_);
        waitTimer_.Start(handshakeWait_);
    }
    return kStepByState;
}

int16_t TXmodem::StateRecvBlockStart() {
    if (port_->ByteReady()) {
        if (firstBlock_) {
            // The clock starts with the first byte from the sender, which keeps the handshake out
            // of the measured speed.
            transferTimer_.Start(0);
            firstBlock_ = 0;
            if (g_)
                errorLimit_ = 0;
        }
        switch (ScanBlockStart()) {
        case kStartBlock:
            waitTimer_.Start(answerWait_);
            state_ = kRecvCollect;
            return kStepAgain;
        case kStartCancel:
            // One or two CANs may be noise; they count as a cancel if silence follows, in the
            // timeout branch below.
            if (cansSeen_ >= 3) {
                SendAbortSequence();
                EndReceive();
            }
            break;
        case kStartEot:
            // With one confirmation the first EOT gets a NAK and the second an ACK. Streaming asks
            // for none and accepts the first.
            if (eotsSeen_ <= eotConfirmations_) {
                SendResponse(kNAK);
                waitTimer_.Start(answerWait_);
            } else {
                AckEot();
                SetStatusCode(kStatusEndOfFile);
                EndReceive();
            }
            break;
        default:
            // Noise between blocks: wait for the line to go quiet, then NAK. A
            // streaming sender never pauses: its errors show in the next block.
            if (g_) {
                TKeepStatus keep;
                port_->FlushInput();
                SendResponse(kNAK);
            } else {
                purgeReturn_ = kRecvBlockStart;
                StartPurge();
            }
            break;
        }
    } else if (waitTimer_.Expired()) {
        // An EOT followed by silence is accepted as the end, even without the confirming second
        // one.
        if (eotsSeen_ > 0) {
            AckEot();
            SetStatusCode(kStatusEndOfFile);
            EndReceive();
            return kStepByState;
        }
        ++blockErrors_;
        ++totalErrors_;
        if (blockErrors_ > errorLimit_) {
            SetStatusCode(kStatusTimeout);
            EndReceive();
        } else if (cansSeen_ > 0) {
            SetStatusCode(kStatusCancelRequested);
            EndReceive();
        } else {
            // Repeats the last answer, in case it was lost: after a good block this is the ACK,
            // and a block sent again is then caught as a duplicate.
            SendResponse(answerChar_);
            waitTimer_.Start(answerWait_);
            state_ = kRecvWait;
        }
    }
    return kStepByState;
}

int16_t TXmodem::StateRecvCollect() {
    uint16_t need = FrameLength();
    // A frame may arrive over several steps; received_ keeps the place between them.
    while (received_ < need && port_->ByteReady()) {
        int n = port_->ReadBlock(blockBuffer_.data() + received_, int16_t(need - received_));
        if (n <= 0)
            return kStepByState;
        received_ = uint16_t(received_ + n);
        waitTimer_.Start(answerWait_); // a slow line still moves
    }
    if (received_ >= need) {
        state_ = kRecvCheck;
    } else if (waitTimer_.Expired()) {
        ++blockErrors_;
        ++totalErrors_;
        if (g_ || blockErrors_ > errorLimit_) {
            SetStatusCode(kStatusTimeout);
            SendAbortSequence();
            EndReceive();
        } else {
            // The partial frame is given up: the next start byte sets received_ back to 0.
            SetStatusCode(kStatusTimeout);
            SendResponse(kNAK);
            answerChar_ = kNAK;
            waitTimer_.Start(answerWait_);
            state_ = kRecvBlockStart;
        }
    }
    return kStepByState;
}

int16_t TXmodem::StateRecvCheck() {
    uint16_t count = 0;
    uint8_t answer = kNAK;
    CheckReceivedBlock(blockBuffer_.data(), count, answer);
    // Kept in a local because writing the block and sending the answer can change the status word.
    uint16_t status = StatusCode();
    if (status == kStatusOk) {
        // Written before it is acknowledged, since after the ACK the sender will not send this
        // block again. A failed write therefore aborts.
        if (WriteReceiveBlock(blockBuffer_.data(), count)) {
            SendAbortSequence();
            EndReceive();
            return kStepByState;
        }
        filePosition_ += count;
    }
    if (status == kStatusOk || status == kStatusDuplicateBlock) {
        answerChar_ = answer;
        SendResponse(answer);
        SetStatusCode(kStatusOk);
        waitTimer_.Start(answerWait_);
        refreshNow_ = 1;
        state_ = kRecvBlockStart;
    } else if (status == kStatusWrongBlock || g_) {
        // The abort sequence goes out last: nothing may flush it away.
        if (g_)
            SendAbortSequence();
        SetStatusCode(status);
        EndReceive();
    } else {
        // Damaged: let the rest of the frame pass, then NAK.
        refreshNow_ = 1;
        // An early NAK would let the rest of the damaged frame be read as the start of a new
        // block.
        purgeReturn_ = kRecvWait;
        StartPurge();
        SetStatusCode(status);
    }
    return kStepByState;
}

int16_t TXmodem::StateRecvPurge() {
    uint8_t junk[256];
    bool any = false;
    while (port_->ByteReady()) {
        if (port_->ReadBlock(junk, int16_t(sizeof junk)) <= 0)
            return kStepByState;
        any = true;
    }
    // New input restarts the quiet timer but not the limit, so a line that never falls silent ends
    // the transfer.
    if (any)
        purgeTimer_.Start(kPurgeQuietTicks);
    if (purgeLimit_.Expired()) {
        SetStatusCode(kStatusTooManyErrors);
        SendAbortSequence();
        EndReceive();
    } else if (purgeTimer_.Expired()) {
        // The errors were counted when the frame was refused; the verdict waits until the line is
        // quiet, so the abort is not sent into the middle of a frame.
        if (blockErrors_ > errorLimit_) {
            SetStatusCode(kStatusTooManyErrors);
            SendAbortSequence();
            EndReceive();
            return kStepByState;
        }
        answerChar_ = kNAK;
        SendResponse(kNAK);
        waitTimer_.Start(purgeReturn_ == kRecvWait ? handshakeWait_ : answerWait_);
        state_ = purgeReturn_;
    }
    return kStepByState;
}

int16_t TXmodem::StateRecvRefused() {
    // A refused file raises the skipped event instead of the failed one and goes straight to
    // cleanup, past StateRecvEnd.
    SetStatusCode(endStatus_);
    CloseReceiveFile();
    RaiseEvent(kEventReceiveSkipped);
    SetStatusCode(endStatus_);
    state_ = kRecvCleanup;
    return kStepByState;
}

int16_t TXmodem::StateRecvAbortQuiet() {
    if (AbortRepeatDone())
        state_ = abortReturn_;
    return kStepByState;
}

int16_t TXmodem::StateRecvEnd() {
    if (cancelled_) {
        StartAbortRepeat();
        abortReturn_ = kRecvEnd;
        state_ = kAbortQuiet;
        return kStepByState;
    }
    SetStatusCode(kStatusOk);
    // Closing comes before the verdict because the last buffered data may fail to reach the disk;
    // the transfer counts as received only if both went well.
    CloseReceiveFile();
    uint16_t closeStatus = StatusCode();
    if (endStatus_ == kStatusEndOfFile && closeStatus == kStatusOk) {
        endStatus_ = kStatusOk;
        // The received event can still turn success into failure by returning something else.
        if (RaiseEvent(kEventReceived) != kEventReceived)
            endStatus_ = StatusCode() ? StatusCode() : uint16_t(kStatusGeneralFailure);
    } else {
        // A good end status here means the close failed, so its error takes over and the failure
        // is not reported as success.
        if (endStatus_ == kStatusEndOfFile || endStatus_ == kStatusOk)
            endStatus_ = closeStatus ? closeStatus : uint16_t(kStatusGeneralFailure);
        SetStatusCode(endStatus_);
        RaiseEvent(kEventReceiveFailed);
    }
    SetStatusCode(endStatus_);
    state_ = kRecvCleanup;
    return kStepByState;
}

int16_t TXmodem::StateRecvCleanup() {
    blockBuffer_.clear();
    EndProgress();
    SetStatusCode(endStatus_);
    state_ = kRecvDone;
    return kStepByState;
}

int16_t TXmodem::StateRecvDone() {
    SetStatusCode(endStatus_);
    return kStepFinished;
}

int16_t TXmodem::RunSendState() {
    switch (state_) {
    case kSendStart:
        return StateSendStart();
    case kSendHandshake:
        return StateSendHandshake();
    case kSendRead:
        return StateSendRead();
    case kSendRoom:
        return StateSendRoom();
    case kSendBlock:
        return StateSendBlock();
    case kSendDrain:
        return StateSendDrain();
    case kSendAnswer:
        return StateSendAnswer();
    case kSendFlush:
        return StateSendFlush();
    case kSendEot:
        return StateSendEot();
    case kSendEotAgain:
        return StateSendEotAgain();
    case kSendEotAnswer:
        return StateSendEotAnswer();
    case kAbortQuiet:
        return StateSendAbortQuiet();
    case kSendEnd:
        return StateSendEnd();
    case kSendDone:
        return StateSendDone();
    default:
        return StateSendDone();
    }
}

int16_t TXmodem::RunRecvState() {
    switch (state_) {
    case kRecvStart:
        return StateRecvStart();
    case kRecvWait:
        return StateRecvWait();
    case kRecvBlockStart:
        return StateRecvBlockStart();
    case kRecvCollect:
        return StateRecvCollect();
    case kRecvCheck:
        return StateRecvCheck();
    case kRecvPurge:
        return StateRecvPurge();
    case kRecvRefused:
        return StateRecvRefused();
    case kAbortQuiet:
        return StateRecvAbortQuiet();
    case kRecvEnd:
        return StateRecvEnd();
    case kRecvCleanup:
        return StateRecvCleanup();
    case kRecvDone:
        return StateRecvDone();
    default:
        return StateRecvDone();
    }
}

int16_t TXmodem::StepReceive() {
    const int16_t entry = state_;
    // kRecvPurge has a number above kRecvRefused and must be named separately; the ending states
    // and the quiet wait are left out so that a cancel cannot restart them.
    if ((state_ < kRecvRefused || state_ == kRecvPurge) && CheckCancel())
        EndReceive();

    int16_t result = RunRecvState();
    if (result != kStepByState)
        return result;

    switch (state_) {
    case kRecvWait:
    case kRecvBlockStart:
    case kRecvCollect:
    case kRecvPurge:
    case kAbortQuiet:
        // Bytes still waiting after a control byte are for this step too.
        if (state_ == kRecvBlockStart && port_->ByteReady())
            return kStepAgain;
        return WaitingUnlessMoved(entry, state_);
    case kRecvDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}
