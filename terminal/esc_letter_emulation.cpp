/*
 * Supplies the cursor, erase, line and printer steps that emulations derived from this class
 * share. Positions count from zero, and the moves here keep row_ and col_ inside the buffer, which
 * the erase and scroll calls rely on.
 */
#include "terminal/esc_letter_emulation.h"

#include <algorithm>

void TEscLetterEmulation::ResetParser() {
    tokenizer_.Reset();
    printerController_ = controllerEsc_ = false;
}

bool TEscLetterEmulation::ControllerTakes(uint8_t byte) {
    if (!printerController_)
        return false;
    // The closing ESC and end byte are printed too. The flag from the previous byte must be tested
    // before it is updated below.
    PrintByte(byte);
    if (controllerEsc_ && byte == controllerEnd_)
        printerController_ = false;
    controllerEsc_ = byte == 0x1B;
    return true;
}

void TEscLetterEmulation::CursorUp() {
    if (row_ > 0)
        --row_;
}

void TEscLetterEmulation::CursorDown() {
    if (row_ < Buffer().Rows() - 1)
        ++row_;
}

void TEscLetterEmulation::CursorRight() {
    if (col_ < Buffer().Columns() - 1)
        ++col_;
}

// At the last column of 80, 79 becomes 0 and a line feed follows; CursorRight would stay at 79.
void TEscLetterEmulation::CursorRightWrapping() {
    if (col_ < Buffer().Columns() - 1) {
        ++col_;
        return;
    }
    col_ = 0;
    LineFeed();
}

void TEscLetterEmulation::CursorLeft() {
    if (col_ > 0)
        --col_;
}

void TEscLetterEmulation::CursorHome() {
    col_ = row_ = 0;
}

void TEscLetterEmulation::BackTab() {
    col_ = int16_t(std::max(tabs_.Previous(col_), 0));
}

// An off-screen row is ignored, whereas a column is clamped: on 24 x 80, row 30 changes nothing
// but column 200 becomes 79.
void TEscLetterEmulation::MoveToRowIfOnScreen(int row) {
    if (row >= 0 && row < Buffer().Rows())
        row_ = int16_t(row);
}

void TEscLetterEmulation::MoveToColumnClamped(int col) {
    col_ = int16_t(std::clamp(col, 0, Buffer().Columns() - 1));
}

// Both ends are inclusive: 70 to 90 on 80 columns becomes 70 to 79, ten cells.
void TEscLetterEmulation::EraseColumns(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, Buffer().Columns() - 1);
    if (first <= last)
        screen_.FillChars(first, row_, ' ', attr_, last - first + 1);
}

void TEscLetterEmulation::EraseRows(int first, int end) {
    for (int r = first; r < end; ++r) {
        // Saved before the fill destroys the text. Here end is exclusive.
        Buffer().SaveLine(r);
        screen_.FillChars(0, r, ' ', attr_, Buffer().Columns());
    }
}

void TEscLetterEmulation::EraseToEndOfScreen() {
    EraseToEndOfLine();
    EraseRows(row_ + 1, Buffer().Rows());
}

void TEscLetterEmulation::InsertLine() {
    screen_.ScrollDown(row_, Buffer().Rows(), attr_);
    col_ = 0;
}

void TEscLetterEmulation::DeleteLine() {
    screen_.ScrollUp(row_, Buffer().Rows(), attr_);
    col_ = 0;
}

void TEscLetterEmulation::PrintScreen() {
    for (int r = 0; r < Buffer().Rows(); ++r)
        PrintRow(r);
}

void TEscLetterEmulation::ReplyPosition(const char* prefix) {
    SendString(prefix, false);
    // Adding 32 keeps the bytes out of the control range: row 23, column 79 goes out as 55, then
    // 111.
    SendByte(uint8_t(row_ + 32));
    SendByte(uint8_t(col_ + 32));
}
