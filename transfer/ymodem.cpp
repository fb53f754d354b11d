/*
 * Runs Ymodem batches on top of the Xmodem block engine: a block 0 with name, length and time goes
 * before each file, and a block 0 with an empty name closes the batch. StepSend and StepReceive
 * each drive a state machine over batchState_, running one state per call. While file data moves
 * they hand the step to TXmodem, whose own machine runs on state_, and take over again when it
 * returns kStepFinished. endStatus_ carries the outcome between the two layers and is what the
 * last state reports. BeginSend or BeginReceive has to run first, since they choose the starting
 * state.
 */
#include "transfer/ymodem.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "app/transfer_status.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace {

// The numbers matter, not just the names: the step methods look for a Cancel only in states below
// kBatchEnd (sending) or kBatchReceiveEnd (receiving). Sending uses 0 to 10 and receiving 11 to
// 21, while 22 serves both directions. 22 to 24 lie above both ends, so a Cancel does not
// interrupt the closing exchange. A new state has to be placed with these comparisons in mind.
enum : int16_t {
    kBatchStart = 0,
    kBatchHandshake = 1,
    kBatchHeader = 2,
    kBatchSendHeader = 3,
    kBatchDrain = 4,
    kBatchHeaderAnswer = 5,
    kBatchPrepareData = 6,
    kBatchData = 7,
    kBatchEnd = 8,
    kBatchFinish = 9,
    kBatchSendDone = 10,
    kBatchNextHeader = 11,
    kBatchPause = 12,
    kBatchWait = 13,
    kBatchBlockStart = 14,
    kBatchCollect = 15,
    kBatchCheckHeader = 16,
    kBatchStartData = 18,
    kBatchReceiveData = 19,
    kBatchReceiveEnd = 20,
    kBatchReceiveDone = 21,
    kBatchAbortQuiet = 22,
    kBatchEndDrain = 23,
    kBatchEndAnswer = 24,
};

// Tries of the end-of-batch block, also when streaming (its answer is a handshake).
constexpr uint8_t kEndBlockTries = 5;
// Streaming: quiet after the start character that ends a batch whose end block was lost
// (the sender flushed its line as it left).
constexpr int32_t kStreamingBatchEndTicks = 55;

// Room for the longest header frame: 1024 bytes of data and the trailer of 4 make 1028, which
// leaves one byte spare.
constexpr size_t kHeaderBufferSize = 1029;

} // namespace

TYmodem::TYmodem(TAbstractPort* port, bool oneK, bool streaming, uint16_t options)
    : TXmodem(port, oneK, streaming, options) {
    headerBuffer_.assign(kHeaderBufferSize, 0);
    batch_ = 1;
    // SetOneK also sets a protocol number, the Xmodem one, so this assignment is repeated after
    // each SetOneK call below.
    protocolNumber_ = streaming ? 6 : 5;
    if (streaming)
        blockTurnaround_ = 0;
    eotConfirmations_ = 0;
    receiveMode_ = 1;
}

// Fills the block with the name, a zero byte, the decimal length and, if the time is known, a
// space and the time in octal. Returns the bytes used including a closing zero: "a.txt" with
// length 1234 and no time takes 5 + 1 + 4 = 10 and gives 11. The caller picks the block size from
// this number.
size_t TYmodem::BuildHeader(uint8_t* header, size_t size, std::string_view name, int64_t length,
                            int64_t unixTime) {
    std::memset(header, 0, size);
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    text += '\0';
    text += std::to_string(std::max<int64_t>(length, 0));
    if (unixTime > 0) {
        char octal[13];
        FormatOctal(uint64_t(unixTime), octal);
        text += ' ';
        text += octal;
    }
    // Text that is too long is cut to size - 1, so the last byte stays zero from the memset and
    // the header is always terminated.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(header, text.data(), n);
    return n + 1;
}

