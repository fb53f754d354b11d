/*
 * Draws the text buffer and its saved lines in units of cells, and turns mouse, wheel and focus
 * events into selection, scrolling and caret state. Cell positions are absolute: position_ is the
 * cell at the top left of the client area, and subtracting it gives the place on screen. State
 * changes only invalidate the window; Paint later redraws from the buffer, the selection, the
 * blink phase and the caret fields. UpdateScreen is the link to the emulation: it reads the
 * buffer's dirty state, requests the repaint and then clears that state.
 */
#include "terminal/text_window.h"

#include <algorithm>
#include <cstring>

#include "app/settings.h"
#include "platform/ui/cell_font.h"
#include "platform/ui/dc.h"
#include "terminal/emulation_settings.h"
#include "terminal/tty_emulation.h"

namespace {

// The terminal's Scrollback command (a toggle), handled by the window around the screen.
constexpr UINT kCmScrollback = 508;
constexpr int kWheelLines = 3;

// Index bits 0, 1 and 2 add red, green and blue, and bit 3 selects the brighter half; 7 is light
// grey and 8 dark grey.
constexpr TColorRef kCellColours[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// The assertion checks only the size; the byte copy also needs both structures to keep the same
// field order.
LOGFONT ToLogFont(const TLogFontRecord& f) {
    static_assert(sizeof(LOGFONT) == sizeof(TLogFontRecord));
    LOGFONT l;
    std::memcpy(&l, &f, sizeof l);
    return l;
}

} // namespace

// Only the low four bits count, so any index stays inside the table: 17 gives colour 1.
TColorRef CellColour(int index) {
    return kCellColours[index & 15];
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TTextWindow, TScrollWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
    EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel),
    EV_MESSAGE(WM_SIZE, EvSize),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus),
END_RESPONSE_TABLE;
// clang-format on

TTextWindow::TTextWindow(TWindow* parent, TTextBuffer* buffer, TEmulationView* host)
    : TScrollWindow(parent, nullptr), buffer_(buffer), host_(host ? host : &NullEmulationView()),
      updateTimer_(0), blinkTimer_(0) {
    TLogFontRecord f{};
    f.Height = 14;
    f.Width = 8;
    f.Weight = 400;
    f.CharSet = 255;
    f.PitchAndFamily = 1;
    // caretOffset_ is still 0 here, which CaretBlock reads as a block, so the caret starts as a
    // full cell.
    SetFont(f, false);
}

TTextWindow::~TTextWindow() = default;

void TTextWindow::GetWindowClass(TWindowClass& wc) {
    TScrollWindow::GetWindowClass(wc);
    wc.hasBackground = false;
}

void TTextWindow::SetupWindow() {
    TScrollWindow::SetupWindow();
    // The constructor's SetFont ran before the window was created and skipped this call, so the
    // cell size is handed over here.
    SetUnits({cellWidth_, cellHeight_});
    SetScrollRange();
}

TSize TTextWindow::PixelSize() const {
    if (!buffer_)
        return {0, 0};
    return {buffer_->Columns() * cellWidth_, buffer_->Rows() * cellHeight_};
}

// The topmost row that can be shown: with 200 saved lines it is -200 in the scrollback view and 0
// otherwise.
int TTextWindow::MinRow() const {
    return scrollbackView_ && buffer_ ? -buffer_->SavedLines() : 0;
}

void TTextWindow::SetScrollRange() {
    if (!buffer_)
        return;
    TPoint min{0, MinRow()};
    // The largest position still fills the view: 25 rows with 20 visible allow a top row of at
    // most 5. A view larger than the screen gives 0.
    TPoint max{std::max(0, buffer_->Columns() - visibleCols_),
               std::max(0, buffer_->Rows() - visibleRows_)};
    SetRange(min, max);
}

