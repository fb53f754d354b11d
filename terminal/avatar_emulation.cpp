#include "terminal/avatar_emulation.h"

#include <algorithm>

TAvatarEmulation::TAvatarEmulation(TEmulationView* view) : TAnsiEmulation(view) {}

void TAvatarEmulation::Reset() {
    TAnsiEmulation::Reset();
    avatarState_ = kAvatarGround;
}

const TAnsiEmulation::TOwnBytes* TAvatarEmulation::OwnBytes() const {
    // ^V and ^Y, in ground and inside a sequence.
    static constexpr TOwnBytes kCodes = [] {
        TOwnBytes t{};
        for (uint8_t b : {0x16, 0x19})
            t.ground[b] = t.sequence[b] = true;
        return t;
    }();
    return avatarState_ != kAvatarGround || TakesEveryByte() ? nullptr : &kCodes;
}

void TAvatarEmulation::Interpret(uint8_t byte) {
    switch (avatarState_) {
    case kAvatarGround:
        // Bytes bound for the printer are the printer's, Avatar codes included.
        if (PrintThroughCount() == 0) {
            if (byte == 0x16) {
                avatarState_ = kAvatarCommand;
                return;
            }
            if (byte == 0x19) {
                avatarState_ = kAvatarRepeatChar;
                return;
            }
        }
        TAnsiEmulation::Interpret(byte);
        return;
    case kAvatarCommand:
        avatarState_ = kAvatarGround;
        Command(byte);
        return;
    case kAvatarAttribute:
        attr_ = byte;
        avatarState_ = kAvatarGround;
        return;
    case kAvatarRow:
        row_ = int16_t(std::clamp(byte - 1, 0, Buffer().Rows() - 1));
        pendingWrap_ = false;
        avatarState_ = kAvatarColumn;
        return;
    case kAvatarColumn:
        col_ = int16_t(std::clamp(byte - 1, 0, Buffer().Columns() - 1));
        pendingWrap_ = false;
        avatarState_ = kAvatarGround;
        return;
    case kAvatarRepeatChar:
        repeatChar_ = byte;
        avatarState_ = kAvatarRepeatCount;
        return;
    case kAvatarRepeatCount:
        avatarState_ = kAvatarGround;
        for (int i = 0; i < byte; ++i)
            TTTYEmulation::Interpret(repeatChar_);
        return;
    }
}

void TAvatarEmulation::Command(uint8_t byte) {
    int rows = Buffer().Rows(), cols = Buffer().Columns();
    switch (byte) {
    case 0x01:
        avatarState_ = kAvatarAttribute;
        return;
    case 0x02:
        attr_ |= kAttrBlink;
        return;
    case 0x08:
        avatarState_ = kAvatarRow;
        return;
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
        break;
    default:
        return;
    }
    CompleteWrap();
    switch (byte) {
    case 0x03:
        // Up stops at the top of the scrolling region; from above it, at row 0.
        row_ = int16_t(std::max(row_ - 1, row_ >= TopMargin() ? TopMargin() : 0));
        break;
    case 0x04:
        row_ = int16_t(std::min(row_ + 1, row_ <= BottomMargin() ? BottomMargin() : rows - 1));
        break;
    case 0x05:
        col_ = int16_t(std::max(col_ - 1, 0));
        break;
    case 0x06:
        col_ = int16_t(std::min(col_ + 1, cols - 1));
        break;
    case 0x07:
        screen_.FillChars(col_, row_, ' ', attr_, cols - col_);
        break;
    }
}
