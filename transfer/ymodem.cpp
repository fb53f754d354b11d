#include "transfer/ymodem.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "app/transfer_status.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace {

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

constexpr size_t kHeaderBufferSize = 1029;

} // namespace

TYmodem::TYmodem(TAbstractPort* port, bool oneK, bool streaming, uint16_t options)
    : TXmodem(port, oneK, streaming, options) {
    headerBuffer_.assign(kHeaderBufferSize, 0);
    batch_ = 1;
    protocolNumber_ = streaming ? 6 : 5;
    if (streaming)
        blockTurnaround_ = 0;
    eotConfirmations_ = 0;
    receiveMode_ = 1;
}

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
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(header, text.data(), n);
    return n + 1;
}

TYmodem::THeader TYmodem::SplitHeader(const uint8_t* header, size_t size) {
    THeader h;
    size_t i = 0;
    while (i < size && header[i])
        h.name += char(header[i++]);
    while (i < size && header[i])
        ++i;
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

int16_t TYmodem::StepSend() {
    const int16_t entry = batchState_;
    if (batchState_ != kBatchData && batchState_ < kBatchEnd && CheckCancel()) {
        endStatus_ = StatusCode();
        batchState_ = kBatchEnd;
    }
    if (batchState_ != kBatchData && batchState_ < kBatchEnd)
        RefreshIfDue();

    auto fail = [this](uint16_t status) {
        SetStatusCode(status);
        endStatus_ = status;
        batchState_ = kBatchEnd;
    };
    auto startHandshakeWait = [this, &fail] {
        waitTimer_.Start(handshakeWait_);
        if (++retryCount_ > retryLimit_)
            fail(kStatusTimeout);
    };
    auto headerError = [this, &fail] {
        ++blockErrors_;
        ++totalErrors_;
        if (blockErrors_ > errorLimit_)
            fail(kStatusTimeout);
        else
            batchState_ = kBatchSendHeader;
    };

    switch (batchState_) {
    case kBatchStart:
        retryCount_ = 0;
        batchState_ = kBatchHandshake;
        startHandshakeWait();
        break;

    case kBatchHandshake:
        if (port_->ByteReady()) {
            if (ReadHandshake()) {
                transferTimer_.Start(0);
                blockErrors_ = 0;
                if (g_)
                    errorLimit_ = 0;
                port_->FlushInput();
                batchState_ = kBatchHeader;
            } else if (StatusCode() == kStatusXmodemInitCanceled) {
                fail(StatusCode());
            } else {
                startHandshakeWait();
            }
        } else if (waitTimer_.Expired()) {
            startHandshakeWait();
        }
        break;

    case kBatchHeader: {
        if (!FetchNextFileName(nameBuffer_)) {
            endStatus_ = headerSent_ ? uint16_t(kStatusOk) : StatusCode();
            batchState_ = kBatchEnd;
            break;
        }
        SetFileName(nameBuffer_);
        OpenSendFile();
        if (StatusCode() != kStatusOk)
            break; // skipped; the next step tries the next file
        std::string name = TestOption(kOptionSendPath) ? std::string(nameBuffer_)
                                                       : hostfs::FileNamePart(nameBuffer_);
        headerSize_ = fileSize_;
        size_t used = BuildHeader(headerBuffer_.data(), 1024, name, headerSize_, fileUnixTime_);
        SetOneK(used > 128);
        protocolNumber_ = g_ ? 6 : 5;
        fileSize_ = bytesLeft_ = blockSize_;
        position_ = 0;
        elapsedTicks_ = 0;
        fileName_[0] = '\0';
        blockOffset_ = 0;
        readCount_ = blockSize_;
        batchState_ = kBatchSendHeader;
        break;
    }

    case kBatchSendHeader:
        blockNumber_ = 0;
        if (port_->OutFree() <= blockSize_ + 5) {
            if (waitTimer_.Expired())
                fail(kStatusBufferFull);
            break;
        }
        SendBlock(headerBuffer_.data());
        if (StatusCode() != kStatusOk) {
            fail(StatusCode());
            break;
        }
        headerSent_ = 1;
        waitTimer_.Start(longWait_);
        batchState_ = kBatchDrain;
        break;

    case kBatchDrain:
        if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
            waitTimer_.Start(answerWait_);
            batchState_ = kBatchHeaderAnswer;
        }
        break;

    case kBatchHeaderAnswer:
        if (g_) {
            batchState_ = kBatchPrepareData;
        } else if (port_->ByteReady()) {
            if (ReadBlockAck())
                batchState_ = kBatchPrepareData;
            else if (StatusCode() == kStatusCancelRequested)
                fail(StatusCode());
            else
                headerError();
        } else if (waitTimer_.Expired()) {
            headerError();
        }
        break;

    case kBatchPrepareData:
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
        break;

    case kBatchData: {
        int16_t r = TXmodem::StepSend();
        if (r != kStepFinished)
            return r;
        if (endStatus_ == kStatusOk) {
            batchState_ = kBatchStart;
        } else {
            fail(endStatus_);
        }
        break;
    }

    case kBatchEnd:
        CloseSendFile();
        if (cancelled_) {
            StartAbortRepeat();
            batchState_ = kBatchAbortQuiet;
            break;
        }
        // The end block follows a finished file only: after a failure the receiver is
        // inside a file and takes it for noise at best.
        if (headerSent_ && endStatus_ == kStatusOk) {
            blockErrors_ = 0;
            cansSeen_ = 0;
            SendEndBlock();
            break;
        }
        SetStatusCode(endStatus_);
        waitTimer_.Start(streamingEotWait_);
        batchState_ = kBatchFinish;
        break;

    case kBatchAbortQuiet:
        if (AbortRepeatDone()) {
            waitTimer_.Start(streamingEotWait_);
            batchState_ = kBatchFinish;
        }
        break;

    case kBatchEndDrain:
        if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
            waitTimer_.Start(answerWait_);
            batchState_ = kBatchEndAnswer;
        }
        break;

    case kBatchEndAnswer: {
        // The batch is sent only when the receiver has taken its end.
        uint8_t c = 0;
        if (port_->ByteReady() && port_->GetByte(&c)) {
            if (c == kACK) {
                endStatus_ = kStatusOk;
                waitTimer_.Start(streamingEotWait_);
                batchState_ = kBatchFinish;
            } else if (c == kCAN && ++cansSeen_ >= 2) {
                fail(kStatusCancelRequested);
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
        break;
    }

    case kBatchFinish:
        if (port_->OutCount() <= 1 || waitTimer_.Expired()) {
            SetStatusCode(endStatus_);
            EndProgress();
            batchState_ = kBatchSendDone;
        }
        break;

    case kBatchSendDone:
    default:
        SetStatusCode(endStatus_);
        return kStepFinished;
    }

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

void TYmodem::SendEndBlock() {
    std::vector<uint8_t> empty(128, 0);
    SetOneK(false);
    protocolNumber_ = g_ ? 6 : 5;
    blockNumber_ = 0;
    blockOffset_ = 0;
    checkType_ = kCheckCrc16;
    uint16_t limit = errorLimit_;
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
    THeader h = SplitHeader(headerBuffer_.data(), blockSize_);
    if (!SetIncomingFileName(h.name)) {
        SetStatusCode(kStatusPathNotFound);
        return false;
    }
    int64_t size = 0;
    headerHasSize_ = false;
    for (char c : h.size) {
        if (c < '0' || c > '9')
            break;
        headerHasSize_ = true;
        size = size * 10 + (c - '0');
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

int16_t TYmodem::StepReceive() {
    const int16_t entry = batchState_;
    if (batchState_ != kBatchReceiveData && batchState_ < kBatchReceiveEnd && CheckCancel()) {
        endStatus_ = StatusCode();
        batchState_ = kBatchReceiveEnd;
    }
    if (batchState_ != kBatchReceiveData && batchState_ < kBatchReceiveEnd && progressDepth_ > 0)
        RefreshIfDue();

    auto fail = [this](uint16_t status) {
        SetStatusCode(status);
        endStatus_ = status;
        batchState_ = kBatchReceiveEnd;
    };
    auto timeoutError = [this, &fail]() -> bool {
        ++blockErrors_;
        ++totalErrors_;
        if (blockErrors_ > errorLimit_) {
            fail(kStatusTimeout);
            return true;
        }
        return false;
    };

    switch (batchState_) {
    case kBatchNextHeader:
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
        break;

    case kBatchPause:
        if (waitTimer_.Expired()) {
            answerChar_ = HandshakeChar();
            SendResponse(answerChar_);
            eotsSeen_ = cansSeen_ = 0;
            // A streaming sender answers at once; silence after a file means that the
            // end block was lost as the sender left.
            waitTimer_.Start(g_ && filesReceived_ > 0 ? kStreamingBatchEndTicks : handshakeWait_);
            firstBlock_ = 1;
            batchState_ = kBatchWait;
        }
        break;

    case kBatchWait:
        if (port_->ByteReady()) {
            batchState_ = kBatchBlockStart;
        } else if (waitTimer_.Expired()) {
            if (g_ && filesReceived_ > 0 && blockErrors_ == 0) {
                fail(kStatusOk);
            } else if (!timeoutError()) {
                SendResponse(answerChar_);
                waitTimer_.Start(handshakeWait_);
            }
        }
        break;

    case kBatchBlockStart:
        if (port_->ByteReady()) {
            switch (ScanBlockStart()) {
            case kStartBlock:
                if (firstBlock_) {
                    transferTimer_.Start(0);
                    firstBlock_ = 0;
                }
                waitTimer_.Start(answerWait_);
                batchState_ = kBatchCollect;
                break;
            case kStartCancel:
                if (cansSeen_ >= 3) {
                    SetStatusCode(kStatusOk);
                    SendAbortSequence();
                    fail(kStatusCancelRequested);
                }
                break;
            case kStartEot:
                if (eotsSeen_ <= 1) {
                    SendResponse(kNAK);
                } else {
                    AckEot();
                    fail(kStatusOk);
                }
                break;
            default:
                break;
            }
        } else if (waitTimer_.Expired()) {
            if (!timeoutError()) {
                SendResponse(answerChar_);
                waitTimer_.Start(handshakeWait_);
            }
        }
        break;

    case kBatchCollect: {
        uint16_t need = FrameLength();
        while (received_ < need && port_->ByteReady()) {
            int n = port_->ReadBlock(headerBuffer_.data() + received_, int16_t(need - received_));
            if (n <= 0)
                break;
            received_ = uint16_t(received_ + n);
            waitTimer_.Start(answerWait_);
        }
        if (received_ >= need)
            batchState_ = kBatchCheckHeader;
        else if (waitTimer_.Expired() && !timeoutError())
            batchState_ = kBatchNextHeader;
        break;
    }

    case kBatchCheckHeader: {
        uint16_t count = 0;
        uint8_t answer = kNAK;
        blockNumber_ = 0;
        CheckReceivedBlock(headerBuffer_.data(), count, answer);
        uint16_t status = StatusCode();
        if (status == kStatusWrongBlock) {
            fail(status);
            break;
        }
        // An empty name ends the batch (peers fill the rest of the block as they like);
        // it is acknowledged also when streaming, so that the sender knows it arrived.
        if (status == kStatusOk && headerBuffer_[0] == 0) {
            AckEot();
            fail(kStatusOk);
            break;
        }
        SendResponse(answer);
        if (status != kStatusOk) {
            if (g_) {
                SendAbortSequence();
                fail(status);
            } else {
                // A damaged header: ask again once the line is quiet.
                std::fill(headerBuffer_.begin(), headerBuffer_.end(), 0);
                waitTimer_.Start(handshakeWait_);
                batchState_ = kBatchWait;
            }
            break;
        }
        if (!TakeHeaderApart()) {
            uint16_t why = StatusCode();
            SendAbortSequence();
            fail(why);
            break;
        }
        batchState_ = kBatchStartData;
        break;
    }

    case kBatchStartData:
        TXmodem::BeginReceive();
        batchState_ = kBatchReceiveData;
        break;

    case kBatchReceiveData: {
        int16_t r = TXmodem::StepReceive();
        if (r != kStepFinished)
            return r;
        if (endStatus_ != kStatusOk) {
            fail(endStatus_);
            break;
        }
        ++filesReceived_;
        SetStatusCode(kStatusOk);
        refreshNow_ = 1;
        batchState_ = kBatchNextHeader;
        break;
    }

    case kBatchReceiveEnd:
        if (cancelled_) {
            StartAbortRepeat();
            batchState_ = kBatchAbortQuiet;
            break;
        }
        SetStatusCode(endStatus_);
        EndProgress();
        SetStatusCode(endStatus_);
        batchState_ = kBatchReceiveDone;
        break;

    case kBatchAbortQuiet:
        if (AbortRepeatDone())
            batchState_ = kBatchReceiveEnd;
        break;

    case kBatchReceiveDone:
    default:
        SetStatusCode(endStatus_);
        return kStepFinished;
    }

    switch (batchState_) {
    case kBatchAbortQuiet:
    case kBatchPause:
    case kBatchWait:
    case kBatchBlockStart:
    case kBatchCollect:
        if (batchState_ == kBatchBlockStart && port_->ByteReady())
            return kStepAgain;
        return WaitingUnlessMoved(entry, batchState_);
    case kBatchReceiveDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}
