#include "terminal/modem_strings.h"

#include "ports/abstract_port.h"
#include "terminal/caret_notation.h"

bool TPutString::SetString(const char* text) {
    std::string t = text ? text : "";
    if (t.size() > capacity_) {
        text_.clear();
        state_ = kFinished;
        return false;
    }
    text_ = std::move(t);
    index_ = 0;
    caretPending_ = false;
    state_ = kFetch;
    return true;
}

int TPutString::Step() {
    switch (state_) {
    case kPausing:
        if (pause_.Expired())
            state_ = kFetch;
        break;
    case kByteReady:
        if (port_)
            port_->PutByte(current_); // a refused byte is lost, as on the driver
        state_ = kFetch;
        break;
    case kFetch:
        if (caretPending_) {
            // The caret and what follows it, decoded as everywhere else.
            caretPending_ = false;
            TCaretToken token;
            size_t next = NextCaretToken(text_, size_t(index_ - 1), token);
            index_ = uint16_t(next);
            if (token.pause) {
                pause_.Start(9);
                state_ = kPausing;
            } else {
                current_ = token.byte;
                state_ = kByteReady;
            }
        } else if (index_ < text_.size()) {
            char c = text_[index_++];
            if (c == '^' && index_ < text_.size()) {
                caretPending_ = true;
            } else {
                current_ = uint8_t(c);
                state_ = kByteReady;
            }
        } else {
            state_ = kFinished;
        }
        break;
    }
    return state_ == kPausing ? kPutWaiting : state_ == kFinished ? kPutDone : kPutAgain;
}

void SendModemString(TAbstractPort* port, const char* text) {
    std::string t = text ? text : "";
    TPutString put(port, uint16_t(t.size() < 65535 ? t.size() : 65535));
    if (!put.SetString(t.c_str()))
        return;
    while (put.Step() != kPutDone) {
    }
}

void TPortLineReader::Start(char* buffer, uint16_t size) {
    buffer_ = buffer;
    size_ = size;
    count_ = 0;
    if (buffer_ && size_)
        buffer_[0] = 0;
}

int TPortLineReader::Poll() {
    uint8_t b;
    while (port_ && port_->GetByte(&b)) {
        if (b == 10)
            continue;
        if (b == 13) {
            if (buffer_ && size_)
                buffer_[count_] = 0;
            return kPutDone;
        }
        if (buffer_ && count_ + 1 < size_)
            buffer_[count_++] = char(b);
    }
    return kPutWaiting;
}
