// The DEC VT100, VT102, VT220 and VT320 (emulation numbers 23-26, and the terminals built as
// VT terminals: TVI 922, Wyse 75, 85 and 185): the ANSI emulation with its own handling of
// a few control characters and of the 8-bit C1 controls, the character sets G0 and G1 with
// the line-drawing set, a sequence table consulted before the ANSI one, printer control,
// selective erase, character protection and its own modes. The level changes only the
// device-attributes reply.
//
// Unlike the ANSI emulation's PC types, a DEC terminal's pending wrap after the last column
// is cancelled, not completed, by a cursor move.
#pragma once
#include <array>
#include <cstdint>

#include "terminal/ansi_emulation.h"
#include "terminal/string_matcher.h"

class TVTEmulation : public TAnsiEmulation {
public:
    // 100, 102, 220 or 320.
    explicit TVTEmulation(TEmulationView* view = nullptr, int level = 100, int columns = 80,
                          int rows = 24, int scrollbackLines = 1000);

    void Reset() override;
    void Interpret(uint8_t byte) override;
    void LineFeed() override;
    void Dispatch(int index, char first) override;
    void SetModes(bool on) override;

    // The code-page-437 character a received 0x5F-0x7E shows in the line-drawing set.
    static uint8_t LineDrawing(uint8_t byte);

    int Level() const { return level_; }
    bool CursorKeyMode() const { return cursorKeyMode_; }
    bool KeypadMode() const { return keypadMode_; }
    bool PrintExtent() const { return printExtent_; }
    bool PrintFormFeed() const { return printFormFeed_; }
    // SO or SI picked a set designated as line drawing.
    bool GraphicsSet() const { return sets_[size_t(shift_)]; }
    uint8_t Leds() const { return leds_; }
    bool AutoPrint() const { return autoPrint_; }
    bool PrinterController() const { return printerController_; }

protected:
    using TVtHandler = void (TVTEmulation::*)();
    // As the ANSI table: the first handler when the sequence text starts with the lead,
    // the second otherwise; a missing handler leaves the call to the ANSI table.
    struct TVtEntry {
        char lead = 0;
        TVtHandler first = nullptr;
        TVtHandler second = nullptr;
    };
    static const std::array<TVtEntry, 75>& VtTable();
    const TOwnBytes* OwnBytes() const override;

    void NoEffect() {}
    void Designate();
    void Alignment();
    void KeypadOn() { keypadMode_ = true; }
    void KeypadOff() { keypadMode_ = false; }
    void VtEraseInDisplay();
    void VtEraseInLine();
    void VtDeleteLines();
    void VtDeviceAttributes();
    void Identify();
    void MediaCopy();
    void VtDeviceStatus();
    void LedsOrProtection();
    // Blanks columns from to end - 1 of the row in the default attribute; a whole row is
    // first offered to the scrollback; selective keeps protected cells.
    void EraseSpan(int row, int from, int end, bool selective);
    void PrintScreen();

    TStringMatcher controllerEnd_{"\x1b[4i"};
    int16_t level_;
    bool cursorKeyMode_ = false;
    bool keypadMode_ = false;
    bool printExtent_ = false;
    bool printFormFeed_ = false;
    std::array<bool, 2> sets_{false, true}; // G0, G1: line drawing designated
    int shift_ = 0;                         // 0 after SI (G0), 1 after SO (G1)
    uint8_t leds_ = 0;
    bool autoPrint_ = false;
    bool printerController_ = false;
};