// The reverse of BuildHeader, for headers of any peer: the name ends at the first zero, the length
// at a space or zero, the date likewise. Whatever follows the date is ignored. Fields that are
// absent stay empty, and the caller decides what that means.
TYmodem::THeader TYmodem::SplitHeader(const uint8_t* header, size_t size) {
    THeader h;
    size_t i = 0;
    while (i < size && header[i])
        h.name += char(header[i++]);
    while (i < size && header[i])
        ++i;
    // Steps over the zero after the name. If the name filled the whole block, i is now past size,
    // and the bounds tests below leave length and date empty.
    ++i;
    while (i < size && header[i] && header[i] != ' ')
        h.size += char(header[i++]);
    if (i < size && header[i] == ' ') {
        ++i;
        while (i < size && header[i] && header[i] != ' ')
            h.date += char(header[i++]);
    }
    return h;
}

// Starts from TAbstractProtocol and not from TXmodem: the Xmodem sender is set going anew for each
// file in StateBatchPrepareData. The handshake status is there for BeginProgress only; it goes
// back to kStatusOk because the states test StatusCode() for errors.
void TYmodem::BeginSend() {
    TAbstractProtocol::BeginSend();
    headerSent_ = 0;
    ResetCounters();
    SetStatusCode(kStatusHandshake);
    BeginProgress();
    SetStatusCode(kStatusOk);
    batchState_ = kBatchStart;
}

void TYmodem::BeginReceive() {
    TXmodem::BeginReceive();
    filesReceived_ = 0;
    ResetCounters();
    BeginProgress();
    batchState_ = kBatchNextHeader;
}

// --- Batch send ---------------------------------------------------------------------------

void TYmodem::FailSend(uint16_t status) {
    // The status is kept in endStatus_ as well, because later calls may change the current one
    // before the final state reports it.
    SetStatusCode(status);
    endStatus_ = status;
    batchState_ = kBatchEnd;
}

// Counts a try on each call, the first included, and both a time-out and a wrong character lead
// here. With a retryLimit_ of 10 the eleventh call gives up.
void TYmodem::StartBatchHandshakeWait() {
    waitTimer_.Start(handshakeWait_);
    if (++retryCount_ > retryLimit_)
        FailSend(kStatusTimeout);
}

// Sends the header again until the errors exceed the limit: with errorLimit_ at 5 the sixth
// failure ends the batch, with 0 (streaming) the first one does.
void TYmodem::HeaderError() {
    ++blockErrors_;
    ++totalErrors_;
    if (blockErrors_ > errorLimit_)
        FailSend(kStatusTimeout);
    else
        batchState_ = kBatchSendHeader;
}

// Also the way out of a batch that ended well; it is then called with kStatusOk.
void TYmodem::FailReceive(uint16_t status) {
    SetStatusCode(status);
    endStatus_ = status;
    batchState_ = kBatchReceiveEnd;
}

// True means that the batch is already on its way to its end, so the caller must not set another
// state or send another request.
bool TYmodem::TimeoutError() {
    ++blockErrors_;
    ++totalErrors_;
    if (blockErrors_ > errorLimit_) {
        FailReceive(kStatusTimeout);
        return true;
    }
    return false;
}

int16_t TYmodem::StateBatchStart() {
    retryCount_ = 0;
    batchState_ = kBatchHandshake;
    StartBatchHandshakeWait();
    return kStepByState;
}

int16_t TYmodem::StateBatchHandshake() {
    if (port_->ByteReady()) {
        if (ReadHandshake()) {
            transferTimer_.Start(0);
            blockErrors_ = 0;
            if (g_)
                errorLimit_ = 0;
            // The receiver may have repeated its start character while nobody answered. Leftover
            // ones would be taken for the answer to the header block.
            port_->FlushInput();
            batchState_ = kBatchHeader;
        } else if (StatusCode() == kStatusXmodemInitCanceled) {
            FailSend(StatusCode());
        } else {
            StartBatchHandshakeWait();
        }
    } else if (waitTimer_.Expired()) {
        StartBatchHandshakeWait();
    }
    return kStepByState;
}

