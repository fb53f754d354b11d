#include "terminal/esc_letter_tokenizer.h"

#include <algorithm>

void TEscLetterTokenizer::SetArgCount(uint8_t command, int count) {
    argCounts_[command] = uint8_t(std::clamp(count, 0, kMaxArgs));
}

void TEscLetterTokenizer::SetControlArgCount(uint8_t control, int count) {
    if (control < controlArgCounts_.size())
        controlArgCounts_[control] = uint8_t(std::clamp(count, 0, kMaxArgs));
}

TEscLetterTokenizer::TToken TEscLetterTokenizer::Feed(uint8_t byte) {
    TToken token;
    if (leadIns_[byte] && !(rawArgs_ && state_ >= kFirstArg) &&
        !(leadInIsData_ && state_ != kGround)) {
        state_ = kAfterLeadIn;
        pending_.leadIn = byte;
        pending_.control = false;
        return token;
    }
    if (state_ == kGround) {
        if (byte < 0x20 && controlArgCounts_[byte] > 0) {
            pending_.kind = TKind::Command;
            pending_.byte = byte;
            pending_.control = true;
            pending_.argCount = controlArgCounts_[byte];
            state_ = kFirstArg;
            return token;
        }
        token.kind = byte < 0x20 ? TKind::Control : TKind::Printable;
        token.byte = byte;
        return token;
    }
    if (state_ == kAfterLeadIn) {
        pending_.kind = TKind::Command;
        pending_.byte = byte;
        pending_.argCount = argCounts_[byte];
        state_ = kFirstArg;
    } else {
        pending_.args[size_t(state_ - kFirstArg)] = byte;
        ++state_;
    }
    if (state_ - kFirstArg < pending_.argCount)
        return token;
    state_ = kGround;
    return pending_;
}
