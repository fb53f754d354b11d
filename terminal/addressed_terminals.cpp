/*
 * Drives several teletype-style terminals from lookup tables that map a control byte, or the byte
 * after a lead-in, to a small action on the cursor, screen or attribute. The constructors set the
 * lead-in where it differs and declare the tables whose entries take argument bytes; the base
 * class template then looks up incoming bytes and passes the collected arguments to the entry. A
 * table without arguments needs no declaration, so adding an argument to one means declaring it as
 * well. The entries work on the emulation object they are handed and keep no state of their own.
 */
#include "terminal/addressed_terminals.h"

#include <algorithm>

namespace {

using A = std::span<const uint8_t>;

constexpr uint8_t kEsc = 0x1B;

} // namespace

// ---------------------------------------------------------------------------------------
// TAddsEmulation

TAddsEmulation::TAddsEmulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TTableTerminal(view, columns, rows, scrollbackLines) {
    // The same character as the command below that switches the printer controller off. Interpret
    // offers bytes to ControllerTakes before the tables, so the end of controller mode has to be
    // recognised there.
    controllerEnd_ = '4';
    DeclareCommands(Controls(), true);
    DeclareCommands(Commands(), false);
}

std::span<const TAddsEmulation::TAddsCommand> TAddsEmulation::Controls() {
    using E = TAddsEmulation;
    // Static because the returned span refers to this array and outlives the call; the other
    // tables here are static for the same reason.
    static const TAddsCommand table[] = {
        {0x01, 0, [](E& e, A) { e.CursorHome(); }},
        {0x06, 0, [](E& e, A) { e.CursorRightWrapping(); }},
        {0x08, 0, [](E& e, A) { e.CursorLeftWrapping(); }},
        {0x15, 0, [](E& e, A) { e.CursorLeftWrapping(); }},
        // The row itself, no offset.
        {0x0B, 1, [](E& e, A a) { e.MoveToRowIfOnScreen(a[0]); }},
        {0x0C, 0,
         [](E& e, A) {
             e.EraseScreen();
             e.CursorHome();
         }},
        // The column only.
        {0x10, 1, [](E& e, A a) { e.Address(e.row_, a[0]); }},
        {0x1A, 0, [](E& e, A) { e.CursorUp(); }},
    };
    return table;
}