int16_t TYmodem::StateBatchHeader() {
    if (!FetchNextFileName(nameBuffer_)) {
        // Running out of files is a success once a header has gone out. Otherwise the status left
        // by the search for a file becomes the result.
        endStatus_ = headerSent_ ? uint16_t(kStatusOk) : StatusCode();
        batchState_ = kBatchEnd;
        return kStepByState;
    }
    SetFileName(nameBuffer_);
    OpenSendFile();
    if (StatusCode() != kStatusOk)
        return kStepByState; // skipped; the next step tries the next file
    std::string name =
        TestOption(kOptionSendPath) ? std::string(nameBuffer_) : hostfs::FileNamePart(nameBuffer_);
    // The true length is put aside here, because fileSize_ and bytesLeft_ describe the header
    // block while it is being sent. StateBatchPrepareData puts it back.
    headerSize_ = fileSize_;
    size_t used = BuildHeader(headerBuffer_.data(), 1024, name, headerSize_, fileUnixTime_);
    // A header of exactly 128 bytes still fits the short block; 129 takes the long one. This has
    // to come before the lines that use blockSize_.
    SetOneK(used > 128);
    protocolNumber_ = g_ ? 6 : 5;
    fileSize_ = bytesLeft_ = blockSize_;
    position_ = 0;
    elapsedTicks_ = 0;
    fileName_[0] = '\0';
    blockOffset_ = 0;
    readCount_ = blockSize_;
    batchState_ = kBatchSendHeader;
    return kStepByState;
}

int16_t TYmodem::StateBatchSendHeader() {
    blockNumber_ = 0;
    // A frame is the data and 5 more bytes: start byte, number, its complement and a two-byte CRC.
    // A 128-byte header therefore waits until at least 134 bytes are free. StepSend repeats this
    // test to tell waiting from working, so the two must agree.
    if (port_->OutFree() <= blockSize_ + 5) {
        if (waitTimer_.Expired())
            FailSend(kStatusBufferFull);
        return kStepByState;
    }
    SendBlock(headerBuffer_.data());
    if (StatusCode() != kStatusOk) {
        FailSend(StatusCode());
        return kStepByState;
    }
    headerSent_ = 1;
    waitTimer_.Start(longWait_);
    batchState_ = kBatchDrain;
    return kStepByState;
}

// The wait for an answer starts only when the output has drained to one byte or less, so a slow
// line does not use it up. longWait_ limits the drain itself.
int16_t TYmodem::StateBatchDrain() {
    if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
        waitTimer_.Start(answerWait_);
        batchState_ = kBatchHeaderAnswer;
    }
    return kStepByState;
}

// When streaming there is no acknowledgement to wait for. Otherwise an ACK leads on to the data, a
// cancel ends the batch, and anything else or silence sends the header again.
int16_t TYmodem::StateBatchHeaderAnswer() {
    if (g_) {
        batchState_ = kBatchPrepareData;
    } else if (port_->ByteReady()) {
        if (ReadBlockAck())
            batchState_ = kBatchPrepareData;
        else if (StatusCode() == kStatusCancelRequested)
            FailSend(StatusCode());
        else
            HeaderError();
    } else if (waitTimer_.Expired()) {
        HeaderError();
    }
    return kStepByState;
}

// Turns from the header to the file's data: name and length are restored, and state_ goes back to
// its initial value, since the previous file left the Xmodem machine at its end.
int16_t TYmodem::StateBatchPrepareData() {
    position_ = 0;
    elapsedTicks_ = 0;
    ++progressDepth_;
    SetFileName(nameBuffer_);
    fileSize_ = bytesLeft_ = headerSize_;
    SetOneK(true);
    protocolNumber_ = g_ ? 6 : 5;
    checkType_ = kCheckSum;
    refreshNow_ = 1;
    state_ = 0;
    blockBuffer_.clear();
    batchState_ = kBatchData;
    return kStepByState;
}