void TTextWindow::SetFont(const TLogFontRecord& font, bool) {
    // Read before caretOffset_ is overwritten below, since the shape is known only from that
    // offset. An underline caret takes the bottom two pixels, so a 16-pixel cell gives offset 14.
    const bool block = CaretBlock();
    font_ = std::make_unique<TCellFont>(ToLogFont(font));
    cellWidth_ = font_->CellWidth();
    cellHeight_ = font_->CellHeight();
    fontCharSet_ = font_->CharSet();
    caretHeight_ = block ? cellHeight_ : 2;
    caretOffset_ = block ? 0 : cellHeight_ - 2;
    if (IsCreated()) {
        SetUnits({cellWidth_, cellHeight_});
        Invalidate(true);
    }
}

void TTextWindow::SetCaretShape(bool block) {
    if (block) {
        caretHeight_ = cellHeight_;
        caretOffset_ = 0;
    } else {
        caretHeight_ = 2;
        caretOffset_ = cellHeight_ - 2;
    }
    Invalidate(true);
}

LRESULT TTextWindow::EvSize(WPARAM type, LPARAM size) {
    TScrollWindow::EvSize(type, size);
    TRect r = GetClientRect();
    // Only whole cells count: 645 pixels at 8 per cell make 80 columns. The lower bound of 1
    // prevents a division by zero.
    visibleCols_ = r.Width() / std::max(1, cellWidth_);
    visibleRows_ = r.Height() / std::max(1, cellHeight_);
    SetScrollRange();
    ShowCaretAtCursor();
    return 0;
}

LRESULT TTextWindow::EvSetFocus(WPARAM, LPARAM) {
    hasFocus_ = true;
    ShowCaretAtCursor();
    return 0;
}

LRESULT TTextWindow::EvKillFocus(WPARAM, LPARAM) {
    hasFocus_ = false;
    ShowCaretAtCursor();
    return 0;
}

// Requests a repaint only if the caret appears, disappears or moves while shown, so it can be
// called after every change of focus, cursor or position. Paint relies on caretShown_ as left
// here.
void TTextWindow::ShowCaretAtCursor() {
    bool inView = caretCol_ >= position_.x && caretCol_ < position_.x + visibleCols_ &&
                  caretRow_ >= position_.y && caretRow_ < position_.y + visibleRows_;
    bool shown = hasFocus_ && caretEnabled_ && inView;
    TCellPos at{caretCol_, caretRow_};
    if (shown != caretShown_ || (shown && at != drawnCaret_)) {
        caretShown_ = shown;
        drawnCaret_ = at;
        if (IsCreated())
            Invalidate(false);
    }
}

void TTextWindow::SetCaret(int col, int row) {
    if (col == caretCol_ && row == caretRow_)
        return;
    caretCol_ = col;
    caretRow_ = row;
    ShowCaretAtCursor();
}

void TTextWindow::ResetCaret() {
    SetCaretForm(true, true);
}

void TTextWindow::SetCaretForm(bool visible, bool block) {
    // SetCaretShape invalidates the window each time, so it is called only for a real change of
    // shape.
    if (block != CaretBlock())
        SetCaretShape(block);
    caretEnabled_ = visible;
    ShowCaretAtCursor();
}

void TTextWindow::ScrollTo(TPoint p, bool force) {
    TScrollWindow::ScrollTo(p, force);
    // Whether the caret is in view depends on position_, so this follows the base class's move.
    ShowCaretAtCursor();
}

// Moves the view no further than needed. With top row 0, 20 visible rows and the caret in row 24,
// the new top is 24 - 20 + 1 = 5, which puts the caret in the last visible row.
void TTextWindow::ScrollToCursor() {
    TPoint p = position_;
    if (caretRow_ >= p.y + visibleRows_)
        p.y = caretRow_ - visibleRows_ + 1;
    else if (caretRow_ < p.y)
        p.y = caretRow_;
    if (caretCol_ >= p.x + visibleCols_)
        p.x = caretCol_ - visibleCols_ + 1;
    else if (caretCol_ < p.x)
        p.x = caretCol_;
    TScrollWindow::ScrollTo(p, false);
}

