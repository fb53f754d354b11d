#include "terminal/debug_emulation.h"

#include <cstdio>

namespace {

const char* const kControlNames[32] = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
    "[BS]",  "[HT]",  "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
    "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
    "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]"};

} // namespace

TDebugEmulation::TDebugEmulation(TEmulationView* view, int hexMode)
    : TTTYEmulation(view, 80, 25, 1000), hexMode_(int16_t(hexMode != 0)) {}

void TDebugEmulation::Interpret(uint8_t byte) {
    char hex[8];
    const char* shown = nullptr;
    if (hexMode_) {
        std::snprintf(hex, sizeof hex, "[%02X]", byte);
        shown = hex;
    } else if (byte < 0x20) {
        shown = kControlNames[byte];
    } else if (byte == 0xFF) {
        shown = "[0xFF]";
    }
    if (shown) {
        for (const char* p = shown; *p; ++p)
            TTTYEmulation::Interpret(uint8_t(*p));
    } else {
        TTTYEmulation::Interpret(byte);
    }
    if (byte == 10) {
        col_ = 0;
        LineFeed();
    }
}
