/*
 * Runs the VT52 from two tables, one for the letters after ESC and one for four control bytes,
 * whose rows are lambdas acting on the emulation passed to them. A received byte is first offered
 * to ControllerTakes and, if not taken, goes to Dispatch. Commands come back through the virtual
 * EscapeCommand, so a derived terminal can filter letters before they reach the table here.
 */
#include "terminal/vt52_emulation.h"

#include <array>

TVT52Emulation::TVT52Emulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TEscLetterEmulation(view, columns, rows, scrollbackLines) {
    // Only the ESC table is declared here; Controls() is handed to Dispatch with each byte
    // instead.
    DeclareCommands(Commands(), false);
}

std::span<const TVT52Emulation::TVT52Command> TVT52Emulation::Commands() {
    using E = TVT52Emulation;
    using A = std::span<const uint8_t>;
    // Static because the returned span only points at the rows; a local array would be gone on
    // return.
    static const TVT52Command table[] = {
        {'A', 0, [](E& e, A) { e.CursorUp(); }},
        {'B', 0, [](E& e, A) { e.CursorDown(); }},
        {'C', 0, [](E& e, A) { e.CursorRight(); }},
        {'D', 0, [](E& e, A) { e.CursorLeft(); }},
        // Graphics mode: there is no graphics character set.
        {'F', 0, [](E&, A) {}},
        {'G', 0, [](E&, A) {}},
        {'H', 0, [](E& e, A) { e.CursorHome(); }},
        {'I', 0,
         [](E& e, A) {
             // On row 0 the cursor stays and the whole screen scrolls down; from row 5 it just
             // moves to row 4.
             if (e.row_ == 0)
                 e.screen_.ScrollDown(0, e.Buffer().Rows(), e.attr_);
             else
                 --e.row_;
         }},
        {'J', 0, [](E& e, A) { e.EraseToEndOfScreen(); }},
        {'K', 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {'V', 0, [](E& e, A) { e.PrintRow(e.row_); }},
        {'W', 0, [](E& e, A) { e.SetPrinterController(true); }},
        {'X', 0, [](E& e, A) { e.SetPrinterController(false); }},
        {'Y', 2, [](E& e, A a) { e.AddressCursor(a[0], a[1]); }},
        {'Z', 0, [](E& e, A) { e.SendString("\x1b/Z", false); }},
        {']', 0, [](E& e, A) { e.PrintScreen(); }},
        {'^', 0, [](E& e, A) { e.autoPrint_ = true; }},
        {'_', 0, [](E& e, A) { e.autoPrint_ = false; }},
        {'=', 0, [](E& e, A) { e.keypadMode_ = true; }},
        {'>', 0, [](E& e, A) { e.keypadMode_ = false; }},
    };
    return table;
}

// The qualified call runs the teletype's own Interpret with a line feed (10), without re-entering
// the override below.
std::span<const TVT52Emulation::TVT52Command> TVT52Emulation::Controls() {
    using E = TVT52Emulation;
    using A = std::span<const uint8_t>;
    // VT and FF feed a line; SO and SI would switch to a graphics set there is not.
    static const TVT52Command table[] = {
        {0x0B, 0, [](E& e, A) { e.TTTYEmulation::Interpret(10); }},
        {0x0C, 0, [](E& e, A) { e.TTTYEmulation::Interpret(10); }},
        {0x0E, 0, [](E&, A) {}},
        {0x0F, 0, [](E&, A) {}},
    };
    return table;
}

void TVT52Emulation::Reset() {
    TTTYEmulation::Reset();
    // Set after the base reset, so deferred wrap holds whatever that reset leaves in wrapMode_.
    wrapMode_ = kWrapDeferred;
    ResetParser();
    autoPrint_ = keypadMode_ = false;
}

void TVT52Emulation::Interpret(uint8_t byte) {
    // A byte the printer controller takes goes no further: no command or text handling here sees
    // it.
    if (ControllerTakes(byte))
        return;
    Dispatch(*this, Controls(), byte,
             [this](uint8_t, uint8_t command, std::span<const uint8_t> args) {
                 // A virtual call: TVidtexEmulation, for one, drops 'Z' in its override, so the
                 // identification row never runs there.
                 EscapeCommand(command, args);
             });
}

void TVT52Emulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    RunCommand(Commands(), *this, command, args);
}

void TVT52Emulation::LineFeed() {
    // Printed before the base line feed, while row_ still names the line being left.
    if (autoPrint_)
        PrintRow(row_);
    TTTYEmulation::LineFeed();
}
