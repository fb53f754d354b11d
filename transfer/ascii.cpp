/*
 * Sends a text file line by line and captures incoming text into a file, as two state machines
 * that share state_ and two buffers. StepSend takes a line from AssembleLine, waits for room in
 * the port, writes the line, then pauses or waits for the pace character. StepReceive gathers port
 * bytes in line_, and ConvertAndWrite turns them into output in read_, which WriteOutput shows and
 * stores. BeginSend or BeginReceive must come first to set the starting state. Between steps the
 * outcome lives in savedStatus_, where end of file marks success until the end state turns it into
 * OK.
 */
#include "transfer/ascii.h"

#include "app/transfer_status.h"
#include "ports/abstract_port.h"

namespace {

// Not owned here. It may be null at any time, so each use in the transfer tests it first.
TAsciiTerminal* gTerminal = nullptr;

// The order matters: the step methods compare state_ with kSendEnd and kRecvEnd to tell whether a
// user abort may still cut in. Both directions keep their state in the same field, so the values
// must not overlap.
enum : int16_t {
    kSendStart = 0,
    kSendAssemble = 1,
    kSendRoom = 2,
    kSendLine = 3,
    kSendCharPause = 4,
    kSendLinePause = 5,
    kSendPace = 6,
    kSendEnd = 7,
    kSendDone = 8,
    kRecvStart = 9,
    kRecvWait = 10,
    kRecvConvert = 11,
    kRecvEnd = 12,
    kRecvDone = 13,
};

// A line never exceeds the buffer: the last byte stored adds at most 8 (a TAB).
constexpr uint16_t kLineLimit = 1016;

} // namespace

void SetAsciiTerminal(TAsciiTerminal* terminal) {
    gTerminal = terminal;
}

TAsciiTerminal* AsciiTerminal() {
    return gTerminal;
}

TAscii::TAscii(TAbstractPort* port, uint16_t options) : TAbstractProtocol(port, options) {
    protocolNumber_ = 0;
}

void TAscii::Show(const uint8_t* bytes, size_t count) {
    if (displayText && gTerminal && count > 0)
        gTerminal->Show(bytes, count);
}

void TAscii::BeginSend() {
    TAbstractProtocol::BeginSend();
    ResetCounters();
    savedStatus_ = 0;
    SetStatusCode(kStatusOk);
    state_ = kSendStart;
    eventRaised_ = false;
    progressTimer_.Start(progressInterval_);
}

// The buffers are emptied here and get their size in kRecvStart, so the first step has to run
// before anything is stored in them.
void TAscii::BeginReceive() {
    ResetCounters();
    line_.clear();
    read_.clear();
    savedStatus_ = 0;
    SetStatusCode(kStatusOk);
    state_ = kRecvStart;
    eventRaised_ = false;
    progressTimer_.Start(progressInterval_);
}

// Fills line_ from read_, refilling read_ from the file when it is used up, so a line may span two
// file blocks. It stops at the end-of-line character, at the length limit or at the end of the
// file. A failed read returns false with the error in the status code, which the caller must test,
// because false also stands for a line without an end.
bool TAscii::AssembleLine() {
    lineLength_ = 0;
    lineEnded_ = 0;
    SetStatusCode(kStatusOk);
    const uint8_t* table = useTranslation && gTerminal ? gTerminal->OutgoingTable() : nullptr;
    auto usedUp = [this] { return readIndex_ >= readCount_; };
    if (sourceDone_ && usedUp())
        return false;
    do {
        if (usedUp()) {
            if (sourceDone_)
                break;
            // The count is the space offered on the way in and the bytes obtained on the way out,
            // hence the reset before each read.
            readIndex_ = 0;
            readCount_ = uint16_t(kBufferSize);
            sourceDone_ = ReadSendBlock(read_.data(), readCount_);
            if (StatusCode() != kStatusOk)
                return false;
            filePosition_ += readCount_;
            if (readCount_ == 0)
                break;
        }
        // The untranslated byte is kept because eolChar is compared with the file's own bytes,
        // while tabs and line ends are recognised after translation.
        uint8_t original = read_[readIndex_];
        uint8_t c = table ? table[original] : original;
        if (c == '\t' && expandTabs) {
            for (int i = 0; i < 8; ++i)
                Store(' ');
        } else if (c == '\n' || c == '\r') {
            // An empty line gets one space before its line end. With CR LF passed through, the CR
            // stores the space and itself, so the LF finds a length of 2 and adds no second space.
            if (lineLength_ == 0 && expandBlanks)
                Store(' ');
            int16_t handling = c == '\n' ? lfHandling : crHandling;
            if (handling == kLineEndPass) {
                Store(c);
            } else if (handling == kLineEndCrLf) {
                Store('\r');
                Store('\n');
            }
        } else {
            Store(c);
        }
        // This test does not depend on what was stored, so a line end that is dropped or turned
        // into CR LF still finishes the line.
        if (original == eolChar)
            lineEnded_ = 1;
        ++readIndex_;
    } while ((!usedUp() || !sourceDone_) && lineLength_ <= kLineLimit && !lineEnded_);
    return lineEnded_ != 0;
}