// Returns 1 only when the view is now on. A request to turn it on without saved lines returns 0
// and leaves the current view as it was.
int TTextWindow::SetScrollbackView(bool on) {
    if (!buffer_)
        return 0;
    if (on && buffer_->SavedLines() == 0)
        return 0;
    scrollbackView_ = on;
    SetScrollRange();
    Invalidate(true);
    return on ? 1 : 0;
}

void TTextWindow::Pause(uint32_t ms) {
    // The window may be gone when the host's wait returns: nothing of it is touched after.
    TEmulationView* host = host_;
    host->Pause(ms);
}

void TTextWindow::UpdateScreen(bool force) {
    if (!buffer_)
        return;
    // The engine resized its screen (132-column mode): new scroll ranges and placement.
    if (buffer_->Columns() != shownCols_ || buffer_->Rows() != shownRows_) {
        // The first call only records the size; the host hears of later changes.
        const bool first = shownCols_ == 0;
        shownCols_ = buffer_->Columns();
        shownRows_ = buffer_->Rows();
        if (!first && IsCreated()) {
            SetScrollRange();
            host_->ScreenResized();
        }
    }
    TCellRect dirty;
    TCellOffset scroll;
    // Reading does not reset the buffer's state, so if the timer check below returns early, the
    // changes are still there for the next call.
    bool hasDirty = buffer_->TakeDirty(dirty, scroll);
    // The phase waits while a scroll is pending. It flips even when nothing blinks, but a repaint
    // is requested only if some row has a blink span.
    if (scroll.x == 0 && scroll.y == 0 && blinkTimer_.Expired()) {
        blinkTimer_.Start(5);
        blinkPhase_ = !blinkPhase_;
        bool blinking = false;
        for (int r = 0; r < buffer_->Rows() && !blinking; ++r)
            blinking = buffer_->BlinkSpan(r) != 0;
        if (blinking)
            Invalidate(false);
    }
    if (!force && !updateTimer_.Expired())
        return;
    updateTimer_.Start(0);
    // The rectangle and offset only decide whether to repaint: the whole window is invalidated,
    // and no pixels are moved for the scroll.
    if (hasDirty || scroll.x || scroll.y) {
        Invalidate(false);
        buffer_->ClearDirty();
    }
    ShowCaretAtCursor();
}

// Both ends are included, in reading order. From column 5 of row 2 to column 3 of row 4, row 2 is
// selected from column 5 on, row 3 entirely and row 4 through column 3. This needs selStart_ not
// to lie after selEnd_, which AutoScroll ensures.
bool TTextWindow::Selected(int col, int row) const {
    if (!selecting_)
        return false;
    if (row < selStart_.row || row > selEnd_.row)
        return false;
    if (row == selStart_.row && col < selStart_.col)
        return false;
    if (row == selEnd_.row && col > selEnd_.col)
        return false;
    return true;
}

