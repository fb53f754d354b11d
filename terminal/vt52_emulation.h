// The VT52 (emulation number 22) and the base of the Heath-19 and IBM 3101: a teletype
// screen driven by single-letter escape commands, each a row of a table of what the
// letter does, with ESC Y row col addressing, printing and the printer controller mode.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/esc_letter_tokenizer.h"
#include "terminal/tty_emulation.h"

class TVT52Emulation : public TTTYEmulation {
public:
    explicit TVT52Emulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                            int scrollbackLines = 1000);

    void Reset() override;
    void Interpret(uint8_t byte) override;
    void LineFeed() override;
    // The command byte after ESC with its argument bytes; unknown commands do nothing.
    virtual void EscapeCommand(uint8_t command, std::span<const uint8_t> args);

    // 0 ground, 1 after ESC, 2 waiting for the row of ESC Y, 3 for its column.
    int16_t ParserState() const { return tokenizer_.State(); }
    bool AutoPrint() const { return autoPrint_; }
    bool PrinterController() const { return printerController_; }
    bool KeypadMode() const { return keypadMode_; }

protected:
    // Row and column as received in an address, each plus 32: a row off the screen moves
    // only the column.
    void AddressCursor(uint8_t row, uint8_t col);

    TEscLetterTokenizer tokenizer_;
    bool autoPrint_ = false;
    bool printerController_ = false;
    bool keypadMode_ = false;

private:
    using THandler = void (TVT52Emulation::*)(std::span<const uint8_t> args);
    struct TCommand {
        char letter;
        uint8_t argCount;
        THandler handler;
    };
    static std::span<const TCommand> Commands();

    void CursorUp(std::span<const uint8_t>);
    void CursorDown(std::span<const uint8_t>);
    void CursorRight(std::span<const uint8_t>);
    void CursorLeft(std::span<const uint8_t>);
    void NoEffect(std::span<const uint8_t>) {}
    void CursorHome(std::span<const uint8_t>);
    void ReverseLineFeed(std::span<const uint8_t>);
    void EraseToEndOfScreen(std::span<const uint8_t>);
    void EraseToEndOfLine(std::span<const uint8_t>);
    void PrintCursorRow(std::span<const uint8_t>);
    void ControllerOn(std::span<const uint8_t>) { printerController_ = true; }
    void ControllerOff(std::span<const uint8_t>) { printerController_ = false; }
    void DirectAddress(std::span<const uint8_t> args);
    void Identify(std::span<const uint8_t>);
    void PrintScreen(std::span<const uint8_t>);
    void AutoPrintOn(std::span<const uint8_t>) { autoPrint_ = true; }
    void AutoPrintOff(std::span<const uint8_t>) { autoPrint_ = false; }
    void KeypadOn(std::span<const uint8_t>) { keypadMode_ = true; }
    void KeypadOff(std::span<const uint8_t>) { keypadMode_ = false; }

    bool controllerEsc_ = false; // the last byte printed in controller mode was ESC
};