int16_t TAscii::StepSend() {
    const int16_t entry = state_;
    // The status code is shared with other code that may run between steps, so the value this
    // transfer ended its last step with is put back first.
    SetStatusCode(savedStatus_);
    // An abort changes the state before the switch, so the file is closed in this same step. A
    // cancel already recorded is not asked about again.
    if (state_ < kSendEnd && StatusCode() != kStatusCancelRequested && CheckUserAbort())
        state_ = kSendEnd;
    if (state_ < kSendEnd)
        RefreshIfDue();

    switch (state_) {
    case kSendStart:
        BeginProgress();
        line_.assign(kBufferSize, 0);
        read_.assign(kBufferSize, 0);
        if (!FetchNextFileName(fileName_)) {
            if (StatusCode() == kStatusOk)
                SetStatusCode(kStatusNoMatchingFiles);
            state_ = kSendEnd;
            break;
        }
        RaiseEvent(kEventSendStart);
        OpenSendFile();
        if (StatusCode() != kStatusOk) {
            state_ = kSendEnd;
            break;
        }
        readCount_ = readIndex_ = 0;
        filePosition_ = 0;
        sourceDone_ = 0;
        transferTimer_.Start(0);
        state_ = kSendAssemble;
        break;

    case kSendAssemble:
        AssembleLine();
        if (StatusCode() != kStatusOk) {
            state_ = kSendEnd;
        } else if (lineLength_ == 0) {
            SetStatusCode(kStatusEndOfFile);
            state_ = kSendEnd;
        } else {
            waitTimer_.Start(longWait_);
            state_ = kSendRoom;
        }
        break;

    // The comparison is strict: a line of 80 bytes waits until at least 81 are free. The time
    // limit was started by whichever state led here.
    case kSendRoom:
        // Character pacing needs room for one byte only.
        if (port_->OutFree() > (charDelay ? 1 : lineLength_)) {
            state_ = kSendLine;
        } else if (waitTimer_.Expired()) {
            SetStatusCode(kStatusBufferFull);
            state_ = kSendEnd;
        }
        break;

    case kSendLine: {
        bool lineDone = false;
        // With a character delay one byte goes out per visit and lineIndex_ remembers the place.
        // The line counts as done on the visit after its last byte, so that byte's pause comes
        // before the line pause.
        if (charDelay) {
            if (lineIndex_ < lineLength_) {
                uint8_t c = line_[lineIndex_];
                if (!port_->PutByte(c)) {
                    waitTimer_.Start(longWait_);
                    state_ = kSendRoom;
                    break;
                }
                Show(&c, 1);
                ++lineIndex_;
                ++position_;
                refreshNow_ = 1;
                waitTimer_.Start(charDelay);
                state_ = kSendCharPause;
            } else {
                lineDone = true;
            }
        } else {
            if (port_->WriteBlock(line_.data(), int16_t(lineLength_)) != lineLength_) {
                waitTimer_.Start(longWait_);
                state_ = kSendRoom;
                break;
            }
            Show(line_.data(), lineLength_);
            position_ += lineLength_;
            refreshNow_ = 1;
            lineDone = true;
        }
        // Clears whatever the port or the screen left in the status code, so that it is not saved
        // as the transfer's own status.
        SetStatusCode(kStatusOk);
        elapsedTicks_ = transferTimer_.ElapsedTicks();
        if (lineDone) {
            lineIndex_ = 0;
            if (lineDelay) {
                waitTimer_.Start(lineDelay);
                state_ = kSendLinePause;
            } else {
                waitTimer_.Start(longWait_);
                state_ = kSendPace;
            }
        }
        break;
    }

    // A pause of N ticks ends N ticks after it started.
    case kSendCharPause:
        if (waitTimer_.RemainingTicks() == 0)
            state_ = kSendLine;
        break;

    case kSendLinePause:
        if (waitTimer_.RemainingTicks() == 0) {
            waitTimer_.Start(longWait_);
            state_ = kSendPace;
        }
        break;

    case kSendPace:
        // A line cut at the length limit, or a last line without its end character, is not
        // followed by a wait, as lineEnded_ is 0 then.
        if (lineEnded_ && waitForPace) {
            uint8_t c = 0;
            bool paced = false;
            // Bytes before the pace character are discarded. Reading stops at it, so later bytes
            // stay in the port for the next wait.
            while (port_->ByteReady() && port_->GetByte(&c)) {
                if (c == paceChar) {
                    paced = true;
                    break;
                }
            }
            SetStatusCode(kStatusOk);
            if (paced)
                state_ = kSendAssemble;
            else if (waitTimer_.Expired()) {
                SetStatusCode(kStatusTimeout);
                state_ = kSendEnd;
            }
        } else {
            state_ = kSendAssemble;
        }
        break;

    case kSendEnd: {
        // Closing the file, raising events and ending the progress display may change the status
        // code, so the outcome is held in a local and put back after them.
        uint16_t status = StatusCode();
        CloseSendFile();
        if (status == kStatusEndOfFile) {
            status = kStatusOk;
            SetStatusCode(status);
            RaiseEvent(kEventSent);
        } else {
            SetStatusCode(status);
            RaiseEvent(kEventSendFailed);
        }
        SetStatusCode(status);
        EndProgress();
        line_.clear();
        read_.clear();
        if (displayText && gTerminal)
            gTerminal->ClearOutgoing();
        SetStatusCode(status);
        state_ = kSendDone;
        break;
    }

    case kSendDone:
    default:
        return kStepFinished;
    }

    // Reached from every state except the finished one, whose early return leaves the saved status
    // as it was.
    savedStatus_ = StatusCode();
    switch (state_) {
    case kSendRoom:
    case kSendCharPause:
    case kSendLinePause:
    case kSendPace:
        return WaitingUnlessMoved(entry, state_);
    case kSendDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}

// Returns false when the file write fails. The length is cleared before the write, so failed bytes
// are not tried again, and filePosition_ counts just what was stored.
bool TAscii::WriteOutput() {
    if (outLength_ == 0)
        return true;
    Show(read_.data(), outLength_);
    uint16_t n = outLength_;
    outLength_ = 0;
    if (WriteReceiveBlock(read_.data(), n))
        return false;
    filePosition_ += n;
    return true;
}

// Converts the lineIndex_ bytes of line_ into read_, which serves as the output buffer while
// receiving. The status tells the caller how to go on: OK for more text, end of file after a
// Ctrl-Z, or the write error.
void TAscii::ConvertAndWrite() {
    SetStatusCode(kStatusOk);
    bool endOfText = false;
    auto put = [this](uint8_t b) { read_[outLength_++] = b; };
    for (uint16_t i = 0; i < lineIndex_ && !endOfText; ++i) {
        // One input byte can give two output bytes, and put has no bounds test of its own. With
        // 1022 bytes waiting a CR LF still fits exactly; with 1023 the output is written first. A
        // full buffer of 1024 line feeds turned into CR LF thus goes out as two writes of 1024.
        if (outLength_ > kBufferSize - 2) {
            if (!WriteOutput())
                return;
        }
        uint8_t c = line_[i];
        // Done before the tests below, so 0x8D counts as a CR and 0x9A as the Ctrl-Z that ends the
        // text.
        if (strip8thBit)
            c &= 0x7F;
        if (c == '\n' || c == '\r') {
            int16_t handling = c == '\n' ? lfHandling : crHandling;
            if (handling == kLineEndPass) {
                put(c);
            } else if (handling == kLineEndCrLf) {
                put('\r');
                put('\n');
            }
        } else {
            // The Ctrl-Z itself is written to the file; the bytes that follow it in line_ are
            // dropped.
            put(c);
            if (c == 0x1A)
                endOfText = true;
        }
    }
    lineIndex_ = 0;
    if (!WriteOutput())
        return;
    SetStatusCode(endOfText ? kStatusEndOfFile : kStatusOk);
}

int16_t TAscii::StepReceive() {
    const int16_t entry = state_;
    SetStatusCode(savedStatus_);
    if (state_ < kRecvEnd && StatusCode() != kStatusCancelRequested && CheckUserAbort())
        state_ = kRecvEnd;
    if (state_ < kRecvEnd)
        RefreshIfDue();

    switch (state_) {
    case kRecvStart:
        BeginProgress();
        line_.assign(kBufferSize, 0);
        read_.assign(kBufferSize, 0);
        lineIndex_ = outLength_ = 0;
        RaiseEvent(kEventReceiveStart);
        if (!acceptFile_(*this)) {
            SetStatusCode(kStatusFileRejected);
            RaiseEvent(kEventReceiveSkipped);
            // The skip event has told the outcome, so kRecvEnd must not raise a failure event as
            // well.
            eventRaised_ = true;
            state_ = kRecvEnd;
            break;
        }
        OpenReceiveFile();
        if (StatusCode() != kStatusOk) {
            state_ = kRecvEnd;
            break;
        }
        filePosition_ = 0;
        transferTimer_.Start(0);
        waitTimer_.Start(timeout);
        state_ = kRecvWait;
        break;

    case kRecvWait:
        if (port_->ByteReady()) {
            const uint8_t* table =
                useTranslation && gTerminal ? gTerminal->IncomingTable() : nullptr;
            uint8_t c = 0;
            // lineIndex_ is 0 here because ConvertAndWrite resets it, which is why it can be added
            // whole to position_ below. Bytes beyond the buffer's size wait in the port for the
            // next round.
            while (lineIndex_ < kBufferSize && port_->ByteReady() && port_->GetByte(&c))
                line_[lineIndex_++] = table ? table[c] : c;
            position_ += lineIndex_;
            elapsedTicks_ = transferTimer_.ElapsedTicks();
            SetStatusCode(kStatusOk);
            refreshNow_ = 1;
            state_ = kRecvConvert;
        } else if (waitTimer_.Expired()) {
            SetStatusCode(kStatusEndOfFile); // the line went quiet: the capture is complete
            state_ = kRecvEnd;
        }
        break;

    case kRecvConvert:
        ConvertAndWrite();
        if (StatusCode() != kStatusOk) {
            state_ = kRecvEnd;
        } else {
            // The silence is timed from the end of the conversion, so a slow disk write does not
            // use up the timeout.
            waitTimer_.Start(timeout);
            state_ = kRecvWait;
        }
        break;

    case kRecvEnd: {
        uint16_t status = StatusCode();
        SetStatusCode(kStatusOk);
        CloseReceiveFile();
        // A failed close spoils a transfer that was good so far, but does not hide an earlier
        // error.
        if (StatusCode() != kStatusOk && (status == kStatusOk || status == kStatusEndOfFile))
            status = StatusCode();
        if (!eventRaised_) {
            if (status == kStatusEndOfFile) {
                status = kStatusOk;
                SetStatusCode(status);
                // A handler that answers with another event has changed the outcome, so the status
                // it left is taken over.
                if (RaiseEvent(kEventReceived) != kEventReceived)
                    status = StatusCode();
            } else {
                SetStatusCode(status);
                RaiseEvent(kEventReceiveFailed);
            }
        }
        SetStatusCode(status);
        EndProgress();
        line_.clear();
        read_.clear();
        if (displayText && gTerminal)
            gTerminal->ClearOutgoing();
        SetStatusCode(status);
        state_ = kRecvDone;
        break;
    }

    case kRecvDone:
    default:
        return kStepFinished;
    }

    savedStatus_ = StatusCode();
    switch (state_) {
    case kRecvWait:
        return WaitingUnlessMoved(entry, state_);
    case kRecvDone:
        return kStepFinished;
    default:
        return kStepAgain;
    }
}