void TTextWindow::PaintRow(TDC& dc, int row, int firstCol, int endCol) {
    const TCell* cells = nullptr;
    if (row >= 0) {
        if (row >= buffer_->Rows())
            return;
        cells = buffer_->Row(row);
    } else {
        TScrollBack* sb = buffer_->ScrollBack();
        if (!sb || -row > sb->Count())
            return;
        // Saved lines count back from the newest: with 100 of them, row -1 is index 99 and row
        // -100 is index 0.
        cells = sb->GetLine(sb->Count() + row);
    }
    int y = (row - position_.y) * cellHeight_;
    uint8_t text[kMaxColumns];
    for (int c = firstCol; c < endCol;) {
        auto effective = [&](int col) {
            // Flips the three base colour bits of text and background and leaves both bright bits
            // alone: 0x07, light grey on black, becomes 0x70, black on light grey.
            uint16_t a = cells[col].attr;
            return uint16_t(Selected(col, row) ? a ^ 0x77 : a);
        };
        uint16_t attr = effective(c);
        int start = c, n = 0;
        // Neighbouring cells with the same effective attribute are drawn in one call, so a
        // selection edge also ends a run.
        for (; c < endCol && effective(c) == attr; ++c) {
            uint8_t ch = uint8_t(cells[c].ch);
            // Markers are tested on the whole cell, because their low byte alone equals an
            // ordinary 0xFF character. In the hidden blink phase the character becomes a space and
            // the underline is dropped, while the background stays.
            if (ch == 0 || IsMarkerCell(cells[c]) || ((attr & kAttrBlink) && blinkPhase_))
                ch = ' ';
            text[n++] = ch;
        }
        bool underline = (attr & kAttrUnderline) && !((attr & kAttrBlink) && blinkPhase_);
        font_->DrawCells(dc, (start - position_.x) * cellWidth_, y, text, n,
                         CellColour(attr & 0x0F), CellColour((attr >> 4) & 0x0F), underline);
    }
}

void TTextWindow::Paint(TDC& dc, bool erase, TRect& rect) {
    TScrollWindow::Paint(dc, erase, rect);
    TRect client = GetClientRect();
    TColorRef background = CellColour(TextColourOf(EmulationSettings().Background));
    if (!buffer_) {
        dc.FillRect(client, background);
        return;
    }
    int firstRow = position_.y + rect.top / cellHeight_;
    // Rounds up so that a partly touched row is drawn too: at 16 pixels per row, a bottom of 33
    // gives three rows.
    int endRow = position_.y + (rect.bottom + cellHeight_ - 1) / cellHeight_;
    int firstCol = std::max(0, position_.x + rect.left / cellWidth_);
    int endCol =
        std::min(buffer_->Columns(), position_.x + (rect.right + cellWidth_ - 1) / cellWidth_);
    for (int r = firstRow; r < endRow; ++r)
        PaintRow(dc, r, firstCol, endCol);
    // The strip right of the last column and below the last row.
    int usedWidth = (buffer_->Columns() - position_.x) * cellWidth_;
    if (usedWidth < client.right)
        dc.FillRect({usedWidth, 0, client.right, client.bottom}, background);
    int usedHeight = (buffer_->Rows() - position_.y) * cellHeight_;
    if (usedHeight < client.bottom)
        dc.FillRect({0, usedHeight, client.right, client.bottom}, background);
    // The caret inverts what is already there, so it must follow the cells; drawn earlier, it
    // would be painted over.
    if (caretShown_) {
        int x = (caretCol_ - position_.x) * cellWidth_;
        int y = (caretRow_ - position_.y) * cellHeight_ + caretOffset_;
        InvertRect(dc, {x, y, x + cellWidth_, y + caretHeight_});
    }
}

TCellPos TTextWindow::CellAt(TPoint p) const {
    // Plain division rounds toward zero and would put pixel -1 in cell 0. Rounding down gives -1
    // for -1 and -8, and -2 for -9 at width 8, so a drag past the edge leaves the first cell.
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return {position_.x + floorDiv(p.x, cellWidth_), position_.y + floorDiv(p.y, cellHeight_)};
}

LRESULT TTextWindow::EvLButtonDown(WPARAM keys, LPARAM point) {
    if (selecting_) {
        selecting_ = false;
        Invalidate(false);
    }
    // A press only sets the anchor. Selecting starts in AutoScroll, once the mouse reaches another
    // cell.
    anchor_ = lastMouse_ = CellAt(PointOf(point));
    return TScrollWindow::EvLButtonDown(keys, point);
}

LRESULT TTextWindow::EvRButtonDown(WPARAM keys, LPARAM point) {
    if (Parent())
        Parent()->SendMessage(WM_RBUTTONDOWN, keys, point);
    return 0;
}

