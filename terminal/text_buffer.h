// The cell store behind every terminal screen: a fixed array of cells with attributes, the
// blinking cells of each row, the rectangle that changed since the last repaint, a pending
// whole-screen scroll, and the lines that scrolled off the top. It knows nothing of windows.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits of a cell.
enum : uint16_t {
    kAttrForeground = 0x000F,
    kAttrBright = 0x0008,
    kAttrBackground = 0x00F0,
    kAttrBlink = 0x0100,
    kAttrUnderline = 0x0200,
    kAttrProtected = 0x0400,
};

// One cell: its attribute and the code-page-437 character in the low byte of ch. In a
// screen with field attributes the whole word kMarkerChar marks an attribute marker cell
// (a received 0xFF is a character like any other).
struct TCell {
    uint16_t attr;
    uint16_t ch;
    bool operator==(const TCell&) const = default;
};
static_assert(sizeof(TCell) == 4);

inline constexpr uint16_t kMarkerChar = 0xFFFF;
inline constexpr bool IsMarkerCell(const TCell& c) {
    return c.ch == kMarkerChar;
}

inline constexpr int kMaxColumns = 132;
inline constexpr int kMaxRows = 50;
inline constexpr int kBufferCells = kMaxColumns * kMaxRows;

// Cells, left and top inclusive, right and bottom exclusive; empty unless left < right and
// top < bottom.
struct TCellRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return !(left < right && top < bottom); }
    bool operator==(const TCellRect&) const = default;
};

// A whole-screen scroll not yet shown, in cells: y is +1 for each scroll down, -1 for each
// scroll up.
struct TCellOffset {
    int16_t x = 0, y = 0;
    bool operator==(const TCellOffset&) const = default;
};

// Saved lines, oldest overwritten once full. Each line is one whole row of cells.
class TScrollBack {
public:
    explicit TScrollBack(uint16_t capacity, uint16_t lineCells = kMaxColumns);
    virtual ~TScrollBack() = default;

    void AddLine(const TCell* line);
    // 0 is the oldest; an index at or beyond Count gives an all-zero line.
    const TCell* GetLine(int index) const;
    uint16_t Count() const { return count_; }
    uint16_t Capacity() const { return capacity_; }
    uint16_t LineCells() const { return lineCells_; }

private:
    uint16_t capacity_;
    uint16_t lineCells_;
    uint16_t count_ = 0;
    std::vector<TCell> storage_;
    uint16_t head_ = 0;
    uint16_t next_ = 0;
};

class TTextBuffer {
public:
    // Every cell blank in attribute 0. Rows above 50 become 50, columns above 132 become
    // 132; a scrollback exists when scrollbackLines is not 0.
    TTextBuffer(int columns, int rows, int scrollbackLines);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Clears every cell to a blank in attr when clear is set or the size changes.
    void Resize(int columns, int rows, bool clear, uint16_t attr);

    // Writes outside the size in use are ignored. attr -1 keeps the cell's attribute.
    void PutCell(int col, int row, uint8_t ch, int attr = -1) {
        if (!Inside(col, row))
            return;
        TCell& cell = RowPtr(row)[col];
        cell.ch = ch;
        if (attr >= 0)
            cell.attr = uint16_t(attr);
        // The usual cell: plain, in a row without blinking cells, inside the dirty part.
        if ((cell.attr & kAttrBlink) || spans_[size_t(row)] != 0 || !InDirty(col, row))
            CellWritten(col, row);
    }
    void PutText(int col, int row, std::string_view text, int attr = -1);
    // count characters from col in attr, as PutCell for each; cut at the end of the row.
    void PutCells(int col, int row, const uint8_t* chars, int count, uint16_t attr);
    // An attribute marker cell carrying attr.
    void PutMarker(int col, int row, uint16_t attr);
    // count cells from col, cut at the end of the row.
    void FillCells(int col, int row, uint8_t ch, int attr, int count) {
        Fill(col, row, ch, attr, count, false);
    }
    // As FillCells, skipping protected cells.
    void FillUnprotected(int col, int row, uint8_t ch, int attr, int count) {
        Fill(col, row, ch, attr, count, true);
    }
    // From col toward the end of the row, stopping at the first protected cell.
    void EraseToEndOfField(int col, int row, uint8_t ch, int attr);
    // Cells right of col move one left; the last cell of the row becomes all zero.
    void DeleteCell(int col, int row);
    // Cells from col move one right; the cell at col becomes all zero.
    void InsertCell(int col, int row);
    // Rows first .. end-1: a blank row in attr comes in at first (down) or at end-1 (up).
    void ScrollRegionDown(int first, int end, uint16_t attr);
    void ScrollRegionUp(int first, int end, uint16_t attr);
    // Re-derives attributes from the marker cells, from the position to the end of screen.
    void ApplyFieldAttributes(int col, int row);

