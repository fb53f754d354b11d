// Keys, hot keys and the caret of the RIPscrip terminal.
#include "rip/rip_emulation.h"

namespace rip {

namespace {

// Pairs a key with the escape sequence it sends while keyMode_ is 1; F1 (0x70) sends ESC [ M.
struct TVt102Key {
    uint16_t virtualKey;
    const char* text;
};
// Virtual-key codes of the function, editing and cursor keys.
constexpr TVt102Key kVt102Keys[] = {
    {0x70, "\x1b[M"}, {0x71, "\x1b[N"}, {0x72, "\x1b[O"}, {0x73, "\x1b[P"}, {0x74, "\x1b[Q"},
    {0x75, "\x1b[R"}, {0x76, "\x1b[S"}, {0x77, "\x1b[T"}, {0x78, "\x1b[U"}, {0x79, "\x1b[V"},
    {0x21, "\x1b[I"}, {0x22, "\x1b[G"}, {0x23, "\x1b[F"}, {0x24, "\x1b[H"}, {0x2D, "\x1b[L"},
    {0x26, "\x1b[A"}, {0x28, "\x1b[B"}, {0x27, "\x1b[C"}, {0x25, "\x1b[D"},
};

} // namespace

// Keys missing from the table, and all keys in other modes, go to the base class.
bool TRipEmulation::KeyDown(uint16_t virtualKey, uint16_t keyFlags) {
    if (keyMode_ == 1)
        for (const TVt102Key& key : kVt102Keys)
            if (key.virtualKey == virtualKey) {
                SendString(key.text, false);
                return true;
            }
    return TEmulation::KeyDown(virtualKey, keyFlags);
}

bool TRipEmulation::SendByte(uint8_t byte) {
    // Buttons get the byte first; one that a hot key takes does not reach the base class.
    if (fields_.HotKey(byte)) {
        Changed();
        return true;
    }
    return TEmulation::SendByte(byte);
}

void TRipEmulation::SetFocus(bool focus) {
    focus_ = focus;
    // Cleared first, so losing the focus makes no hide call and gaining it shows the caret afresh.
    caretShown_ = false;
    SyncCaret();
}

// Places the caret in pixels: with 8-pixel cells, window left 2 and column 5 it stands at x = 56.
// A hide is sent only when a caret was shown.
void TRipEmulation::SyncCaret() {
    const TRipTextGeometry& g = text_.Geometry();
    if (focus_ && caretWanted_ && !g.Empty()) {
        caretShown_ = true;
        env_->ShowCaret(true, g.cellWidth * (g.left + text_.Column()),
                        g.cellHeight * (g.top + text_.Row()), g.cellWidth, g.cellHeight);
    } else if (caretShown_) {
        caretShown_ = false;
        env_->ShowCaret(false, 0, 0, 0, 0);
    }
}

void TRipEmulation::GotoXY(int col, int row) {
    text_.GotoXY(col, row);
    SyncCaret();
}

} // namespace rip