LRESULT TTextWindow::EvMouseWheel(WPARAM turn, LPARAM) {
    if (!buffer_)
        return 0;
    wheelTurn_ += int16_t(turn);
    // Small turns add up until they make a notch: with 120 units a notch, a turn of 150 scrolls
    // one and keeps 30 for the next event.
    const int notches = wheelTurn_ / WHEEL_DELTA;
    wheelTurn_ -= notches * WHEEL_DELTA;
    if (notches == 0)
        return 0;
    // SendMessage returns after the parent has handled the command, so the scroll below works with
    // the range as it is by then. Leaving the scrollback view uses up the turn and does not
    // scroll.
    if (notches > 0 && !scrollbackView_ && buffer_->SavedLines() > 0 && Parent())
        Parent()->SendMessage(WM_COMMAND, kCmScrollback, MakeCommandLParam(nullptr, 0));
    else if (notches < 0 && scrollbackView_ && position_.y >= rangeMax_.y && Parent()) {
        Parent()->SendMessage(WM_COMMAND, kCmScrollback, MakeCommandLParam(nullptr, 0));
        return 0;
    }
    ScrollTo({position_.x, position_.y - notches * kWheelLines}, false);
    return 0;
}

void TTextWindow::AutoScroll(TPoint point) {
    TScrollWindow::AutoScroll(point);
    if (!buffer_)
        return;
    // Taken after the base class has scrolled, so the pixel is mapped with the new position.
    TCellPos cell = CellAt(point);
    cell.col = std::clamp(cell.col, 0, buffer_->Columns() - 1);
    cell.row = std::clamp(cell.row, MinRow(), buffer_->Rows() - 1);
    if (cell == lastMouse_)
        return;
    // The anchor itself stays put; only the copies are swapped, so dragging back across it turns
    // the selection around.
    TCellPos a = anchor_, b = cell;
    if (b.row < a.row || (b.row == a.row && b.col < a.col))
        std::swap(a, b);
    selStart_ = a;
    selEnd_ = b;
    selecting_ = true;
    lastMouse_ = cell;
    Invalidate(false);
}

void TTextWindow::ClearSelection() {
    if (!selecting_)
        return;
    selecting_ = false;
    if (IsCreated())
        Invalidate(false);
}

// Each selected row adds its text and a separator, even when the selection starts beyond the row's
// trimmed text and the line is empty.
std::string TTextWindow::GetSelectedText(std::string_view separator) {
    if (!selecting_ || !buffer_)
        return {};
    std::string text;
    for (int r = selStart_.row; r <= selEnd_.row; ++r) {
        std::string line(buffer_->GetLineText(r));
        // The end is cut before the start, since removing the start shifts the columns. Columns 6
        // to 8 of "hello world" become "hello wor", then "wor".
        if (r == selEnd_.row && selEnd_.col + 1 < int(line.size()))
            line.resize(size_t(selEnd_.col + 1));
        if (r == selStart_.row)
            line = selStart_.col < int(line.size()) ? line.substr(size_t(selStart_.col)) : "";
        text += line;
        text += separator;
    }
    return text;
}

std::string TTextWindow::GetScreenText(std::string_view separator) {
    std::string text;
    if (!buffer_)
        return text;
    for (int r = 0; r < buffer_->Rows(); ++r) {
        text += buffer_->GetLineText(r);
        text += separator;
    }
    return text;
}

std::string TTextWindow::GetScrollbackText(std::string_view separator) {
    std::string text;
    if (!buffer_)
        return text;
    // Runs from the oldest saved line to the newest, whether or not the scrollback view is on;
    // without saved lines only the screen text is returned.
    for (int r = -buffer_->SavedLines(); r < 0; ++r) {
        text += buffer_->GetLineText(r);
        text += separator;
    }
    return text + GetScreenText(separator);
}