// Results of the Xmodem step go straight to the caller, except kStepFinished, which ends one file
// and not the batch. After a good file the next header needs a fresh handshake, hence kBatchStart.
int16_t TYmodem::StateBatchData() {
    int16_t r = TXmodem::StepSend();
    if (r != kStepFinished)
        return r;
    if (endStatus_ == kStatusOk) {
        batchState_ = kBatchStart;
    } else {
        FailSend(endStatus_);
    }
    return kStepByState;
}

// Every sending path that stops comes through here, so the file is closed in one place. A user's
// Cancel takes precedence and repeats the abort sequence before the line is left.
int16_t TYmodem::StateBatchEnd() {
    CloseSendFile();
    if (cancelled_) {
        StartAbortRepeat();
        batchState_ = kBatchAbortQuiet;
        return kStepByState;
    }
    // The end block follows a finished file only: after a failure the receiver is
    // inside a file and takes it for noise at best.
    if (headerSent_ && endStatus_ == kStatusOk) {
        // The end block has its own count of errors and cancels; those of the last file must not
        // shorten its tries.
        blockErrors_ = 0;
        cansSeen_ = 0;
        SendEndBlock();
        return kStepByState;
    }
    SetStatusCode(endStatus_);
    waitTimer_.Start(streamingEotWait_);
    batchState_ = kBatchFinish;
    return kStepByState;
}

int16_t TYmodem::StateBatchSendAbortQuiet() {
    if (AbortRepeatDone()) {
        waitTimer_.Start(streamingEotWait_);
        batchState_ = kBatchFinish;
    }
    return kStepByState;
}

int16_t TYmodem::StateBatchEndDrain() {
    if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
        waitTimer_.Start(answerWait_);
        batchState_ = kBatchEndAnswer;
    }
    return kStepByState;
}

// An ACK completes the batch. A single CAN is only counted, as it may be line noise; the second
// one ends the batch as cancelled. Any other byte, or silence, costs one try of the end block.
int16_t TYmodem::StateBatchEndAnswer() {
    // The batch is sent only when the receiver has taken its end.
    uint8_t c = 0;
    if (port_->ByteReady() && port_->GetByte(&c)) {
        if (c == kACK) {
            endStatus_ = kStatusOk;
            waitTimer_.Start(streamingEotWait_);
            batchState_ = kBatchFinish;
        } else if (c == kCAN && ++cansSeen_ >= 2) {
            FailSend(kStatusCancelRequested);
            // FailSend has pointed the machine at kBatchEnd, whose work is already done, so the
            // state is set once more to go straight to the finish.
            waitTimer_.Start(streamingEotWait_);
            batchState_ = kBatchFinish;
        } else if (c != kCAN) {
            TKeepStatus keep;
            port_->FlushInput(); // repeated start characters ask for one block
            EndBlockError();
        }
    } else if (waitTimer_.Expired()) {
        EndBlockError();
    }
    return kStepByState;
}

// Lets the last bytes leave before the transfer is declared over, but no longer than waitTimer_
// allows. Each state that leads here has to start that timer.
int16_t TYmodem::StateBatchFinish() {
    if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
        SetStatusCode(endStatus_);
        EndProgress();
        batchState_ = kBatchSendDone;
    }
    return kStepByState;
}

int16_t TYmodem::StateBatchSendDone() {
    SetStatusCode(endStatus_);
    return kStepFinished;
}

