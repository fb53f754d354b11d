// The text window: a rectangle of character cells inside the RIPscrip picture. It draws
// cells with the program's raster face (the 8 x 8 glyphs for 8-high cells, the 8 x 14 ones
// for 14-high cells; a 7-wide cell shows the glyph's left 7 columns, a 16-wide cell each
// column twice) and shifts and scrolls the cells' pixels in the picture itself: the picture
// is the only copy of the text. Characters written one after the other are kept as a run
// and drawn together.
#pragma once
#include <array>
#include <cstdint>

#include "rip/rip_canvas.h"

namespace rip {

// The window's place: cells left, top (inclusive) to right, bottom (exclusive), in cells
// of the cell size. All zero when there is no text window.
struct TRipTextGeometry {
    int left = 0, top = 0, right = 0, bottom = 0;
    int cellWidth = 8, cellHeight = 8;

    bool Empty() const { return left >= right || top >= bottom; }
    int Columns() const { return Empty() ? 0 : right - left; }
    int Rows() const { return Empty() ? 0 : bottom - top; }
    // Inclusive, clipped to the picture; empty when there is no window.
    TRipRect Pixels() const;
};

// The picture index of an attribute's text colour (low 4 bits) and background (bits 4-7).
inline uint8_t TextColour(uint16_t attr) {
    return uint8_t(kTextColourBase + (attr & 0x0F));
}
inline uint8_t BackgroundColour(uint16_t attr) {
    return uint8_t(kTextColourBase + ((attr >> 4) & 0x0F));
}

class TRipTextWindow {
public:
    static constexpr int kMaxRun = 90;

    // The geometry belongs to the text layer and may change between calls.
    TRipTextWindow(TRipCanvas& canvas, const TRipTextGeometry& geometry);

    // Columns and rows are relative to the window; every operation does nothing when the
    // window is empty, and nothing is drawn outside it.
    void PutChar(int column, int row, uint8_t ch, uint16_t attr);
    void FillChars(int column, int row, uint8_t ch, uint16_t attr, int count);
    void Flush();
    // count cells at the column open (black), the rest of the row moving right.
    void InsertChar(int column, int row, int count = 1);
    // count cells at the column go, the rest of the row moving left; black at the end.
    void DeleteChar(int column, int row, int count = 1);
    // Rows top .. end - 1 move up count rows; the rows opened at the bottom get the
    // attribute's background.
    void ScrollUp(int top, int end, uint16_t attr, int count = 1);
    // Rows top .. end - 1 move down count rows; the rows opened at the top get the
    // attribute's background.
    void ScrollDown(int top, int end, uint16_t attr, int count = 1);

    // The run not drawn yet (tests and the caret look at it).
    int PendingLength() const { return runLength_; }

private:
    // Draws count cells of ch from the window cell column, row.
    void DrawCells(int column, int row, const uint8_t* chars, int count, uint16_t attr);
    void FillPixels(const TRipRect& rect, uint8_t index);
    void ShiftCells(int column, int row, int count, bool right);
    void ShiftRows(int top, int end, uint16_t attr, int count, bool up);
    // The window's cell (column, row) in picture pixels, inclusive.
    TRipRect CellPixels(int column, int row, int columns = 1, int rows = 1) const;

    TRipCanvas& canvas_;
    const TRipTextGeometry& geometry_;
    std::array<uint8_t, kMaxRun> run_{};
    int runLength_ = 0, runColumn_ = 0, runRow_ = 0;
    uint16_t runAttr_ = 0;
};

} // namespace rip
