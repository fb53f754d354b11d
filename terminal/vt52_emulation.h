// The VT52 (emulation number 22) and the base of the Heath-19 and IBM 3101: a teletype
// screen driven by single-letter escape commands, each a row of a table of what the
// letter does, with ESC Y row col addressing, printing and the printer controller mode.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/esc_letter_emulation.h"

class TVT52Emulation : public TEscLetterEmulation {
public:
    explicit TVT52Emulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                            int scrollbackLines = 1000);

    void Reset() override;
    void Interpret(uint8_t byte) override;
    void LineFeed() override;
    // The command byte after ESC with its argument bytes; unknown commands do nothing.
    virtual void EscapeCommand(uint8_t command, std::span<const uint8_t> args);

    bool AutoPrint() const { return autoPrint_; }
    bool KeypadMode() const { return keypadMode_; }

protected:
    // The command table's rows as the derived terminals' tables have them.
    using TVT52Command = TCommand<TVT52Emulation>;

    bool autoPrint_ = false;
    bool keypadMode_ = false;

private:
    static std::span<const TVT52Command> Commands();
    static std::span<const TVT52Command> Controls();
};