int16_t TYmodem::StepSend() {
    const int16_t entry = batchState_;
    // During kBatchData the Cancel is left to TXmodem::StepSend.
    if (batchState_ != kBatchData && batchState_ < kBatchEnd && CheckCancel()) {
        endStatus_ = StatusCode();
        batchState_ = kBatchEnd;
    }

    int16_t result = RunSendState();
    if (result != kStepByState)
        return result;

    // The answer depends on the state reached, not the one that ran: states that wait for the line
    // or a timer let WaitingUnlessMoved compare both, and the others ask to be called again at
    // once.
    switch (batchState_) {
    case kBatchHandshake:
    case kBatchDrain:
    case kBatchHeaderAnswer:
    case kBatchFinish:
    case kBatchAbortQuiet:
    case kBatchEndDrain:
    case kBatchEndAnswer:
        return WaitingUnlessMoved(entry, batchState_);
    case kBatchSendHeader:
        if (port_->OutFree() <= blockSize_ + 5)
            return WaitingUnlessMoved(entry, batchState_);
        return kStepAgain;
    case kBatchSendDone:
        SetStatusCode(endStatus_);
        return kStepFinished;
    default:
        return kStepAgain;
    }
}

// Sends block 0 with 128 zero bytes, that is, with an empty name. It is used for the first try and
// for each repeat, so it sets up block size, number and check type itself; the data phase has
// changed them.
void TYmodem::SendEndBlock() {
    std::vector<uint8_t> empty(128, 0);
    SetOneK(false);
    protocolNumber_ = g_ ? 6 : 5;
    blockNumber_ = 0;
    blockOffset_ = 0;
    checkType_ = kCheckCrc16;
    uint16_t limit = errorLimit_;
    // Streaming has set errorLimit_ to 0, so without the higher limit SendBlock would refuse the
    // first repeat, when blockErrors_ is already 1. The old value is restored right after the
    // call.
    errorLimit_ = kEndBlockTries; // SendBlock gives up on its own beyond the limit
    SendBlock(empty.data());
    errorLimit_ = uint8_t(limit);
    if (StatusCode() != kStatusOk) {
        endStatus_ = StatusCode();
        waitTimer_.Start(streamingEotWait_);
        batchState_ = kBatchFinish;
        return;
    }
    waitTimer_.Start(longWait_);
    batchState_ = kBatchEndDrain;
}

void TYmodem::EndBlockError() {
    ++blockErrors_;
    ++totalErrors_;
    // Counts tries and not repeats: errors 1 to 4 send the block again, the fifth ends the batch.
    // The block thus goes out at most five times.
    if (blockErrors_ >= kEndBlockTries) {
        endStatus_ = kStatusTooManyErrors;
        SetStatusCode(endStatus_);
        waitTimer_.Start(streamingEotWait_);
        batchState_ = kBatchFinish;
        return;
    }
    SendEndBlock();
}

// --- Batch receive ------------------------------------------------------------------------

bool TYmodem::TakeHeaderApart() {
    // Checks the header and sets up the receiver for the file's data. On false the status holds
    // the reason, and the caller aborts the transfer.
    THeader h = SplitHeader(headerBuffer_.data(), blockSize_);
    if (!SetIncomingFileName(h.name)) {
        SetStatusCode(kStatusPathNotFound);
        return false;
    }
    // Reads digits up to the first other character, so "12x" gives 12. With no leading digit
    // headerHasSize_ stays false: the length is then unknown, which is different from a stated
    // length of 0.
    int64_t size = 0;
    headerHasSize_ = false;
    for (char c : h.size) {
        if (c < '0' || c > '9')
            break;
        headerHasSize_ = true;
        size = size * 10 + (c - '0');
        // Tested after each digit, so an endless row of digits is refused long before the sum
        // could overflow.
        if (size > kMaxTransferSize) {
            SetStatusCode(kStatusBadFileSize);
            return false;
        }
    }
    fileSize_ = bytesLeft_ = size;
    if (h.date.empty() || TestOption(kOptionSystemDate)) {
        headerDate_ = CurrentUnixTime();
    } else {
        headerDate_ = ParseOctal(h.date);
        // An unreadable date does not cost the file: the status is shown once through
        // ReportProgress, then cleared, and the current time is used.
        if (headerDate_ == 0) {
            SetStatusCode(kStatusBadDateTime);
            ReportProgress(false, false);
            SetStatusCode(kStatusOk);
            headerDate_ = CurrentUnixTime();
        }
    }
    stampTime_ = headerDate_;
    // The padding of the last block never reaches the file when the size is known.
    receiveLimit_ = headerHasSize_ ? size : -1;
    position_ = 0;
    elapsedTicks_ = 0;
    checkType_ = kCheckCrc16;
    SetOneK(true);
    protocolNumber_ = g_ ? 6 : 5;
    headerSize_ = fileSize_;
    return true;
}

