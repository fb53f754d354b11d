/*
 * Keeps the terminal's cells, a ring of saved lines and a record of what needs repainting. Rows
 * are reached through order_, so a scroll rotates row numbers instead of moving cells; blink spans
 * are kept by screen row and rotate along, while field records are kept by storage row and need
 * not. Writers change cells, then update the row's blink span and widen one dirty rectangle.
 * TakeDirty hands out that rectangle with the scroll offset, and ClearDirty resets both.
 */
#include "terminal/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

// ---------------------------------------------------------------------------------------
// TScrollBack

TScrollBack::TScrollBack(uint16_t capacity, uint16_t lineCells)
    : capacity_(capacity), lineCells_(lineCells), storage_(size_t(capacity) * lineCells) {}

// The line must hold lineCells_ cells. next_ is the slot to write and head_ the oldest line; once
// the ring is full both move on. With capacity 3, the fourth line lands in slot 0 and head_
// becomes 1.
void TScrollBack::AddLine(const TCell* line) {
    if (capacity_ == 0)
        return;
    std::copy(line, line + lineCells_, &storage_[size_t(next_) * lineCells_]);
    next_ = uint16_t((next_ + 1) % capacity_);
    if (count_ < capacity_)
        ++count_;
    else
        head_ = uint16_t((head_ + 1) % capacity_);
}

// Index 0 is the oldest line. The pointer leads into the ring, so a later AddLine may overwrite
// what it shows; an index out of range gives a row of zero cells.
const TCell* TScrollBack::GetLine(int index) const {
    static const TCell zero[kMaxColumns] = {};
    if (index < 0 || index >= count_ || lineCells_ > kMaxColumns)
        return zero;
    return &storage_[size_t((head_ + index) % capacity_) * lineCells_];
}

// ---------------------------------------------------------------------------------------
// TTextBuffer

namespace {
constexpr TCell kBlank{0, ' '};
int16_t ClampColumns(int c) {
    return int16_t(std::clamp(c, 1, kMaxColumns));
}
int16_t ClampRows(int r) {
    return int16_t(std::clamp(r, 1, kMaxRows));
}
// The blink span of a row whose every cell has attr.
uint16_t WholeRowSpan(uint16_t attr) {
    return (attr & kAttrBlink) ? uint16_t(kMaxColumns << 8) : 0;
}
} // namespace

TTextBuffer::TTextBuffer(int columns, int rows, int scrollbackLines)
    : columns_(ClampColumns(columns)), rows_(ClampRows(rows)),
      cells_(kBufferCells, kBlank), spans_{} {
    std::iota(order_.begin(), order_.end(), uint8_t(0));
    if (scrollbackLines > 0)
        scrollback_ = std::make_unique<TScrollBack>(uint16_t(std::min(scrollbackLines, 65535)));
}

// A change of size does not keep the text: all cells are blanked. With the same size and clear
// false the cells stay, but the whole screen still becomes dirty.
void TTextBuffer::Resize(int columns, int rows, bool clear, uint16_t attr) {
    int16_t c = ClampColumns(columns), r = ClampRows(rows);
    fieldRows_.fill({});
    if (clear || c != columns_ || r != rows_) {
        std::fill(cells_.begin(), cells_.end(), TCell{attr, ' '});
        std::fill(spans_.begin(), spans_.end(), WholeRowSpan(attr));
    }
    columns_ = c;
    rows_ = r;
    AddDirty(0, 0, columns_, rows_);
}

