// The screen state and operations shared by the terminals whose commands the ESC-plus-letter
// tokeniser splits (the VT52 and its relatives, the ADDS, ADM-3A, Hazeltine and Data
// General): each of them is a table of what a letter or control does, written in these
// operations, and a few lines of Interpret in front of the teletype base.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/esc_letter_tokenizer.h"
#include "terminal/tty_emulation.h"

class TEscLetterEmulation : public TTTYEmulation {
public:
    using TTTYEmulation::TTTYEmulation;

    // The tokeniser's state: 0 ground, 1 after the lead-in, 2 + n awaiting argument n.
    int16_t ParserState() const { return tokenizer_.State(); }
    bool PrinterController() const { return printerController_; }

protected:
    // One row of an emulation's table: the command (or control) byte, its argument count
    // and what it does.
    template <class E> struct TCommand {
        uint8_t byte;
        uint8_t argCount;
        void (*run)(E& e, std::span<const uint8_t> args);
    };
    // Tells the tokeniser every row's argument count (controls through their own count).
    template <class E> void DeclareCommands(std::span<const TCommand<E>> table, bool controls) {
        for (const TCommand<E>& c : table)
            if (controls)
                tokenizer_.SetControlArgCount(c.byte, c.argCount);
            else
                tokenizer_.SetArgCount(c.byte, c.argCount);
    }
    // Runs the row of the byte; false when the table has none (or the arguments differ).
    template <class E>
    static bool RunCommand(std::span<const TCommand<E>> table, E& e, uint8_t byte,
                           std::span<const uint8_t> args) {
        for (const TCommand<E>& c : table)
            if (c.byte == byte) {
                if (args.size() != c.argCount)
                    return false;
                c.run(e, args);
                return true;
            }
        return false;
    }

    // One received byte through the tokeniser: a control runs its row of the controls table
    // (or goes to the teletype base, as printable characters do), a control with arguments
    // runs its row, a command after a lead-in goes to leadInCommand(leadIn, byte, args).
    template <class E, class F>
    void Dispatch(E& e, std::span<const TCommand<E>> controls, uint8_t byte, F&& leadInCommand) {
        TEscLetterTokenizer::TToken t = tokenizer_.Feed(byte);
        switch (t.kind) {
        case TEscLetterTokenizer::TKind::None:
            return;
        case TEscLetterTokenizer::TKind::Command:
            if (t.control)
                RunCommand(controls, e, t.byte, t.Args());
            else
                leadInCommand(t.leadIn, t.byte, t.Args());
            return;
        case TEscLetterTokenizer::TKind::Control:
            if (RunCommand(controls, e, t.byte, {}))
                return;
            break;
        case TEscLetterTokenizer::TKind::Printable:
            break;
        }
        TTTYEmulation::Interpret(byte);
    }

    // Parser to ground, printer controller off.
    void ResetParser();
    // In printer controller mode the byte goes to the printer and true is returned; ESC
    // followed by the end letter (both printed) ends the mode.
    bool ControllerTakes(uint8_t byte);
    void SetPrinterController(bool on) { printerController_ = on; }

    // Cursor moves that stop at the screen's edges.
    void CursorUp();
    void CursorDown();
    void CursorRight();
    void CursorLeft();
    void CursorHome();
    // The nearest tab stop left of the cursor, or column 0.
    void BackTab();
    // The row only when it lies on the screen; the column kept on it.
    void MoveToRowIfOnScreen(int row);
    void MoveToColumnClamped(int col);
    // Row and column as received in an address, each plus 32: a row off the screen moves
    // only the column.
    void AddressCursor(uint8_t row, uint8_t col) {
        MoveToRowIfOnScreen(row - 32);
        MoveToColumnClamped(col - 32);
    }
    // Right; from the last column to column 0 of the next line.
    void CursorRightWrapping();

    // Blanks in the current attribute: columns first to last inclusive of the cursor row.
    void EraseColumns(int first, int last);
    // Rows first to end - 1, each offered to the scrollback first.
    void EraseRows(int first, int end);
    void EraseToEndOfLine() { EraseColumns(col_, Buffer().Columns() - 1); }
    // The rest of the cursor row, then every row below it.
    void EraseToEndOfScreen();
    // Every row, the cursor staying where it is.
    void EraseScreen() { EraseRows(0, Buffer().Rows()); }
    // The cursor row and those below move down one (the bottom one is lost); column 0.
    void InsertLine();
    // The rows below the cursor move up one, a blank row at the bottom; column 0.
    void DeleteLine();
    void InsertBlank() { screen_.InsertChar(col_, row_); }
    void DeleteCharacter() { screen_.DeleteChar(col_, row_); }

    // Every row, through PrintRow.
    void PrintScreen();
    // Queues prefix, then row + 32 and column + 32.
    void ReplyPosition(const char* prefix);

    TEscLetterTokenizer tokenizer_;
    bool printerController_ = false;
    uint8_t controllerEnd_ = 'X'; // the letter after ESC that ends printer controller mode

private:
    bool controllerEsc_ = false; // the last byte printed in controller mode was ESC
};
