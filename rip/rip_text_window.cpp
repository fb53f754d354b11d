/*
 * Draws text cells into the RIP canvas and moves them about as pixels. PutChar gathers
 * neighbouring characters of one attribute into a run, and Flush hands that run to DrawCells.
 * FillChars, the cell shifts and the row scrolls flush first, since the canvas must hold the
 * pending text before its pixels are covered or moved. The run keeps window-relative cells and
 * takes the geometry as it stands at the flush, so flush before changing the geometry or reading
 * the canvas.
 */
#include "rip/rip_text_window.h"

#include <algorithm>
#include <cstring>

#include "rip/rip_glyphs.h"

namespace rip {

namespace {

// Black of the text colours: what an opened cell shows whatever the RIP palette holds.
constexpr uint8_t kTextBlack = kTextColourBase;

// Edges are inclusive. Rectangles that do not meet give left > right or top > bottom, so test the
// result with Empty() before using it.
TRipRect Intersect(const TRipRect& a, const TRipRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

TRipRect TRipTextGeometry::Pixels() const {
    if (Empty())
        return {};
    // The exclusive right and bottom cells become inclusive pixels: left 0, right 80 at 8 wide
    // gives 0 to 639.
    TRipRect r{left * cellWidth, top * cellHeight, right * cellWidth - 1, bottom * cellHeight - 1};
    return Intersect(r, {0, 0, kPictureWidth - 1, kPictureHeight - 1});
}

TRipTextWindow::TRipTextWindow(TRipCanvas& canvas, const TRipTextGeometry& geometry)
    : canvas_(canvas), geometry_(geometry) {}

TRipRect TRipTextWindow::CellPixels(int column, int row, int columns, int rows) const {
    const TRipTextGeometry& g = geometry_;
    int x = (g.left + column) * g.cellWidth, y = (g.top + row) * g.cellHeight;
    // Clipped to the window and the picture, so the result can be smaller than the cells asked
    // for. In a window at 0, 0 with 8 x 14 cells, column 2, row 1 gives x 16-23, y 14-27.
    return Intersect({x, y, x + columns * g.cellWidth - 1, y + rows * g.cellHeight - 1},
                     g.Pixels());
}

void TRipTextWindow::PutChar(int column, int row, uint8_t ch, uint16_t attr) {
    if (geometry_.Empty())
        return;
    // Only the cell right after the run joins it: a run from column 5 with 3 characters takes
    // column 8 of the same row and attribute. Anything else, or a full run, draws the old run and
    // starts a new one.
    if (runLength_ > 0 && runLength_ < kMaxRun && row == runRow_ &&
        column == runColumn_ + runLength_ && attr == runAttr_) {
        run_[size_t(runLength_++)] = ch;
        return;
    }
    Flush();
    run_[0] = ch;
    runLength_ = 1;
    runColumn_ = column;
    runRow_ = row;
    runAttr_ = attr;
}

void TRipTextWindow::FillChars(int column, int row, uint8_t ch, uint16_t attr, int count) {
    if (geometry_.Empty())
        return;
    // A pending run may lie on the cells being filled; drawn later, it would cover the fill.
    Flush();
    std::array<uint8_t, kMaxRun> chars;
    chars.fill(ch);
    // No row is wider than a run.
    DrawCells(column, row, chars.data(), std::clamp(count, 0, kMaxRun), attr);
}

void TRipTextWindow::Flush() {
    if (runLength_ == 0)
        return;
    int n = runLength_;
    // The run is given up before it is drawn, and also when the window has become empty, so old
    // characters cannot turn up in a later window.
    runLength_ = 0;
    if (!geometry_.Empty())
        DrawCells(runColumn_, runRow_, run_.data(), n, runAttr_);
}

void TRipTextWindow::DrawCells(int column, int row, const uint8_t* chars, int count,
                               uint16_t attr) {
    if (count <= 0)
        return;
    TRipRect area = CellPixels(column, row, count);
    if (area.Empty())
        return;
    const int w = geometry_.cellWidth, h = geometry_.cellHeight;
    // The origin of the first cell before clipping. Character and glyph positions are counted from
    // here, so a clipped start still picks the right ones: column -2 at 8 wide in a window at left
    // 0 gives x0 = -16, and pixel 0 belongs to chars[2].
    const int x0 = (geometry_.left + column) * w, y0 = (geometry_.top + row) * h;
    const uint8_t fg = TextColour(attr), bg = BackgroundColour(attr);
    // 16-wide cells show each glyph column twice.
    const int shift = w == 16 ? 1 : 0;
    for (int y = area.top; y <= area.bottom; ++y) {
        uint8_t* line = canvas_.Row(y);
        int glyphRow = y - y0;
        for (int x = area.left; x <= area.right; ++x) {
            int cell = (x - x0) / w;
            uint8_t ch = chars[cell];
            uint8_t bits =
                h == 14 ? Glyph8x14(ch)[size_t(glyphRow)] : Glyph8x8(ch)[size_t(glyphRow)];
            // Bit 0x80 is the leftmost glyph column. In a 16-wide cell pixel 13 becomes column 6,
            // mask 0x02; in a 7-wide cell the column stops at 6, so the glyph's last bit is not
            // tested.
            int glyphColumn = ((x - x0) % w) >> shift;
            line[x] = (bits & (0x80 >> glyphColumn)) ? fg : bg;
        }
    }
    canvas_.MarkDirty(area);
}

void TRipTextWindow::FillPixels(const TRipRect& rect, uint8_t index) {
    // An inverted rectangle would turn into a huge size_t length for memset below.
    if (rect.Empty())
        return;
    for (int y = rect.top; y <= rect.bottom; ++y)
        std::memset(canvas_.Row(y) + rect.left, index, size_t(rect.right - rect.left + 1));
    canvas_.MarkDirty(rect);
}

void TRipTextWindow::InsertChar(int column, int row, int count) {
    ShiftCells(column, row, count, true);
}

void TRipTextWindow::DeleteChar(int column, int row, int count) {
    ShiftCells(column, row, count, false);
}

void TRipTextWindow::ShiftCells(int column, int row, int count, bool right) {
    int columns = geometry_.Columns();
    if (geometry_.Empty() || row < 0 || row >= geometry_.Rows() || column < 0 || column >= columns)
        return;
    // The shift moves pixels, so characters still in the run have to be in the picture first. A
    // call refused above leaves the run pending.
    Flush();
    // No more cells open or go than the row has from here on: 80 columns, column 78, count 5 gives
    // 2.
    count = std::clamp(count, 0, columns - column);
    if (count == 0)
        return;
    TRipRect band = CellPixels(column, row, columns - column);
    // With 80 columns of 8 pixels, column 10 and count 3, the band is 560 wide, move is 24 and
    // kept is 536. When nothing is kept, the loop is skipped and the cells are only blanked.
    int move = count * geometry_.cellWidth, kept = band.right - band.left + 1 - move;
    for (int y = band.top; kept > 0 && y <= band.bottom; ++y) {
        uint8_t* line = canvas_.Row(y) + band.left;
        // Source and target overlap whenever kept exceeds move, hence memmove.
        if (right)
            std::memmove(line + move, line, size_t(kept));
        else
            std::memmove(line, line + move, size_t(kept));
    }
    // An insert opens the cells at the column, a delete those at the row's end: 80 columns and
    // count 3 blank columns 77 to 79.
    FillPixels(CellPixels(right ? column : columns - count, row, count), kTextBlack);
    canvas_.MarkDirty(band);
}

void TRipTextWindow::ScrollUp(int top, int end, uint16_t attr, int count) {
    ShiftRows(top, end, attr, count, true);
}

void TRipTextWindow::ScrollDown(int top, int end, uint16_t attr, int count) {
    ShiftRows(top, end, attr, count, false);
}

void TRipTextWindow::ShiftRows(int top, int end, uint16_t attr, int count, bool up) {
    if (geometry_.Empty())
        return;
    Flush();
    top = std::max(top, 0);
    end = std::min(end, geometry_.Rows());
    // The inner max keeps the upper bound from falling below 0 when end lies above top, which
    // std::clamp does not allow. A count of all the rows or more simply clears them.
    count = std::clamp(count, 0, std::max(end - top, 0));
    if (count == 0)
        return;
    TRipRect band = CellPixels(0, top, geometry_.Columns(), end - top);
    int move = count * geometry_.cellHeight;
    size_t width = size_t(band.right - band.left + 1);
    if (up) {
        for (int y = band.top; y + move <= band.bottom; ++y)
            std::memmove(canvas_.Row(y) + band.left, canvas_.Row(y + move) + band.left, width);
    } else {
        for (int y = band.bottom; y - move >= band.top; --y)
            std::memmove(canvas_.Row(y) + band.left, canvas_.Row(y - move) + band.left, width);
    }
    FillPixels(CellPixels(0, up ? end - count : top, geometry_.Columns(), count),
               BackgroundColour(attr));
    canvas_.MarkDirty(band);
}

} // namespace rip
