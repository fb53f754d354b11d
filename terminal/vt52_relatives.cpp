/*
 * Puts a table of letters for each of two terminals ahead of the VT52's own. Each constructor
 * declares its table to the base class, and EscapeCommand later searches the same table, handing a
 * letter to the VT52 only when RunCommand finds no entry for it. The entries act on the cursor,
 * attribute, wrap mode and screen kept by the base class. The Heath adds an insert mode, which
 * PutChar applies, and one saved cursor position.
 */
#include "terminal/vt52_relatives.h"

// ---------------------------------------------------------------------------------------
// THeathEmulation

THeathEmulation::THeathEmulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TVT52Emulation(view, columns, rows, scrollbackLines) {
    DeclareCommands(Commands(), false);
}

std::span<const THeathEmulation::THeathCommand> THeathEmulation::Commands() {
    using E = THeathEmulation;
    using A = std::span<const uint8_t>;
    // Static, because the returned span points into the table and must outlive the call. The
    // number after the letter counts its argument bytes.
    static const THeathCommand table[] = {
        {'@', 0, [](E& e, A) { e.insertMode_ = true; }},
        {'O', 0, [](E& e, A) { e.insertMode_ = false; }},
        {'E', 0,
         [](E& e, A) {
             e.EraseScreen();
             e.CursorHome();
         }},
        {'b', 0,
         [](E& e, A) {
             e.EraseRows(0, e.row_);
             e.EraseColumns(0, e.col_);
         }},
        {'l', 0, [](E& e, A) { e.EraseColumns(0, e.Buffer().Columns() - 1); }},
        {'o', 0, [](E& e, A) { e.EraseColumns(0, e.col_); }},
        {'L', 0, [](E& e, A) { e.InsertLine(); }},
        {'M', 0, [](E& e, A) { e.DeleteLine(); }},
        {'N', 0, [](E& e, A) { e.DeleteCharacter(); }},
        {'j', 0,
         [](E& e, A) {
             e.savedCol_ = e.col_;
             e.savedRow_ = e.row_;
         }},
        {'k', 0,
         [](E& e, A) {
             // With no j since the last Reset this goes to column 0, row 0. The position is copied
             // back unchecked, so the clamp keeps it on a screen that has shrunk since.
             e.col_ = e.savedCol_;
             e.row_ = e.savedRow_;
             e.ClampCursor();
         }},
        {'n', 0, [](E& e, A) { e.ReplyPosition("\x1bY"); }},
        {'p', 0, [](E& e, A) { e.attr_ = 0x70; }},
        {'q', 0, [](E& e, A) { e.attr_ = 0x07; }},
        {'v', 0, [](E& e, A) { e.wrapMode_ = kWrapDeferred; }},
        {'w', 0, [](E& e, A) { e.wrapMode_ = kWrapNone; }},
        {'z', 0, [](E& e, A) { e.Reset(); }},
        // Set and reset a mode (cursor shape, key modes, the status line): the mode byte is
        // taken and nothing changes on the screen.
        {'x', 1, [](E&, A) {}},
        {'y', 1, [](E&, A) {}},
    };
    return table;
}

void THeathEmulation::Reset() {
    TVT52Emulation::Reset();
    // The z command also comes through here, so it ends insert mode and forgets the position j
    // saved.
    insertMode_ = false;
    savedCol_ = savedRow_ = 0;
}

void THeathEmulation::PutChar(int col, int row, uint8_t ch, uint16_t attr) {
    // The blank must go in first: X at column 1 of ABC makes A BC, then AXBC. Written the other
    // way round, X would be pushed right.
    if (insertMode_)
        screen_.InsertChar(col, row);
    TVT52Emulation::PutChar(col, row, ch, attr);
}

void THeathEmulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    if (!RunCommand(Commands(), *this, command, args))
        TVT52Emulation::EscapeCommand(command, args);
}

// ---------------------------------------------------------------------------------------
// TIBM3101Emulation

TIBM3101Emulation::TIBM3101Emulation(TEmulationView* view, int columns, int rows,
                                     int scrollbackLines)
    : TVT52Emulation(view, columns, rows, scrollbackLines) {
    DeclareCommands(Commands(), false);
}

std::span<const TIBM3101Emulation::TIbmCommand> TIBM3101Emulation::Commands() {
    using E = TIBM3101Emulation;
    using A = std::span<const uint8_t>;
    auto clear = [](E& e, A) {
        e.EraseScreen();
        e.CursorHome();
    };
    // An entry with an empty body still counts as found, which keeps letters such as Z and = from
    // reaching the VT52's handling.
    static const TIbmCommand table[] = {
        {'0', 0, [](E& e, A) { e.tabs_.Set(e.col_); }},
        {'1', 0, [](E& e, A) { e.tabs_.Clear(e.col_); }},
        {'2', 0, [](E& e, A) { e.BackTab(); }},
        {'5', 0,
         [](E& e, A) {
             // Split because a hex escape takes in every hex digit after it, and 5 is one.
             e.ReplyPosition("\x1b"
                             "5");
         }},
        {'I', 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {'K', 0, clear},
        {'L', 0, clear},
        {'N', 0, [](E& e, A) { e.InsertLine(); }},
        {'O', 0, [](E& e, A) { e.DeleteLine(); }},
        {'P', 0, [](E& e, A) { e.InsertBlank(); }},
        {'Q', 0, [](E& e, A) { e.DeleteCharacter(); }},
        {'U', 0, [](E& e, A) { e.PrintRow(e.row_); }},
        {'W', 0, [](E& e, A) { e.PrintScreen(); }},
        {'X', 2, [](E& e, A a) { e.AddressCursor(a[0], a[1]); }},
        // The 3101 sends no identification and has no graphics or keypad modes.
        {'Z', 0, [](E&, A) {}},
        {'=', 0, [](E&, A) {}},
        {'>', 0, [](E&, A) {}},
        {'F', 0, [](E&, A) {}},
        {'G', 0, [](E&, A) {}},
    };
    return table;
}

void TIBM3101Emulation::Reset() {
    TVT52Emulation::Reset();
    wrapMode_ = kWrapAtOnce;
}

void TIBM3101Emulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    if (!RunCommand(Commands(), *this, command, args))
        TVT52Emulation::EscapeCommand(command, args);
}
