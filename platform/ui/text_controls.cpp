/*
 * Draws text in fixed-width cells and gives it a caret, a selection and two scroll bars, once as a
 * read-only view and once as an editor. The shared base class handles painting, scrolling, keys
 * and mouse, and gets lines, caret and selection through virtual calls. The viewer answers these
 * by requesting lines with a message, the editor from its text model. A message goes to the
 * derived window procedure first, then to the base one, then to TWindow. Caret moves and edits end
 * in Changed, which scrolls, repaints and reports the caret. Lines and columns count from 1, but
 * the horizontal offset left_ counts from 0.
 */
#include "platform/ui/text_controls.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/codepage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dc.h"
#include "platform/ui/window_scroll_bar.h"

namespace {

// The down state is the sign bit of the key state. The low bit is the toggle state, so a test for
// nonzero would be wrong.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// A bar's thumb position is 16-bit: a long text is shown on at most 32767 steps.
constexpr int64_t kBarSteps = 32767;

// Where a scroll bar's action takes a view that shows from at, in first..last.
int64_t ScrolledTo(int code, int64_t at, int64_t first, int64_t last, int64_t page,
                   int64_t byThumb) {
    switch (code) {
    case SB_LINEUP:
        return at - 1;
    case SB_LINEDOWN:
        return at + 1;
    case SB_PAGEUP:
        return at - page;
    case SB_PAGEDOWN:
        return at + page;
    case SB_TOP:
        return first;
    case SB_BOTTOM:
        return last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return byThumb;
    default:
        return at;
    }
}

// The column of a 1-based raw column once tabs are expanded.
int ExpandedColumn(const std::string& line, int col, int tab, bool expand) {
    // x is a 0-based screen column. For "a", tab, "b" with tab stops every 8, raw column 3 gives
    // 8: the "a" leads to 1 and the tab on to 8. The stops must match those of Expand, or caret
    // and highlight would drift from the text.
    int x = 0;
    for (int i = 0; i + 1 < col && i < int(line.size()); ++i)
        x = line[size_t(i)] == '\t' && expand ? (x / tab + 1) * tab : x + 1;
    // A column past the end of the line counts one cell for each place beyond it, so a caret can
    // stand in the empty space.
    return x + std::max(0, col - 1 - int(line.size()));
}

} // namespace

TRukTextControl::TRukTextControl(TWindow* parent, int id, uint32_t controlStyle)
    : TWindow(parent), style_(controlStyle) {
    Attr.Id = id;
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_HSCROLL | WS_VSCROLL;
    // A font has to exist from the start, because the measuring methods use font_ without a test.
    // The window isn't created yet, so SetFontSpec doesn't redraw here.
    TFontSpec spec;
    spec.face = "DejaVu Sans Mono";
    spec.height = 16;
    SetFontSpec(spec);
    hBar_ = new TWindowScrollBar(this, false);
    vBar_ = new TWindowScrollBar(this, true);
}

TRukTextControl::~TRukTextControl() = default;

void TRukTextControl::SetFontSpec(const TFontSpec& spec) {
    spec_ = std::make_unique<TFontSpec>(spec);
    font_ = std::make_unique<TFont>(spec);
    if (IsCreated())
        Redraw();
}

// The reference holds only until the next SetFontSpec, which replaces the object.
const TFontSpec& TRukTextControl::FontSpec() const {
    return *spec_;
}

void TRukTextControl::SetControlStyle(uint32_t style) {
    style_ = style;
    if (IsCreated())
        Redraw();
}

void TRukTextControl::GetWindowClass(TWindowClass& wc) {
    TWindow::GetWindowClass(wc);
    wc.cursor = 2;
}

// Measures on a one-pixel bitmap, so it works outside painting. The result is at least 1 because
// callers divide by it.
int TRukTextControl::LineHeight() const {
    TBitmap probe(1, 1);
    TMemoryDC dc(probe);
    dc.SelectFont(*font_);
    return std::max(1, dc.GetTextMetrics().tmHeight);
}

// The width of one "M" stands for every column, which fits a fixed-pitch font.
int TRukTextControl::CharWidth() const {
    TBitmap probe(1, 1);
    TMemoryDC dc(probe);
    dc.SelectFont(*font_);
    return std::max(1, dc.GetTextExtent("M").cx);
}