void TTextBuffer::AddDirty(int left, int top, int right, int bottom) {
    if (!(left < right && top < bottom))
        return;
    if (dirty_.Empty()) {
        dirty_ = {int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
        return;
    }
    dirty_.left = int16_t(std::min<int>(dirty_.left, left));
    dirty_.top = int16_t(std::min<int>(dirty_.top, top));
    dirty_.right = int16_t(std::max<int>(dirty_.right, right));
    dirty_.bottom = int16_t(std::max<int>(dirty_.bottom, bottom));
}

// A span holds the first blinking column in its low byte and the column after the last in its high
// byte; 0 means none. The cell must already be written, as narrowing rereads the row. A plain cell
// narrows the span only at an edge: with columns 3 and 6 blinking it is 3 to 7, and clearing
// column 6 gives 3 to 4.
void TTextBuffer::UpdateSpan(int col, int row, bool blinking) {
    uint16_t& span = spans_[size_t(row)];
    int first = span & 0xFF, end = span >> 8;
    if (blinking) {
        if (span == 0) {
            first = col;
            end = col + 1;
        } else {
            first = std::min(first, col);
            end = std::max(end, col + 1);
        }
    } else {
        if (span == 0)
            return;
        const TCell* r = Row(row);
        if (col == first)
            while (first < end && !(r[first].attr & kAttrBlink))
                ++first;
        else if (col == end - 1)
            while (end > first && !(r[end - 1].attr & kAttrBlink))
                --end;
        if (first >= end) {
            span = 0;
            return;
        }
    }
    span = uint16_t(first | (end << 8));
}

void TTextBuffer::CellWritten(int col, int row) {
    bool blinking = Row(row)[col].attr & kAttrBlink;
    if (blinking || spans_[size_t(row)] != 0)
        UpdateSpan(col, row, blinking);
    AddDirty(col, row, col + 1, row + 1);
}

void TTextBuffer::RecomputeSpan(int row) {
    const TCell* r = Row(row);
    int first = -1, end = 0;
    for (int c = 0; c < kMaxColumns; ++c)
        if (r[c].attr & kAttrBlink) {
            if (first < 0)
                first = c;
            end = c + 1;
        }
    spans_[size_t(row)] = first < 0 ? 0 : uint16_t(first | (end << 8));
}

void TTextBuffer::PutMarker(int col, int row, uint16_t attr) {
    if (!Inside(col, row))
        return;
    PutCell(col, row, ' ', attr);
    RowPtr(row)[col].ch = kMarkerChar;
}

void TTextBuffer::PutText(int col, int row, std::string_view text, int attr) {
    for (char c : text)
        PutCell(col++, row, uint8_t(c), attr);
}

void TTextBuffer::Fill(int col, int row, uint8_t ch, int attr, int count, bool skipProtected) {
    // A negative column moves to 0 without shortening the run: column -2 with count 5 fills
    // columns 0 to 4.
    col = std::max(col, 0);
    if (!Inside(col, row))
        return;
    int end = std::min<int>(columns_, col + std::max(count, 0));
    TCell* r = RowPtr(row);
    for (int c = col; c < end; ++c) {
        if (skipProtected && (r[c].attr & kAttrProtected))
            continue;
        r[c].ch = ch;
        if (attr >= 0)
            r[c].attr = uint16_t(attr);
    }
    // The span can follow from attr alone only if each cell of the run took it; kept attributes,
    // skipped cells or an empty run need a rescan.
    RunWritten(col, end, row, attr, attr < 0 || skipProtected || col >= end);
}

void TTextBuffer::PutCells(int col, int row, const uint8_t* chars, int count, uint16_t attr) {
    if (!Inside(col, row) || count <= 0)
        return;
    int end = std::min<int>(columns_, col + count);
    TCell* r = RowPtr(row);
    for (int c = col; c < end; ++c)
        r[c] = TCell{attr, *chars++};
    RunWritten(col, end, row, attr, false);
}

void TTextBuffer::RunWritten(int col, int end, int row, int attr, bool rescan) {
    uint16_t& span = spans_[size_t(row)];
    int first = span & 0xFF, last = span >> 8;
    if (rescan) {
        RecomputeSpan(row);
    } else if (attr & kAttrBlink) {
        span = span == 0 ? uint16_t(col | end << 8)
                         : uint16_t(std::min(first, col) | std::max(last, end) << 8);
    } else if (span != 0 && col < last && end > first) {
        // Plain cells over blinking ones: the span may narrow.
        RecomputeSpan(row);
    }
    AddDirty(col, row, end, row + 1);
}

// Stops before the first protected cell or at the end of the row, never going on to the next. If
// the start cell is protected, nothing is written.
void TTextBuffer::EraseToEndOfField(int col, int row, uint8_t ch, int attr) {
    if (!Inside(col, row))
        return;
    TCell* r = RowPtr(row);
    int c = col;
    for (; c < columns_ && !(r[c].attr & kAttrProtected); ++c) {
        r[c].ch = ch;
        if (attr >= 0)
            r[c].attr = uint16_t(attr);
    }
    RecomputeSpan(row);
    AddDirty(col, row, c, row + 1);
}

void TTextBuffer::DeleteCell(int col, int row) {
    if (!Inside(col, row))
        return;
    TCell* r = RowPtr(row);
    std::memmove(r + col, r + col + 1, size_t(columns_ - col - 1) * sizeof(TCell));
    r[columns_ - 1] = TCell{0, 0};
    // Cells only move and the new one does not blink: a row without blinking cells stays so.
    if (spans_[size_t(row)] != 0)
        RecomputeSpan(row);
    AddDirty(col, row, columns_, row + 1);
}

void TTextBuffer::InsertCell(int col, int row) {
    if (!Inside(col, row))
        return;
    TCell* r = RowPtr(row);
    std::memmove(r + col + 1, r + col, size_t(columns_ - col - 1) * sizeof(TCell));
    r[col] = TCell{0, 0};
    if (spans_[size_t(row)] != 0)
        RecomputeSpan(row);
    AddDirty(col, row, columns_, row + 1);
}

// Changes not yet painted move with their rows, and what leaves the screen is cut off: row 0
// alone, moved by -1, leaves an empty rectangle, which is reset.
void TTextBuffer::ScrollDirty(int dy) {
    if (dirty_.Empty())
        return;
    dirty_.top = int16_t(std::clamp(dirty_.top + dy, 0, int(rows_)));
    dirty_.bottom = int16_t(std::clamp(dirty_.bottom + dy, 0, int(rows_)));
    if (dirty_.Empty())
        dirty_ = {};
}

void TTextBuffer::ScrollRegionDown(int first, int end, uint16_t attr) {
    first = std::max(first, 0);
    end = std::min<int>(end, rows_);
    if (first >= end)
        return;
    // The region's bottom row comes round to its top and is blanked there: storage rows 0 1 2 3
    // with a region from 1 to 4 become 0 3 1 2.
    std::rotate(order_.begin() + first, order_.begin() + end - 1, order_.begin() + end);
    std::rotate(spans_.begin() + first, spans_.begin() + end - 1, spans_.begin() + end);
    std::fill(RowPtr(first), RowPtr(first) + kMaxColumns, TCell{attr, ' '});
    spans_[size_t(first)] = WholeRowSpan(attr);
    if (first == 0 && end == rows_) {
        // The old rectangle must shift before the new top row is added, or that row would shift
        // too. A partial region leaves scroll_ alone and is marked dirty whole.
        ScrollDirty(+1);
        ++scroll_.y;
        AddDirty(0, 0, columns_, 1);
    } else {
        AddDirty(0, first, columns_, end);
    }
}

void TTextBuffer::ScrollRegionUp(int first, int end, uint16_t attr) {
    first = std::max(first, 0);
    end = std::min<int>(end, rows_);
    if (first >= end)
        return;
    // The top row's storage is reused as the blank bottom row, so a line meant for the scrollback
    // has to go through SaveLine before this.
    std::rotate(order_.begin() + first, order_.begin() + first + 1, order_.begin() + end);
    std::rotate(spans_.begin() + first, spans_.begin() + first + 1, spans_.begin() + end);
    std::fill(RowPtr(end - 1), RowPtr(end - 1) + kMaxColumns, TCell{attr, ' '});
    spans_[size_t(end - 1)] = WholeRowSpan(attr);
    if (first == 0 && end == rows_) {
        ScrollDirty(-1);
        --scroll_.y;
        AddDirty(0, end - 1, columns_, end);
    } else {
        AddDirty(0, first, columns_, end);
    }
}

void TTextBuffer::ApplyFieldAttributes(int col, int row) {
    if (!Inside(col, row))
        return;
    // Back to the nearest marker at or before the cell, or the top left; a settled row
    // without markers has none to stop at.
    int r = row, c = col;
    for (const TCell* cells = Row(r); !IsMarkerCell(cells[c]) && (r > 0 || c > 0);) {
        if (--c < 0) {
            --r;
            while (r > 0 && fieldRows_[order_[size_t(r)]].settled &&
                   !fieldRows_[order_[size_t(r)]].hasMarker)
                --r;
            cells = Row(r);
            c = columns_ - 1;
        }
    }
    AddDirty(0, r, columns_, rows_);
    // Counts only when no marker stands at or before the cell; otherwise the walk starts on a
    // marker, which sets its own attribute.
    uint16_t current = 15;
    for (; r < rows_; ++r, c = 0) {
        TFieldRow& field = fieldRows_[order_[size_t(r)]];
        // Entered with the same attribute, a settled row would come out the same, so just its
        // outgoing attribute is carried on. This holds only while its cells stay unchanged.
        if (c == 0 && field.settled && field.in == current) {
            // Its cells and blink span are what this pass would make of them.
            current = field.out;
            continue;
        }
        const uint16_t in = current;
        const bool wholeRow = c == 0;
        TCell* cells = RowPtr(r);
        uint16_t written = 0;
        bool marker = false;
        for (; c < columns_; ++c) {
            TCell& cell = cells[c];
            if (IsMarkerCell(cell)) {
                current = uint16_t(cell.attr & ~kAttrProtected);
                marker = true;
            } else if (cell.attr & kAttrProtected) {
                // A protected cell takes only the bits 0x77 of the attribute: 0x1F in force gives
                // 0x17 plus the protected bit.
                cell.attr = uint16_t((current & 0x77) | kAttrProtected);
            } else {
                cell.attr = current;
            }
            written |= cell.attr;
        }
        // A row that had no blinking cell and got none keeps its empty span.
        if (spans_[size_t(r)] != 0 || (written & kAttrBlink))
            RecomputeSpan(r);
        // Only a pass from column 0 has seen all markers of the row and the attribute that enters
        // it.
        if (wholeRow)
            field = {true, marker, in, current};
    }
}

void TTextBuffer::SaveLine(int row) {
    if (scrollback_ && recording_ && row >= 0 && row < rows_)
        scrollback_->AddLine(Row(row));
}

// Negative rows count back through the scrollback: with 100 saved lines, -1 is index 99, the
// newest, and -101 gives an empty text. The returned view shows line_, so the next call changes
// it.
std::string_view TTextBuffer::GetLineText(int row) {
    const TCell* cells = nullptr;
    if (row < 0) {
        int index = SavedLines() + row;
        if (index >= 0)
            cells = scrollback_->GetLine(index);
    } else if (row < rows_) {
        cells = Row(row);
    }
    line_.clear();
    if (!cells)
        return line_;
    for (int c = 0; c < columns_; ++c)
        line_.push_back(IsMarkerCell(cells[c]) ? ' ' : char(cells[c].ch & 0xFF));
    while (!line_.empty() && (line_.back() == ' ' || line_.back() == 0))
        line_.pop_back();
    std::replace(line_.begin(), line_.end(), '\0', ' ');
    return line_;
}

// Resets nothing, so a repeated call gives the same answer until ClearDirty. When nothing is
// dirty, scroll is still set but dirty is left untouched.
bool TTextBuffer::TakeDirty(TCellRect& dirty, TCellOffset& scroll) const {
    scroll = scroll_;
    if (dirty_.Empty())
        return false;
    dirty = dirty_;
    return true;
}

// Both go together, because the rectangle is given in screen rows as they stand after the scroll.
void TTextBuffer::ClearDirty() {
    dirty_ = {};
    scroll_ = {};
}
