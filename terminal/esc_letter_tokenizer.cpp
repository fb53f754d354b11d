#include "terminal/esc_letter_tokenizer.h"

#include <algorithm>

void TEscLetterTokenizer::SetArgCount(uint8_t command, int count) {
    argCounts_[command] = uint8_t(std::clamp(count, 0, kMaxArgs));
}

TEscLetterTokenizer::TToken TEscLetterTokenizer::Feed(uint8_t byte) {
    TToken token;
    if (byte == leadIn_ && (state_ == kGround || !leadInIsData_)) {
        state_ = kAfterLeadIn;
        return token;
    }
    if (state_ == kGround) {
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