// Prepares for the next header, or for the end of the batch. It clears what the previous file left
// behind; filesReceived_ is kept, because the later states need to know whether a file has already
// arrived.
int16_t TYmodem::StateBatchNextHeader() {
    fileSize_ = bytesLeft_ = position_ = 0;
    elapsedTicks_ = 0;
    blockNumber_ = 0;
    fileName_[0] = '\0';
    std::fill(headerBuffer_.begin(), headerBuffer_.end(), 0);
    checkType_ = kCheckCrc16;
    trailer_ = 4;
    // Streaming covers file data only: between files the start character may be
    // repeated as in the plain protocol.
    errorLimit_ = 5;
    blockErrors_ = 0;
    SetOneK(false);
    protocolNumber_ = g_ ? 6 : 5;
    waitTimer_.Start(9);
    batchState_ = kBatchPause;
    return kStepByState;
}

int16_t TYmodem::StateBatchPause() {
    if (waitTimer_.Expired()) {
        // Kept in answerChar_, so that the waiting states repeat the same request after a
        // time-out.
        answerChar_ = HandshakeChar();
        SendResponse(answerChar_);
        eotsSeen_ = cansSeen_ = 0;
        // A streaming sender answers at once; silence after a file means that the
        // end block was lost as the sender left.
        waitTimer_.Start(g_ && filesReceived_ > 0 ? kStreamingBatchEndTicks : handshakeWait_);
        firstBlock_ = 1;
        batchState_ = kBatchWait;
    }
    return kStepByState;
}

int16_t TYmodem::StateBatchWait() {
    if (port_->ByteReady()) {
        batchState_ = kBatchBlockStart;
    } else if (waitTimer_.Expired()) {
        // Silence counts as a good end only when streaming, after at least one file and with no
        // error since the last header request. The test must come before TimeoutError, which
        // raises blockErrors_.
        if (g_ && filesReceived_ > 0 && blockErrors_ == 0) {
            FailReceive(kStatusOk);
        } else if (!TimeoutError()) {
            SendResponse(answerChar_);
            waitTimer_.Start(handshakeWait_);
        }
    }
    return kStepByState;
}

// Looks for the start of a block and stays in this state on anything that is neither a block, an
// EOT nor a cancel. A time-out repeats the request until the error limit is passed.
int16_t TYmodem::StateBatchBlockStart() {
    if (port_->ByteReady()) {
        switch (ScanBlockStart()) {
        case kStartBlock:
            // The transfer time runs from the first block and not from the request, so the wait
            // for the sender is not counted.
            if (firstBlock_) {
                transferTimer_.Start(0);
                firstBlock_ = 0;
            }
            waitTimer_.Start(answerWait_);
            batchState_ = kBatchCollect;
            break;
        case kStartCancel:
            // Fewer than three CANs are passed over as possible noise.
            if (cansSeen_ >= 3) {
                SetStatusCode(kStatusOk);
                SendAbortSequence();
                FailReceive(kStatusCancelRequested);
            }
            break;
        case kStartEot:
            // While eotsSeen_ is at most 1 the EOT is answered with NAK, which asks for it again;
            // from 2 on it is acknowledged and ends the batch as a success.
            if (eotsSeen_ <= 1) {
                SendResponse(kNAK);
            } else {
                AckEot();
                FailReceive(kStatusOk);
            }
            break;
        default:
            break;
        }
    } else if (waitTimer_.Expired()) {
        if (!TimeoutError()) {
            SendResponse(answerChar_);
            waitTimer_.Start(handshakeWait_);
        }
    }
    return kStepByState;
}