TRect TRukTextControl::TextRect() const {
    TRect r = GetClientRect();
    const int t = TWindowScrollBar::Thickness();
    r.right = std::max(r.left, r.right - t);
    r.bottom = std::max(r.top, r.bottom - t);
    return r;
}

// Counts whole lines only: 100 pixels at 16 a line give 6. Paint therefore loops to i <=
// VisibleLines() and also draws the cut-off seventh.
int TRukTextControl::VisibleLines() const {
    return std::max(1, TextRect().Height() / LineHeight());
}

// PlaceBars passes over bars that don't exist yet, so it comes after the base class's setup.
void TRukTextControl::SetupWindow() {
    TWindow::SetupWindow();
    PlaceBars();
    UpdateBars();
}

// Both bars always show, as the style asks for both.
void TRukTextControl::PlaceBars() {
    const TRect r = GetClientRect();
    const int t = TWindowScrollBar::Thickness();
    if (hBar_->IsCreated())
        hBar_->MoveWindow(0, r.bottom - t, std::max(r.Width() - t, 1), t);
    if (vBar_->IsCreated())
        vBar_->MoveWindow(r.right - t, 0, t, std::max(r.Height() - t, 1));
}

// The highest first line that still fills the view: 100 lines with 30 visible give 71. A text
// shorter than the view gives 1.
int64_t TRukTextControl::LastTop() {
    return std::max<int64_t>(1, TotalLines() - VisibleLines() + 1);
}

// Measures only the lines in view, as measuring a whole long text would mean fetching every line.
// The extra 1 leaves room for a caret behind the last character: 120 characters in 80 columns give
// 41. The result is never below left_, so the view doesn't jump sideways when shorter lines come
// into it.
int TRukTextControl::LastLeft() {
    const int64_t total = TotalLines();
    int widest = 0;
    for (int i = 0; i <= VisibleLines() && top_ + i <= total; ++i)
        widest = std::max(widest, int(Expand(TextOfLine(top_ + i)).size()) + 1);
    const int cols = std::max(1, TextRect().Width() / CharWidth());
    return std::max(left_, widest - cols);
}

void TRukTextControl::UpdateBars() {
    if (!IsCreated())
        return;
    const int64_t last = LastTop();
    const int64_t steps = std::min(last - 1, kBarSteps);
    vBar_->SetRange(0, int(steps));
    // top_ can exceed last, since keys and wheel limit it to the line count and not to LastTop.
    vBar_->SetPosition(steps > 0 ? int((std::min(top_, last) - 1) * steps / (last - 1)) : 0);
    const int lastLeft = std::min<int>(LastLeft(), int(kBarSteps));
    hBar_->SetRange(0, lastLeft);
    hBar_->SetPosition(left_);
}

void TRukTextControl::Scroll(bool vertical, int code, int thumb) {
    if (code == SB_ENDSCROLL)
        return;
    if (vertical) {
        const int64_t last = LastTop(), steps = std::min(last - 1, kBarSteps);
        // The thumb is read as unsigned 16 bits, and the product is taken in 64 bits before the
        // division.
        const int64_t byThumb = steps > 0 ? 1 + int64_t(uint16_t(thumb)) * (last - 1) / steps : 1;
        // A page is one line less than the view, so one line stays visible for orientation.
        top_ = std::clamp<int64_t>(
            ScrolledTo(code, top_, 1, last, std::max(1, VisibleLines() - 1), byThumb), 1, last);
    } else {
        // Horizontally a thumb step is one column, so no scaling is needed.
        const int64_t last = std::max(LastLeft(), 0);
        const int page = std::max(1, TextRect().Width() / CharWidth() - 1);
        left_ = int(
            std::clamp<int64_t>(ScrolledTo(code, left_, 0, last, page, uint16_t(thumb)), 0, last));
    }
    Redraw();
}

// The bars are computed afresh each time, since text, font and view position all affect them. No
// background erase is asked for, because Paint fills the whole client area.
void TRukTextControl::Redraw() {
    UpdateBars();
    Invalidate(false);
}

