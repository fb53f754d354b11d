// The cell operations of the text window, without the window: the emulation's screen.
// Each one that changes cells ends a mouse selection first (through the view), then
// writes the buffer; the window repaints from the buffer's dirty rectangle. Inside a
// received block only the first change asks the view: one block is one change.
#pragma once
#include <string_view>

#include "terminal/text_buffer.h"

class TEmulation;

class TTextScreen {
public:
    TTextScreen(TEmulation& owner, int columns, int rows, int scrollbackLines)
        : owner_(owner), buffer_(columns, rows, scrollbackLines) {}

    TTextBuffer& Buffer() { return buffer_; }
    const TTextBuffer& Buffer() const { return buffer_; }

    void DeleteChar(int col, int row);
    void InsertChar(int col, int row);
    // A blank row comes in at first.
    void ScrollDown(int first, int end, uint16_t attr);
    // A blank row comes in at end - 1. With line updates every line is shown first.
    void ScrollUp(int first, int end, uint16_t attr);
    void PutChar(int col, int row, uint8_t ch, int attr) {
        EndSelection();
        buffer_.PutCell(col, row, ch, attr);
    }
    void FillChars(int col, int row, uint8_t ch, int attr, int count);
    void PutChars(int col, int row, const uint8_t* chars, int count, uint16_t attr) {
        EndSelection();
        buffer_.PutCells(col, row, chars, count, attr);
    }
    void PutMarker(int col, int row, uint16_t attr);
    void FillUnprotected(int col, int row, uint8_t ch, int attr, int count);
    void EraseToEndOfField(int col, int row, uint8_t ch, int attr);
    // Keeps the selection.
    void PutString(int col, int row, std::string_view text, int attr);

    // Around a received block (they nest): the selection ends at most once inside it.
    void BeginBlock() { ++blockDepth_; }
    void EndBlock();

private:
    void EndSelection() {
        if (!selectionEnded_)
            EndSelectionNow();
    }
    void EndSelectionNow();

    TEmulation& owner_;
    TTextBuffer buffer_;
    int blockDepth_ = 0;
    bool selectionEnded_ = false; // in this block, the view was told already
};