// Gathers the block with its trailer over as many steps as it takes: 128 + 4 = 132 bytes or 1024 +
// 4 = 1028. received_ holds the place between steps.
int16_t TYmodem::StateBatchCollect() {
    uint16_t need = FrameLength();
    while (received_ < need && port_->ByteReady()) {
        int n = port_->ReadBlock(headerBuffer_.data() + received_, int16_t(need - received_));
        if (n <= 0)
            return kStepByState;
        received_ = uint16_t(received_ + n);
        // Restarted after each read, so answerWait_ limits the gap between arrivals and not the
        // time for the whole block.
        waitTimer_.Start(answerWait_);
    }
    if (received_ >= need)
        batchState_ = kBatchCheckHeader;
    else if (waitTimer_.Expired() && !TimeoutError())
        batchState_ = kBatchNextHeader;
    return kStepByState;
}

int16_t TYmodem::StateBatchCheckHeader() {
    uint16_t count = 0;
    uint8_t answer = kNAK;
    // A header is always block 0; this is the number the received one is checked against.
    blockNumber_ = 0;
    CheckReceivedBlock(headerBuffer_.data(), count, answer);
    // Taken before SendResponse and SendAbortSequence run, so the decisions below rest on the
    // check of the block alone.
    uint16_t status = StatusCode();
    if (status == kStatusWrongBlock) {
        FailReceive(status);
        return kStepByState;
    }
    // An empty name ends the batch (peers fill the rest of the block as they like);
    // it is acknowledged also when streaming, so that the sender knows it arrived.
    if (status == kStatusOk && headerBuffer_[0] == 0) {
        AckEot();
        FailReceive(kStatusOk);
        return kStepByState;
    }
    // The block is acknowledged before its contents are examined. A header that arrived intact but
    // cannot be used is therefore refused with the abort sequence and not with a NAK.
    SendResponse(answer);
    if (status != kStatusOk) {
        if (g_) {
            SendAbortSequence();
            FailReceive(status);
        } else {
            // A damaged header: ask again once the line is quiet.
            std::fill(headerBuffer_.begin(), headerBuffer_.end(), 0);
            waitTimer_.Start(handshakeWait_);
            batchState_ = kBatchWait;
        }
        return kStepByState;
    }
    if (!TakeHeaderApart()) {
        // Saved first, so that the reason reported is the one from the header, whatever status the
        // abort leaves.
        uint16_t why = StatusCode();
        SendAbortSequence();
        FailReceive(why);
        return kStepByState;
    }
    batchState_ = kBatchStartData;
    return kStepByState;
}

// The call has to name TXmodem: the plain BeginReceive would start the whole batch over and set
// filesReceived_ back to 0.
int16_t TYmodem::StateBatchStartData() {
    TXmodem::BeginReceive();
    batchState_ = kBatchReceiveData;
    return kStepByState;
}

// The counterpart of StateBatchData: a finished file leads to the next header, a failed one ends
// the batch with its status.
int16_t TYmodem::StateBatchReceiveData() {
    int16_t r = TXmodem::StepReceive();
    if (r != kStepFinished)
        return r;
    if (endStatus_ != kStatusOk) {
        FailReceive(endStatus_);
        return kStepByState;
    }
    ++filesReceived_;
    SetStatusCode(kStatusOk);
    refreshNow_ = 1;
    batchState_ = kBatchNextHeader;
    return kStepByState;
}