std::string TRukTextControl::Expand(const std::string& line) const {
    if (!ExpandTabs() || line.find('\t') == std::string::npos)
        return line;
    std::string out;
    for (char c : line) {
        // Fills up to the next stop: after "ab" with stops every 8, a tab becomes 6 spaces, and at
        // column 8 it becomes 8.
        if (c == '\t')
            out.append(size_t(tabSize_ - int(out.size()) % tabSize_), ' ');
        else
            out.push_back(c);
    }
    return out;
}

// Draws each row plainly, then paints its selected part over it, then the caret. Positions from
// the selection and caret are raw columns and are expanded before they meet the screen.
void TRukTextControl::Paint(TDC& dc, bool, TRect&) {
    dc.SelectFont(*font_);
    const int h = LineHeight(), w = CharWidth();
    const TRect client = GetClientRect();
    dc.FillRect(client, GetSysColor(COLOR_WINDOW));
    TTextPos selStart, selEnd;
    const bool sel = Selection(selStart, selEnd);
    const TTextPos caret = CaretPos();
    const int64_t total = TotalLines();
    for (int i = 0; i <= VisibleLines() && top_ + i <= total; ++i) {
        const int64_t line = top_ + i;
        const std::string raw = TextOfLine(line);
        const std::string text = Expand(raw);
        const int y = i * h;
        if (int(text.size()) > left_)
            dc.TextOutCells(0, y, text.substr(size_t(left_)), w);
        if (sel && line >= selStart.line && line <= selEnd.line) {
            const bool tabs = ExpandTabs();
            // A line the selection runs through is marked one cell past its end, to show that the
            // line break belongs to it. An empty line thus still shows one marked cell.
            int from =
                line == selStart.line ? ExpandedColumn(raw, selStart.col, tabSize_, tabs) : 0;
            int to = line == selEnd.line ? ExpandedColumn(raw, selEnd.col, tabSize_, tabs)
                                         : int(text.size()) + 1;
            from = std::max(from - left_, 0);
            to = std::max(to - left_, 0);
            if (to > from) {
                dc.FillRect({from * w, y, to * w, y + h}, GetSysColor(COLOR_HIGHLIGHT));
                dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
                dc.SetBkMode(TRANSPARENT);
                // The selection can begin behind the end of the line, and substr throws for a
                // start beyond the size, hence the min.
                const std::string part =
                    text.substr(std::min(text.size(), size_t(from + left_)), size_t(to - from));
                dc.TextOutCells(from * w, y, part, w);
                // The next rows use the same drawing object, so the normal colour and mode are put
                // back.
                dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
                dc.SetBkMode(OPAQUE);
            }
        }
        // The caret is simply part of the picture, which is why gaining or losing focus has to
        // repaint.
        if (line == caret.line && HasFocus()) {
            const int x = (ExpandedColumn(raw, caret.col, tabSize_, ExpandTabs()) - left_) * w;
            dc.FillRect({x, y, x + 2, y + h}, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    // The square between the two bars belongs to neither: no text shows through it.
    const TRect text = TextRect();
    dc.FillRect({text.right, text.bottom, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
}

void TRukTextControl::ScrollToCaret() {
    const TTextPos caret = CaretPos();
    const int visible = VisibleLines();
    if (caret.line < top_)
        top_ = caret.line;
    else if (caret.line >= top_ + visible)
        top_ = caret.line - visible + 1;
    top_ = std::max<int64_t>(top_, 1);
    const int cols = std::max(1, TextRect().Width() / CharWidth());
    const int x = ExpandedColumn(TextOfLine(caret.line), caret.col, tabSize_, ExpandTabs());
    if (x < left_)
        left_ = x;
    else if (x >= left_ + cols)
        left_ = x - cols + 1;
}

// Scrolling comes first, as Redraw sets the bars from the new top_ and left_. Before the window
// exists only the notification is sent.
void TRukTextControl::Changed() {
    if (IsCreated()) {
        ScrollToCaret();
        Redraw();
    }
    NotifyCaret();
}

void TRukTextControl::NotifyCaret() {
    const TTextPos caret = CaretPos();
    SendMessage(kRukCaretChanged, WPARAM(caret.col), LPARAM(caret.line));
}

void TRukTextControl::Error(uint16_t code, const char* text) {
    SendMessage(kRukError, code, LPARAM(text));
}

// EditKey gets the key first, and what it takes counts as an edit. Otherwise the new position is
// worked out in a copy and handed to MoveCaretTo, with Shift extending the selection. False means
// the key wasn't used.
bool TRukTextControl::Key(uint16_t vk) {
    const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL), alt = Down(VK_MENU);
    if (EditKey(vk, shift, ctrl, alt)) {
        Changed();
        return true;
    }
    TTextPos p = CaretPos();
    // At least 1 even for an empty text, because std::clamp needs a low bound no higher than the
    // high one.
    const int64_t total = std::max<int64_t>(TotalLines(), 1);
    const int page = VisibleLines();
    switch (vk) {
    case VK_LEFT:
        if (p.col > 1)
            --p.col;
        break;
    case VK_RIGHT:
        ++p.col;
        break;
    case VK_UP:
        --p.line;
        break;
    case VK_DOWN:
        ++p.line;
        break;
    case VK_PRIOR:
        // View and caret move by the same amount, so the caret keeps its row on the screen.
        p.line -= page;
        top_ -= page;
        break;
    case VK_NEXT:
        p.line += page;
        top_ += page;
        break;
    case VK_HOME:
        p.col = 1;
        if (ctrl)
            p.line = 1;
        break;
    case VK_END:
        if (ctrl)
            p.line = total;
        // One past the last character, the place behind the line's text.
        p.col = int(TextOfLine(std::clamp<int64_t>(p.line, 1, total)).size()) + 1;
        break;
    // The editor takes Insert in EditKey, so that key arrives here only from the viewer; Ctrl+C
    // arrives from both.
    case 'C':
    case VK_INSERT:
        if (!ctrl)
            return false;
        SendMessage(WM_COPY);
        return true;
    default:
        return false;
    }
    p.line = std::clamp<int64_t>(p.line, 1, total);
    top_ = std::clamp<int64_t>(top_, 1, total);
    MoveCaretTo(p, shift);
    Changed();
    return true;
}

LRESULT TRukTextControl::WindowProc(TMessage& m) {
    switch (m.msg) {
    case WM_GETDLGCODE:
        // Keeps a surrounding dialog from taking Tab, Enter and the arrows for itself.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (Key(uint16_t(m.wParam)))
            return 0;
        break;
    case WM_CHAR:
        Char(uint8_t(m.wParam));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate(false);
        break;
    case WM_MOUSEWHEEL: {
        // One notch is 120 units and moves three lines: -240 moves 6 lines down. The caret stays
        // where it is, so Changed isn't called; it would pull the view back to the caret.
        const int notches = int16_t(m.wParam) / 120;
        top_ = std::clamp<int64_t>(top_ - 3 * notches, 1, std::max<int64_t>(TotalLines(), 1));
        Redraw();
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(m.msg == WM_VSCROLL, int(m.wParam), int(LOWORD(m.lParam)));
        return 0;
    case WM_SIZE:
        PlaceBars();
        UpdateBars();
        break;
    case WM_LBUTTONDOWN: {
        SetFocus();
        const int x = int16_t(LOWORD(m.lParam)), y = int16_t(HIWORD(m.lParam));
        TTextPos p{top_ + y / LineHeight(), left_ + x / CharWidth() + 1};
        // A click below the last line lands on the last line.
        p.line = std::clamp<int64_t>(p.line, 1, std::max<int64_t>(TotalLines(), 1));
        MoveCaretTo(p, Down(VK_SHIFT));
        Changed();
        return 0;
    }
    case kRukGetLineCount:
        return LRESULT(TotalLines());
    case kRukSetCaretPos:
        MoveCaretTo({int64_t(m.lParam), int(m.wParam)}, false);
        Changed();
        return 0;
    case kRukGetCaretPos: {
        const TTextPos p = CaretPos();
        // The record is optional; the line is returned either way. The column is cut to 16 bits.
        if (auto* r = reinterpret_cast<TRukSelection*>(m.lParam)) {
            r->startLine = p.line;
            r->startCol = uint16_t(p.col);
        }
        return LRESULT(p.line);
    }
    case kRukGetSelection: {
        TTextPos a, b;
        if (!Selection(a, b))
            return 0;
        if (auto* r = reinterpret_cast<TRukSelection*>(m.lParam))
            *r = {a.line, uint16_t(a.col), b.line, uint16_t(b.col)};
        return 1;
    }
    case kRukSetTabSize:
        // The size is a divisor in the tab arithmetic, so 0 becomes 1.
        tabSize_ = std::max(1, int(uint8_t(m.wParam)));
        Redraw();
        return 0;
    case kRukGetTabSize:
        return tabSize_;
    case kRukGetFirstVisible:
        return LRESULT(top_);
    case kRukGetLineText: {
        auto* r = reinterpret_cast<TRukLineCopy*>(m.lParam);
        if (!r || !r->buffer || r->size == 0)
            return 0;
        const std::string text = TextOfLine(r->line);
        // One byte is kept for the closing null: a 25-character line in a buffer of 10 copies 9
        // and returns 9.
        const size_t n = std::min(text.size(), size_t(r->size - 1));
        std::memcpy(r->buffer, text.data(), n);
        r->buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_COPY:
        // Without a selection the clipboard keeps what it held.
        if (TTextPos a, b; Selection(a, b))
            SetClipboardAnsiText(SelectedText());
        return 0;
    default:
        break;
    }
    return TWindow::WindowProc(m);
}

// ---------------------------------------------------------------------------------------

TRukViewerControl::TRukViewerControl(TWindow* parent, int id)
    : TRukTextControl(parent, id, kRukViewerTabs) {}

// The viewer stores no text and asks for a line whenever it needs one, also several times during
// one repaint. The answer is copied at once, so its buffer has to last only until then. Null
// counts as an empty line.
std::string TRukViewerControl::TextOfLine(int64_t line) {
    if (line < 1 || line > lines_)
        return {};
    auto* text = reinterpret_cast<const char*>(SendMessage(kRukLineRequest, 0, LPARAM(line)));
    return text ? std::string(text) : std::string();
}

// The column has no upper limit here, so the caret may stand behind the end of a line. Unless the
// selection is being extended, the anchor follows and the selection becomes empty.
void TRukViewerControl::MoveCaretTo(TTextPos p, bool extend) {
    p.line = std::clamp<int64_t>(p.line, 1, std::max<int64_t>(lines_, 1));
    p.col = std::max(p.col, 1);
    caret_ = p;
    if (!extend)
        anchor_ = p;
}

bool TRukViewerControl::Selection(TTextPos& start, TTextPos& end) {
    if (caret_ == anchor_)
        return false;
    // The caret may lie before the anchor, so the two are put in text order.
    start = std::min(caret_, anchor_);
    end = std::max(caret_, anchor_);
    return true;
}

std::string TRukViewerControl::SelectedText() {
    TTextPos a, b;
    if (!Selection(a, b))
        return {};
    std::string out;
    for (int64_t l = a.line; l <= b.line; ++l) {
        const std::string text = TextOfLine(l);
        // Columns are limited to the line's length, because either end of the selection may stand
        // in the empty space behind it. Lines are joined with a line feed and the last one gets
        // none.
        const size_t from = l == a.line ? std::min(text.size(), size_t(a.col - 1)) : 0;
        const size_t to = l == b.line ? std::min(text.size(), size_t(b.col - 1)) : text.size();
        out += text.substr(from, to > from ? to - from : 0);
        if (l != b.line)
            out += '\n';
    }
    return out;
}

bool TRukViewerControl::Search(const std::string& text, uint8_t flags) {
    const bool backward = flags & kFindBackward;
    // Starts at the edge of the selection that faces the search direction, so a match just found
    // isn't found again.
    TTextPos from = backward ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
    if (flags & kFindEntire)
        from = backward ? TTextPos{lines_, 0x7FFF} : TTextPos{1, 1};
    TLineSearch search;
    search.Begin(text, flags, from);
    while (!search.Done() && search.Line() <= lines_) {
        // The search object names the line it wants next, and this loop only fetches it. A range
        // answer of 0 sets no limit.
        const int64_t l = search.Line();
        // The owner says where its lines end (a file whose length was not known yet).
        if (LRESULT range = SendMessage(kRukLineRange, 0, LPARAM(l)); range > 0 && range < l)
            break;
        if (search.Look(TextOfLine(l))) {
            // The caret goes to the side of the match where the search is heading. When nothing is
            // found, caret and selection stay as they were.
            anchor_ = backward ? search.MatchEnd() : search.MatchStart();
            caret_ = backward ? search.MatchStart() : search.MatchEnd();
            Changed();
            return true;
        }
    }
    return false;
}

LRESULT TRukViewerControl::WindowProc(TMessage& m) {
    switch (m.msg) {
    case kRukSetLineCount:
    case kRukSetKnownLineCount:
        lines_ = std::max<int64_t>(int64_t(m.lParam), 0);
        // A smaller count pulls the caret back to the last line.
        MoveCaretTo(caret_, true);
        if (IsCreated())
            Redraw();
        NotifyCaret(); // the owner's status line shows the count
        return 0;
    case kRukSetSelection:
        if (auto* r = reinterpret_cast<const TRukSelection*>(m.lParam)) {
            anchor_ = {r->startLine, r->startCol};
            // The record's end becomes the caret, so the view scrolls to the end of the selection.
            caret_ = {r->endLine, r->endCol};
            Changed();
        }
        return 0;
    case kRukSearch:
        return Search(reinterpret_cast<const char*>(m.lParam), uint8_t(m.wParam)) ? 1 : 0;
    default:
        return TRukTextControl::WindowProc(m);
    }
}

// ---------------------------------------------------------------------------------------

TRukEditorControl::TRukEditorControl(TWindow* parent, int id)
    : TRukTextControl(parent, id, 0x01E0) {}

bool TRukEditorControl::Selection(TTextPos& start, TTextPos& end) {
    if (!model_.HasSelection())
        return false;
    model_.GetSelection(start, end);
    return true;
}

// An edit can return false simply because there was nothing to do, so the message appears only
// when the model also reports its limit.
void TRukEditorControl::Edited(bool changed) {
    if (!changed && model_.LimitHit())
        Error(1, "The text is too long for the editor.");
}

bool TRukEditorControl::EditKey(uint16_t vk, bool shift, bool ctrl, bool alt) {
    // Copied before each key, because the control style can change at any time.
    model_.SetAutoIndent(ControlStyle() & kRukEditorAutoIndent);
    switch (vk) {
    // Alt+Backspace undoes and Shift+Alt+Backspace redoes.
    case VK_BACK:
        if (alt)
            shift ? model_.Redo() : model_.Undo();
        else
            Edited(model_.Backspace());
        return true;
    case VK_DELETE:
        if (shift)
            SendMessage(WM_CUT);
        else
            Edited(model_.DeleteForward());
        return true;
    case VK_INSERT:
        if (shift)
            SendMessage(WM_PASTE);
        else if (ctrl)
            SendMessage(WM_COPY);
        else
            model_.SetInsertMode(!model_.InsertMode());
        return true;
    case VK_RETURN:
        Edited(model_.NewLine());
        return true;
    case VK_TAB:
        // Typed here because Char drops codes below 0x20, and the tab is one of them.
        Edited(model_.TypeChar('\t'));
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        // Without Ctrl the base class moves the caret by one column.
        if (!ctrl)
            return false;
        vk == VK_LEFT ? model_.MoveLeft(shift, true) : model_.MoveRight(shift, true);
        return true;
    case VK_HOME:
    case VK_END:
        if (!ctrl)
            return false;
        vk == VK_HOME ? model_.MoveTextStart(shift) : model_.MoveTextEnd(shift);
        return true;
    case 'Z':
    case 'Y':
    case 'X':
    case 'V':
        // A plain letter is left alone here and is typed when its WM_CHAR reaches Char.
        if (!ctrl)
            return false;
        SendMessage(vk == 'Z'   ? UINT(WM_UNDO)
                    : vk == 'Y' ? UINT(kRukRedo)
                    : vk == 'X' ? UINT(WM_CUT)
                                : UINT(WM_PASTE));
        return true;
    default:
        return false;
    }
}

void TRukEditorControl::Char(uint8_t c) {
    if (c < 0x20 || Down(VK_CONTROL))
        return;
    Edited(model_.TypeChar(c));
    Changed();
}

LRESULT TRukEditorControl::WindowProc(TMessage& m) {
    switch (m.msg) {
    case kRukSetSelection:
        if (auto* r = reinterpret_cast<const TRukSelection*>(m.lParam)) {
            model_.SetSelection({r->startLine, r->startCol}, {r->endLine, r->endCol});
            Changed();
        }
        return 0;
    case kRukSearch: {
        const uint8_t flags = uint8_t(m.wParam);
        const char* rec = reinterpret_cast<const char*>(m.lParam);
        if (!rec)
            return -1;
        int64_t r;
        // With no mode bits set the record is one search string. Otherwise a second string follows
        // its null: for "cat" and "dog" the replacement starts at rec + 4.
        if ((flags & kFindModeMask) == 0)
            r = model_.Search(rec, flags);
        else
            r = model_.Replace(rec, rec + std::strlen(rec) + 1, flags);
        Changed();
        return LRESULT(r);
    }
    case kRukAppendLine:
        // Loading runs from kRukBeginLoad through one message a line to kRukEndLoad. Only the last
        // calls Changed, so a long text isn't repainted for each line.
        model_.AppendLine(reinterpret_cast<const char*>(m.lParam));
        return 0;
    case kRukBeginLoad:
        model_.BeginLoad();
        return 0;
    case kRukEndLoad:
        model_.EndLoad();
        Changed();
        return 0;
    case kRukCopyLine: {
        auto* r = reinterpret_cast<TRukLineCopy*>(m.lParam);
        if (r && r->buffer && r->size) {
            const std::string text = model_.DisplayLine(r->line);
            const size_t n = std::min(text.size(), size_t(r->size - 1));
            std::memcpy(r->buffer, text.data(), n);
            r->buffer[n] = 0;
        }
        // The answer is the caller's buffer, not a length as with kRukGetLineText, and null
        // without a record.
        return LRESULT(r ? r->buffer : nullptr);
    }
    case kRukIsInsertMode:
        return model_.InsertMode() ? 1 : 0;
    case kRukGetLinePtr:
        // The member keeps the string alive after the return; the pointer holds until the next
        // such request.
        linePtr_ = model_.StoredLine(int64_t(m.lParam));
        return LRESULT(linePtr_.c_str());
    case kRukGetStoredLineCount:
        return LRESULT(model_.StoredLineCount());
    case kRukSetTextLimit:
        model_.SetTextLimit(int64_t(m.lParam));
        return 0;
    case kRukGetWordWrap:
        return model_.WordWrap() ? 1 : 0;
    case kRukSetWordWrap:
        model_.SetWordWrap(m.wParam != 0);
        Changed();
        return 0;
    case kRukGetWrapColumn:
        return model_.WrapColumn();
    case kRukSetWrapColumn:
        model_.SetWrapColumn(int(m.wParam));
        Changed();
        return 0;
    case kRukCopyFromEditor:
        // A handle that isn't an editor's fails the cast and changes nothing. Otherwise the whole
        // model is copied over this one.
        if (auto* other = dynamic_cast<TRukEditorControl*>(FromHandle(HWND(m.lParam)))) {
            model_ = other->model_;
            Changed();
        }
        return 0;
    case kRukRedo:
        model_.Redo();
        Changed();
        return 0;
    case kRukCanRedo:
        return model_.CanRedo() ? 1 : 0;
    case WM_UNDO:
        model_.Undo();
        Changed();
        return 0;
    case EM_CANUNDO:
        return model_.CanUndo() ? 1 : 0;
    case EM_GETMODIFY:
        return model_.Modified() ? 1 : 0;
    case EM_SETMODIFY:
        model_.SetModified(m.wParam != 0);
        Changed();
        return 0;
    case WM_GETTEXTLENGTH:
        return LRESULT(model_.TextLength());
    case WM_CUT:
        if (model_.HasSelection()) {
            // The text has to reach the clipboard before the deletion removes it.
            SetClipboardAnsiText(model_.SelectedText());
            model_.DeleteSelection();
            Changed();
        }
        return 0;
    case WM_PASTE: {
        std::string text;
        if (GetClipboardAnsiText(text)) {
            // CR LF becomes a bare LF, the line end SelectedText of the viewer also uses: "a", CR,
            // LF, "b" is inserted as two lines.
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            Edited(model_.InsertText(text));
            Changed();
        }
        return 0;
    }
    default:
        return TRukTextControl::WindowProc(m);
    }
}
