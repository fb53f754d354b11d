#include "terminal/control_sequence_tokenizer.h"

#include <algorithm>

bool TControlSequenceTokenizer::Append(uint8_t byte) {
    if (length_ >= kMaxText)
        return false;
    text_[size_t(length_++)] = char(byte);
    text_[size_t(length_)] = 0;
    return true;
}

void TControlSequenceTokenizer::EnterControlSequence() {
    StartEscape();
    Append('[');
    state_ = kControl;
    paramCount_ = 0;
    params_[0] = 0;
}

inline TControlSequenceTokenizer::TToken TControlSequenceTokenizer::Step(uint8_t b) {
    TToken token;
    if (b == 0x1B) {
        // Inside a string, ESC may be the first half of its terminator.
        if (state_ == kString) {
            state_ = kStringEscape;
            return token;
        }
        StartEscape();
        return token;
    }
    if (b == 0x18 || b == 0x1A)
        state_ = kGround;
    switch (state_) {
    case kGround:
        token.kind = b < 0x20 ? TKind::Control : TKind::Printable;
        token.byte = b;
        return token;

    case kString:
        if (b == 0x07 && stringBel_)
            state_ = kGround;
        return token;

    case kStringEscape:
        if (b == '\\') {
            state_ = kGround;
            return token;
        }
        // Not a terminator: the ESC began a new sequence and this byte follows it.
        StartEscape();
        [[fallthrough]];

    case kEscape:
        Append(b);
        if (b == '[' && length_ == 1) {
            state_ = kControl;
            paramCount_ = 0;
            params_[0] = 0;
            return token;
        }
        if (b >= 0x20 && b <= 0x2F)
            return token;
        if (length_ == 1 && (b == 'P' || b == ']' || b == 'X' || b == '^' || b == '_')) {
            state_ = kString;
            stringBel_ = b == ']';
            return token;
        }
        state_ = kGround;
        if (b >= '0' && b <= 'z') {
            token.kind = TKind::Escape;
            token.byte = b;
        }
        return token;

    case kControl: {
        if (b == '!') {
            state_ = kGround;
            return token;
        }
        bool digit = b >= '0' && b <= '9';
        bool final = b >= '0' && b <= 'z' && !digit && b != ';' && b != '?' && b != '=' && b != '>';
        if (!Append(b) && !final) {
            // Longer than any real sequence: it ends here.
            state_ = kGround;
            return token;
        }
        if (digit) {
            int16_t& p = params_[size_t(paramCount_)];
            p = int16_t(std::min(p * 10 + (b - '0'), kMaxParamValue));
        } else if (b == ';') {
            if (paramCount_ < kMaxParams - 1)
                params_[size_t(++paramCount_)] = 0;
        } else if (final) {
            ++paramCount_;
            state_ = kGround;
            token.kind = TKind::ControlSequence;
            token.byte = b;
        } else if (b >= 0x7B && b <= 0x7E) {
            // Final characters no terminal here has a use for still end the sequence.
            state_ = kGround;
        }
        return token;
    }
    }
    return token;
}

TControlSequenceTokenizer::TToken TControlSequenceTokenizer::Feed(uint8_t b) {
    return Step(b);
}

TControlSequenceTokenizer::TToken TControlSequenceTokenizer::FeedSequence(const uint8_t*& p,
                                                                          const uint8_t* end,
                                                                          const TByteSet& stop) {
    while (p < end && state_ != kGround) {
        if (state_ == kControl) {
            // Parameter digits and separators, the bulk of a control sequence, as Step
            // takes them, with the parameter in hand.
            int length = length_, count = paramCount_, value = params_[size_t(count)];
            for (; p < end && length < kMaxText && !stop[*p]; ++p) {
                uint8_t b = *p;
                if (b >= '0' && b <= '9') {
                    value = std::min(value * 10 + (b - '0'), kMaxParamValue);
                } else if (b == ';') {
                    if (count < kMaxParams - 1) {
                        params_[size_t(count++)] = int16_t(value);
                        value = 0;
                    }
                } else {
                    break;
                }
                text_[size_t(length++)] = char(b);
            }
            text_[size_t(length)] = 0;
            length_ = int16_t(length);
            paramCount_ = int16_t(count);
            params_[size_t(count)] = int16_t(value);
            if (p == end)
                break;
        }
        uint8_t b = *p;
        if (stop[b])
            break;
        ++p;
        TToken t = Step(b);
        if (t.kind != TKind::None)
            return t;
    }
    return {};
}