int16_t TYmodem::StateBatchReceiveEnd() {
    if (cancelled_) {
        StartAbortRepeat();
        batchState_ = kBatchAbortQuiet;
        return kStepByState;
    }
    SetStatusCode(endStatus_);
    EndProgress();
    // Set before EndProgress for the final display and again after it, so the result does not
    // depend on what EndProgress leaves.
    SetStatusCode(endStatus_);
    batchState_ = kBatchReceiveDone;
    return kStepByState;
}

int16_t TYmodem::StateBatchAbortQuiet() {
    if (AbortRepeatDone())
        batchState_ = kBatchReceiveEnd;
    return kStepByState;
}

int16_t TYmodem::StateBatchReceiveDone() {
    SetStatusCode(endStatus_);
    return kStepFinished;
}

// Works on batchState_, unlike the method of the same name in TXmodem, which belongs to the data
// phase. kBatchAbortQuiet goes to the sender's handler here and to the receiver's in
// RunReceiveState. A state of the other direction finishes the transfer.
int16_t TYmodem::RunSendState() {
    switch (batchState_) {
    case kBatchStart:
        return StateBatchStart();
    case kBatchHandshake:
        return StateBatchHandshake();
    case kBatchHeader:
        return StateBatchHeader();
    case kBatchSendHeader:
        return StateBatchSendHeader();
    case kBatchDrain:
        return StateBatchDrain();
    case kBatchHeaderAnswer:
        return StateBatchHeaderAnswer();
    case kBatchPrepareData:
        return StateBatchPrepareData();
    case kBatchData:
        return StateBatchData();
    case kBatchEnd:
        return StateBatchEnd();
    case kBatchAbortQuiet:
        return StateBatchSendAbortQuiet();
    case kBatchEndDrain:
        return StateBatchEndDrain();
    case kBatchEndAnswer:
        return StateBatchEndAnswer();
    case kBatchFinish:
        return StateBatchFinish();
    case kBatchSendDone:
        return StateBatchSendDone();
    default:
        return StateBatchSendDone();
    }
}

int16_t TYmodem::RunReceiveState() {
    switch (batchState_) {
    case kBatchNextHeader:
        return StateBatchNextHeader();
    case kBatchPause:
        return StateBatchPause();
    case kBatchWait:
        return StateBatchWait();
    case kBatchBlockStart:
        return StateBatchBlockStart();
    case kBatchCollect:
        return StateBatchCollect();
    case kBatchCheckHeader:
        return StateBatchCheckHeader();
    case kBatchStartData:
        return StateBatchStartData();
    case kBatchReceiveData:
        return StateBatchReceiveData();
    case kBatchReceiveEnd:
        return StateBatchReceiveEnd();
    case kBatchAbortQuiet:
        return StateBatchAbortQuiet();
    case kBatchReceiveDone:
        return StateBatchReceiveDone();
    default:
        return StateBatchReceiveDone();
    }
}

// Built like StepSend: Cancel check, one state, then a result chosen by the state reached. File
// data is again left to TXmodem, its Cancel included.
int16_t TYmodem::StepReceive() {
    const int16_t entry = batchState_;
    if (batchState_ != kBatchReceiveData && batchState_ < kBatchReceiveEnd && CheckCancel()) {
        endStatus_ = StatusCode();
        batchState_ = kBatchReceiveEnd;
    }

    int16_t result = RunReceiveState();
    if (result != kStepByState)
        return result;

    switch (batchState_) {
    case kBatchAbortQuiet:
    case kBatchPause:
    case kBatchWait:
    case kBatchBlockStart:
    case kBatchCollect:
        // More input is waiting, so the search for a block start goes on at once, even though the
        // state has not changed.
        if (batchState_ == kBatchBlockStart && port_->ByteReady())
            return kStepAgain;
        return WaitingUnlessMoved(entry, batchState_);
    case kBatchReceiveDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}