    // Copies the row to the scrollback while recording is on and a scrollback exists.
    void SaveLine(int row);
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    TScrollBack* ScrollBack() const { return scrollback_.get(); }
    int SavedLines() const { return scrollback_ ? scrollback_->Count() : 0; }

    // A screen row 0 .. rows-1, or a saved line for a negative row (-1 the newest), as
    // text of the width in use without trailing blanks; zero characters and marker cells
    // inside the line read as blanks. Empty for any other row. Valid until the next call.
    std::string_view GetLineText(int row);

    // The pending scroll, and the dirty rectangle with true when it is not empty.
    bool TakeDirty(TCellRect& dirty, TCellOffset& scroll) const;
    // After a repaint: nothing dirty, no scroll pending.
    void ClearDirty();
    // Marks cells for repainting (the selection, the blink phase).
    void AddDirty(int left, int top, int right, int bottom);

    const TCell& Cell(int col, int row) const { return Row(row)[col]; }
    const TCell* Row(int row) const { return &cells_[size_t(order_[size_t(row)] * kMaxColumns)]; }
    // Low byte the first column with a blinking cell, high byte the column after the last;
    // 0 when the row has none.
    uint16_t BlinkSpan(int row) const { return spans_[size_t(row)]; }

private:
    // Every write goes through here: the row's derived field attributes are no longer known.
    TCell* RowPtr(int row) {
        uint8_t slot = order_[size_t(row)];
        fieldRows_[slot].settled = false;
        return &cells_[size_t(slot * kMaxColumns)];
    }
    // The cell at a place counted through the screen row by row (132 to a row).
    TCell& At(int place) { return RowPtr(place / kMaxColumns)[place % kMaxColumns]; }
    bool Inside(int col, int row) const {
        return col >= 0 && row >= 0 && col < columns_ && row < rows_;
    }
    bool InDirty(int col, int row) const {
        return col >= dirty_.left && col < dirty_.right && row >= dirty_.top && row < dirty_.bottom;
    }
    // The span and the dirty rectangle after a single cell changed.
    void CellWritten(int col, int row);
    void Fill(int col, int row, uint8_t ch, int attr, int count, bool skipProtected);
    // The span and the dirty rectangle after cells col to end - 1 of the row changed, all
    // to attr unless rescan is set.
    void RunWritten(int col, int end, int row, int attr, bool rescan);
    void UpdateSpan(int col, int row, bool blinking);
    void RecomputeSpan(int row);
    void ScrollDirty(int dy);

    int16_t columns_;
    int16_t rows_;
    std::unique_ptr<TScrollBack> scrollback_;
    std::vector<TCell> cells_;
    // Where each screen row lies in cells_: scrolling turns this ring, the cells stay.
    std::array<uint8_t, kMaxRows> order_;
    // For each row of cells_ (moving with it), what the last pass of ApplyFieldAttributes
    // over the whole row found: settled while no cell of it was written since, with the
    // attribute it came in with and the one it handed on, and whether it holds a marker.
    // A settled row entered with the same attribute would come out as it is.
    struct TFieldRow {
        bool settled = false;
        bool hasMarker = false;
        uint16_t in = 0;
        uint16_t out = 0;
    };
    std::array<TFieldRow, kMaxRows> fieldRows_{};
    std::array<uint16_t, kMaxRows> spans_{};
    TCellRect dirty_;
    TCellOffset scroll_;
    bool recording_ = true;
    std::string line_;
};