std::span<const TAddsEmulation::TAddsCommand> TAddsEmulation::Commands() {
    using E = TAddsEmulation;
    static const TAddsCommand table[] = {
        {'0', 1,
         [](E& e, A a) {
             // Bit 0x10 picks reverse video as the base and the other bits adjust it. The
             // half-intensity mask clears bits 3 and 7, so it dims either base: 0x01 gives 0x07,
             // and 0x11 gives 0x70. The blank test has to stay last, because it discards what the
             // earlier tests built.
             uint16_t attr = a[0] & 0x10 ? 0xF0 : 0x0F;
             if (a[0] & 0x01)
                 attr &= 0xFF77; // half intensity
             if (a[0] & 0x02)
                 attr |= 0x100;
             if (a[0] & 0x20)
                 attr |= 0x200;
             if (a[0] & 0x04)
                 attr = 0; // blank, whatever the others gave
             e.attr_ = attr;
         }},
        {'3', 0, [](E& e, A) { e.SetPrinterController(true); }},
        {'4', 0, [](E& e, A) { e.SetPrinterController(false); }},
        {'E', 0, [](E& e, A) { e.DeleteCharacter(); }},
        {'F', 0, [](E& e, A) { e.InsertBlank(); }},
        {'K', 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {'M', 0, [](E& e, A) { e.InsertLine(); }},
        {'O', 0, [](E& e, A) { e.BackTab(); }},
        {'Y', 2, [](E& e, A a) { e.Address(a[0] - 32, a[1]); }},
        {'k', 0, [](E& e, A) { e.EraseToEndOfScreen(); }},
        {'l', 0, [](E& e, A) { e.DeleteLine(); }},
    };
    return table;
}

// The backspace is captured before the move, so it is recorded for a wrap too. Wrapping goes round
// the screen without scrolling: on 80 by 24, column 0 of row 0 leads to column 79 of row 23.
void TAddsEmulation::CursorLeftWrapping() {
    view_->Capture(0x08);
    if (col_ > 0) {
        --col_;
        return;
    }
    col_ = int16_t(Buffer().Columns() - 1);
    row_ = int16_t(row_ > 0 ? row_ - 1 : Buffer().Rows() - 1);
}

// The row arrives as a plain row number, the column still with its offset of 32. The two-byte
// command therefore subtracts 32 from its row byte first: bytes 0x25 and 0x2A address row 5,
// column 10. The column-only control passes the current row, which leaves the row as it is.
void TAddsEmulation::Address(int row, uint8_t col) {
    MoveToRowIfOnScreen(row);
    if (col_ < 122)
        MoveToColumnClamped(col - 32);
}

// ---------------------------------------------------------------------------------------
// TADM3AEmulation

TADM3AEmulation::TADM3AEmulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TTableTerminal(view, columns, rows, scrollbackLines) {
    controllerEnd_ = '4';
    // Controls is not declared because none of its entries takes an argument.
    DeclareCommands(Commands(), false);
}

std::span<const TADM3AEmulation::TAdmCommand> TADM3AEmulation::Controls() {
    using E = TADM3AEmulation;
    // SUB clears and homes: hosts clear the screen with SUB alone.
    static const TAdmCommand table[] = {
        {0x0B, 0, [](E& e, A) { e.CursorUp(); }},
        {0x0C, 0, [](E& e, A) { e.CursorRightWrapping(); }},
        {0x1A, 0,
         [](E& e, A) {
             e.EraseScreen();
             e.CursorHome();
         }},
        {0x1E, 0, [](E& e, A) { e.CursorHome(); }},
    };
    return table;
}

std::span<const TADM3AEmulation::TAdmCommand> TADM3AEmulation::Commands() {
    using E = TADM3AEmulation;
    // The intensity entries assign the whole attribute, so they also drop whatever other attribute
    // bits were set.
    static const TAdmCommand table[] = {
        {'(', 0, [](E& e, A) { e.attr_ = 0x0F; }},
        {')', 0, [](E& e, A) { e.attr_ = 0x07; }}, // half intensity
        {'*', 0,
         [](E& e, A) {
             e.EraseScreen();
             e.CursorHome();
         }},
        {'3', 0, [](E& e, A) { e.SetPrinterController(true); }},
        {'4', 0, [](E& e, A) { e.SetPrinterController(false); }},
        {'=', 2, [](E& e, A a) { e.AddressCursor(a[0], a[1]); }},
        {'T', 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {'Y', 0, [](E& e, A) { e.EraseToEndOfScreen(); }},
    };
    return table;
}

// ---------------------------------------------------------------------------------------
// TH1500Emulation

TH1500Emulation::TH1500Emulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TTableTerminal(view, columns, rows, scrollbackLines) {
    // The tilde and ESC both act as lead-in and open the same commands.
    tokenizer_ = TEscLetterTokenizer('~');
    tokenizer_.AddLeadIn(kEsc);
    // An address byte may be the tilde itself.
    tokenizer_.SetRawArguments(true);
    DeclareCommands(Commands(), false);
}

std::span<const TH1500Emulation::THzCommand> TH1500Emulation::Controls() {
    using E = TH1500Emulation;
    static const THzCommand table[] = {
        {0x0C, 0, [](E& e, A) { e.CursorUp(); }},
        {0x10, 0, [](E& e, A) { e.CursorRight(); }},
    };
    return table;
}

std::span<const TH1500Emulation::THzCommand> TH1500Emulation::Commands() {
    using E = TH1500Emulation;
    // Shared by the three clear commands of the table, which act alike here.
    auto clear = [](E& e, A) {
        e.EraseScreen();
        e.CursorHome();
    };
    // An address byte is the value itself or the value plus 96, columns past 30 also plus
    // 32: both read as (byte & 0x7F) % 96.
    static const THzCommand table[] = {
        {0x05, 0,
         [](E& e, A) {
             e.ReplyPosition("");
             e.SendByte(0x0D);
         }},
        {0x0B, 0, [](E& e, A) { e.CursorDown(); }},
        {0x0C, 0, [](E& e, A) { e.CursorUp(); }},
        {0x0F, 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {0x11, 2,
         [](E& e, A a) {
             // The column comes first, the row second. Column 5 may arrive as 5 or as 101, since
             // 101 % 96 is 5; the mask removes the eighth bit beforehand, so 0x85 also reads as 5.
             e.MoveToColumnClamped((a[0] & 0x7F) % 96);
             e.MoveToRowIfOnScreen((a[1] & 0x7F) % 96);
         }},
        {0x12, 0, [](E& e, A) { e.CursorHome(); }},
        {0x13, 0, [](E& e, A) { e.DeleteLine(); }},
        {0x17, 0, clear},
        {0x1C, 0, clear},
        {0x1D, 0, clear},
        {0x18, 0, [](E& e, A) { e.EraseToEndOfScreen(); }},
        {0x19, 0, [](E& e, A) { e.attr_ = 0x07; }}, // half intensity
        {0x1A, 0, [](E& e, A) { e.InsertLine(); }},
        {0x1F, 0, [](E& e, A) { e.attr_ = 0x0F; }}, // full intensity
    };
    return table;
}

// ---------------------------------------------------------------------------------------
// TDGEmulation

TDGEmulation::TDGEmulation(TEmulationView* view, int model, int columns, int rows,
                           int scrollbackLines)
    : TTableTerminal(view, columns, rows, scrollbackLines), model_(int16_t(model)) {
    tokenizer_ = TEscLetterTokenizer(0x1E);
    // Column and row of an address are any bytes, RS among them.
    tokenizer_.SetRawArguments(true);
    // Commands stays undeclared, as its entries take no arguments; among the controls, the cursor
    // address takes two.
    DeclareCommands(Controls(), true);
}

// Dim on clears bits 3 and 7, turning 0x0F into 0x07 and 0xF0 into 0x70. Dim off must choose which
// bit to restore: with colour in the low three bits it sets bit 3, otherwise bit 7, so 0x07
// returns to 0x0F and 0x70 to 0xF0.
std::span<const TDGEmulation::TDgCommand> TDGEmulation::Controls() {
    using E = TDGEmulation;
    // CR is the teletype's: column 0 of its row. Address bytes are 7-bit values: the
    // terminal database sends a 0 as 0x80.
    static const TDgCommand table[] = {
        {0x05, 0,
         [](E& e, A) {
             // The reply uses the column-then-row order that the address control accepts: column
             // 10, row 5 is sent as 0x1F 0x0A 0x05.
             e.SendByte(0x1F);
             e.SendByte(uint8_t(e.col_));
             e.SendByte(uint8_t(e.row_));
         }},
        {0x08, 0, [](E& e, A) { e.CursorHome(); }},
        {0x0A, 0,
         [](E& e, A) {
             // A line feed includes the return to column 0 on this terminal, so no CR is needed
             // from the host.
             e.col_ = 0;
             e.LineFeed();
             e.view_->Capture(0x0A);
         }},
        {0x0B, 0, [](E& e, A) { e.EraseToEndOfLine(); }},
        {0x0C, 0,
         [](E& e, A) {
             e.EraseScreen();
             e.CursorHome();
         }},
        {0x0E, 0, [](E& e, A) { e.attr_ |= 0x100; }},
        {0x0F, 0, [](E& e, A) { e.attr_ &= uint16_t(~0x100); }},
        {0x10, 2,
         [](E& e, A a) {
             // The two coordinates treat excess differently: a column past the screen leaves the
             // column unchanged, while a row past it goes to the last row. On 80 by 24, column 100
             // and row 30 keep the column and move to row 23.
             int col = a[0] & 0x7F, row = a[1] & 0x7F;
             if (col < e.Buffer().Columns())
                 e.col_ = int16_t(col);
             e.row_ = int16_t(std::min(row, e.Buffer().Rows() - 1));
         }},
        {0x14, 0, [](E& e, A) { e.attr_ |= 0x200; }},
        {0x15, 0, [](E& e, A) { e.attr_ &= uint16_t(~0x200); }},
        {0x17, 0, [](E& e, A) { e.CursorUp(); }},
        {0x18, 0, [](E& e, A) { e.CursorRight(); }},
        {0x19, 0, [](E& e, A) { e.CursorLeft(); }},
        {0x1A, 0, [](E& e, A) { e.CursorDown(); }},
        {0x1C, 0, [](E& e, A) { e.attr_ &= 0xFF77; }},                       // dim on
        {0x1D, 0, [](E& e, A) { e.attr_ |= e.attr_ & 0x07 ? 0x08 : 0x80; }}, // dim off
    };
    return table;
}

// The mask 0xFF88 keeps bits 3 and 7 and the high byte while both colours are replaced. Reverse
// turns 0x0F into 0x78, and normal video turns that back into 0x0F.
std::span<const TDGEmulation::TDgCommand> TDGEmulation::Commands() {
    using E = TDGEmulation;
    // Reverse video keeps the intensity bits and the high byte.
    static const TDgCommand table[] = {
        {'C', 0,
         [](E& e, A) {
             // A model other than 100 or 200 gets the third reply.
             e.SendString(e.model_ == 100   ? "\x1eo#!I1"
                          : e.model_ == 200 ? "\x1eo#!J1"
                                            : "\x1eo#(PY",
                          false);
         }},
        {'D', 0, [](E& e, A) { e.attr_ = uint16_t((e.attr_ & 0xFF88) | 0x70); }},
        {'E', 0, [](E& e, A) { e.attr_ = uint16_t((e.attr_ & 0xFF88) | 0x07); }},
    };
    return table;
}
