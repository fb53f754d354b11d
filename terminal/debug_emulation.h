// The Debug emulations (numbers 4 and 5): every received byte is shown in ordinary
// characters, so that nothing the host sends acts on the screen. In names mode a control
// code shows as its name ("[CR]"), 0xFF as "[0xFF]" and every other byte as itself; in hex
// mode every byte shows as two hexadecimal digits in brackets. A received LF also starts a
// new line, so the display breaks where the data does.
#pragma once
#include <cstdint>

#include "terminal/tty_emulation.h"

class TDebugEmulation : public TTTYEmulation {
public:
    // hexMode 0 shows names, 1 hexadecimal. The screen is 80 x 25.
    TDebugEmulation(TEmulationView* view, int hexMode);

    void Interpret(uint8_t byte) override;

    bool HexMode() const { return hexMode_ != 0; }

private:
    int16_t hexMode_;
};
