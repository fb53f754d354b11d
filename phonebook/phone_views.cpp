/*
 * Shows phonebook entries in owner-drawn list boxes, as rows of columns or as a grid of icons. The
 * list passes each item to its view's DrawEntry, which takes the item index as the display
 * position and fetches the entry from the book at that moment, so the list itself holds no entry
 * data. In the column views the number and name columns stay put while the others scroll by whole
 * columns. The header holds the one copy of the scroll position; SetFirstScrolled updates header,
 * bar and rows together. Header, rows and scroll range take their widths from ColumnPixels, which
 * is what keeps titles above their columns.
 */
#include "phonebook/phone_views.h"

#include <algorithm>
#include <cstring>

#include "app/res_strings.h"
#include "phonebook/phone_window.h"
#include "platform/ui/dc.h"

namespace {

constexpr int kListId = 100;
constexpr int kFaxPendingBitmap = 159; // the entry has a fax-send record
constexpr int kFaxSentBitmap = 158;
constexpr int kIconSpacing = 77;         // the desktop's icon spacing
constexpr int kIconSpacingVertical = 74; // and its vertical spacing
constexpr int kSystemIcon = 32;

// Pixel width of a column: its characters plus 2 pixels. Column 0 gets 10 more because its text is
// indented by 11 pixels, and column 1 makes room for the icon. At 8 pixels a character, 20
// characters in column 1 with a 34-pixel icon area take 160 + 2 + 34 = 196.
int ColumnPixels(int column, int charWidth, int iconWidth) {
    int w = ColumnWidth(column) * charWidth + 2;
    if (column == 0)
        w += 10;
    if (column == 1)
        w += iconWidth;
    return w;
}

TColorRef Sys(int index) {
    return GetSysColor(index);
}

} // namespace

int ColumnX(int last, int firstScrolled, int charWidth, int iconWidth) {
    int x = 0;
    for (int c = 0; c <= last && c < kListColumns; ++c) {
        // Columns scrolled away take no width: with firstScrolled 2, columns 2 and 3 are left out
        // and column 4 follows column 1 directly.
        if (c >= 2 && c < firstScrolled + 2)
            continue;
        x += ColumnPixels(c, charWidth, iconWidth);
    }
    return x;
}

// Starts from the two fixed columns and adds the others from the last one backwards while they
// still fit. The lowest column that fits becomes the first one shown at full scroll; since
// scrolling counts from column 2, a lowest column of 9 gives a maximum of 7.
int ColumnScrollRange(int width, int charWidth, int iconWidth) {
    int sum = ColumnPixels(0, charWidth, iconWidth) + ColumnPixels(1, charWidth, iconWidth);
    int lowest = kListColumns;
    for (int c = kListColumns - 1; c >= 2; --c) {
        const int next = sum + ColumnPixels(c, charWidth, iconWidth);
        if (next > width)
            break;
        sum = next;
        lowest = c;
    }
    return std::max(0, lowest - 2);
}

TViewTextSize ViewTextSize() {
    // Measured on the first call only, on a 1 by 1 memory bitmap, so that no window has to exist
    // yet. Later calls return the same numbers.
    static const TViewTextSize size = [] {
        TBitmap b(1, 1);
        TMemoryDC dc(b);
        const TTextMetrics tm = dc.GetTextMetrics();
        int cw = tm.tmAveCharWidth;
        // A font of variable pitch gets room for its wider letters.
        if (tm.tmMaxCharWidth != tm.tmAveCharWidth)
            cw = cw * 3 / 2;
        return TViewTextSize{std::max(1, cw), tm.tmHeight + tm.tmExternalLeading};
    }();
    return size;
}

void DrawEntryIcon(TDC& dc, const TIconHandle& icon, int x, int y, TColorRef background) {
    if (!icon || icon->IsNull())
        return;
    int br = 0, bg = 0, bb = 0;
    ColorToRgb(background, br, bg, bb);
    // Packed as red, green, blue from the high byte down, the layout the icon's pixels have below
    // their alpha byte.
    const uint32_t behind = uint32_t(br) << 16 | uint32_t(bg) << 8 | uint32_t(bb);
    std::vector<uint32_t> pixels(icon->argb.size());
    // No blending: a pixel with alpha 0x80 or more is drawn solid and a fainter one takes the
    // background colour. This is why the caller has to pass the colour it has just filled the row
    // with.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (icon->argb[i] >> 24) >= 0x80 ? (icon->argb[i] & 0xFFFFFF) : behind;
    // The target is 32 by 32 whatever the icon's own size, so other sizes are scaled.
    const TRect dest(x, y, x + kSystemIcon, y + kSystemIcon);
    dc.DrawPixels(dest, pixels.data(), icon->width, icon->height,
                  TRect(0, 0, icon->width, icon->height));
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneItemList, TListBox)
    EV_WM_KEYDOWN,
END_RESPONSE_TABLE;
// clang-format on

TPhoneItemList::TPhoneItemList(TPhoneView* view, uint32_t style)
    : TListBox(view, kListId,
               style | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT |
                   LBS_WANTKEYBOARDINPUT | WS_TABSTOP,
               TRect(0, 0, 10, 10)),
      view_(view) {}

void TPhoneItemList::DrawItem(DRAWITEMSTRUCT& item) {
    view_->DrawEntry(item);
}

// Left and right go to the view and stop there; passing them on as well would let the list box
// move its caret. Other keys keep the list box's own handling.
void TPhoneItemList::EvKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key == VK_LEFT || key == VK_RIGHT) {
        view_->ScrollColumns(key == VK_LEFT ? -1 : 1);
        return;
    }
    TMessage m{WM_KEYDOWN, WPARAM(key), MAKELPARAM(uint16_t(repeat), uint16_t(flags))};
    DefWindowProc(m);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneView, TWindow)
    EV_WM_SIZE,
    EV_CHILD_NOTIFY(kListId, LBN_DBLCLK, ItemDoubleClicked),
END_RESPONSE_TABLE;
// clang-format on

TPhoneView::TPhoneView(TPhoneWindow* window, TPhoneBook& book)
    : TWindow(window), book_(book), window_(window) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

std::vector<int> TPhoneView::Selection() {
    return list_->GetSelIndexes();
}

void TPhoneView::Select(int position, bool on) {
    list_->SendMessage(LB_SETSEL, on ? 1 : 0, LPARAM(position));
}

void TPhoneView::SelectOnly(const std::vector<int>& positions) {
    // The message takes the count and an array of int positions, so the vector's storage can be
    // passed as it is.
    list_->SendMessage(LB_SETSELITEMS, WPARAM(positions.size()), LPARAM(positions.data()));
}

void TPhoneView::SelectAll(bool on) {
    // For LB_SETSEL an index of -1 means every item.
    list_->SendMessage(LB_SETSEL, on ? 1 : 0, LPARAM(-1));
}

int TPhoneView::Caret() {
    return int(list_->SendMessage(LB_GETCARETINDEX));
}

void TPhoneView::SetCaret(int position) {
    list_->SendMessage(LB_SETCARETINDEX, WPARAM(position));
}

void TPhoneView::EvSize(UINT sizeType, TSize size) {
    TWindow::EvSize(sizeType, size);
    // A minimised window reports a size of 0; skipping it leaves the children as they were last
    // laid out.
    if (size.cx > 0 && size.cy > 0)
        Layout(size);
}

void TPhoneView::ItemDoubleClicked() {
    // Dials everything selected, not just the item clicked. CmDial closes the frame around this
    // view when the request is taken, so nothing should follow the call.
    window_->CmDial();
}

// ---------------------------------------------------------------------------------------

TPhoneListHeader::TPhoneListHeader(TWindow* parent, int iconWidth)
    : TWindow(parent), iconWidth_(iconWidth) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TPhoneListHeader::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    const int cw = ViewTextSize().charWidth;
    dc.FillRect(client, Sys(COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Sys(COLOR_BTNTEXT));
    // Draws one title cell and returns its right edge, which is where the next cell starts.
    auto cell = [&](int column, int left) {
        const int right = left + ColumnPixels(column, cw, iconWidth_);
        const TRect r(left, 0, right, client.bottom);
        dc.FillRect(r, Sys(COLOR_BTNFACE));
        dc.Draw3dEdge(r, true);
        // The title's string id is the column number itself.
        const char* title = LoadResString(uint16_t(column));
        // The indent of 11 matches the one DrawEntry gives the entry number below it.
        const int indent = column == 0 ? 11 : 2;
        const int y = (client.Height() - ViewTextSize().lineHeight) / 2;
        dc.TextOut(left + indent, y, title);
        return right;
    };
    int x = cell(0, 0);
    x = cell(1, x);
    // With first_ at 3, columns 0 and 1 are followed by 5, 6 and so on, up to the first one that
    // would start beyond the right edge.
    for (int c = first_ + 2; c < kListColumns && x < client.right; ++c)
        x = cell(c, x);
}

void TPhoneListHeader::SetScroll(int firstScrolled) {
    first_ = firstScrolled;
    Invalidate();
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPhoneListView, TPhoneView)
    EV_MESSAGE(WM_HSCROLL, EvHScroll),
END_RESPONSE_TABLE;
// clang-format on

TPhoneListView::TPhoneListView(TPhoneWindow* window, TPhoneBook& book, bool icons)
    : TPhoneView(window, book), icons_(icons), iconWidth_(icons ? kSystemIcon + 2 : 0),
      iconCellHeight_(icons ? kSystemIcon + 2 : 0) {
    // FirstScrolled reads the position from the header, so the header has to exist before anything
    // scrolls or draws.
    header_ = new TPhoneListHeader(this, iconWidth_);
    list_ = new TPhoneItemList(this, 0);
    bar_ = new TWindowScrollBar(this, false);
    pendingMark_ = TBitmap::FromResource(kFaxPendingBitmap);
    sentMark_ = TBitmap::FromResource(kFaxSentBitmap);
}

void TPhoneListView::SetupWindow() {
    TPhoneView::SetupWindow();
    const TViewTextSize ts = ViewTextSize();
    // In a list of fixed item height, index 0 sets the height of all rows. Text 16 pixels high
    // gives rows of 18, or 34 when there are icons.
    list_->SendMessage(LB_SETITEMHEIGHT, 0, std::max(ts.lineHeight + 2, iconCellHeight_));
    // Before the window has a width a provisional 400 by 300 is laid out; EvSize does it again
    // once the real size is known.
    Layout(GetClientRect().Width() > 0 ? TSize(GetClientRect().Width(), GetClientRect().Height())
                                       : TSize(400, 300));
}

void TPhoneListView::Layout(TSize size) {
    const int headerHeight = ViewTextSize().lineHeight + 2;
    const int barHeight = TWindowScrollBar::Thickness();
    header_->MoveWindow(0, 0, size.cx, headerHeight);
    bar_->MoveWindow(0, size.cy - barHeight, size.cx, barHeight);
    list_->MoveWindow(0, headerHeight, size.cx, std::max(0, size.cy - headerHeight - barHeight));
    if (size.cx > 0) {
        scrollMax_ = ColumnScrollRange(size.cx, ViewTextSize().charWidth, iconWidth_);
        bar_->SetRange(0, scrollMax_);
        // A wider window fits more columns and lowers the maximum. If it drops from 7 to 4 while
        // the position is 6, the position is pulled back to 4.
        if (FirstScrolled() > scrollMax_)
            SetFirstScrolled(scrollMax_);
    }
}

// Does not check the range; the callers clamp to 0..scrollMax_ first.
void TPhoneListView::SetFirstScrolled(int first) {
    header_->SetScroll(first);
    bar_->SetPosition(first);
    list_->Invalidate();
}

void TPhoneListView::ScrollColumns(int delta) {
    const int next = std::clamp(FirstScrolled() + delta, 0, scrollMax_);
    if (next != FirstScrolled())
        SetFirstScrolled(next);
}

LRESULT TPhoneListView::EvHScroll(WPARAM code, LPARAM pos) {
    int next = FirstScrolled();
    switch (code) {
    case SB_LINEUP:
    // A page step moves one column, the same as a line step.
    case SB_PAGEUP:
        --next;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        ++next;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The bar's range is 0..scrollMax_, so the thumb position is already a scroll position and
        // needs no conversion.
        next = int16_t(LOWORD(pos));
        break;
    default:
        break;
    }
    next = std::clamp(next, 0, scrollMax_);
    if (next != FirstScrolled())
        SetFirstScrolled(next);
    return 0;
}

void TPhoneListView::DrawEntry(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    const TRect r = item.rcItem;
    const int p = int(item.itemID);
    const int cw = ViewTextSize().charWidth;
    const int first = FirstScrolled();
    const bool selected = item.itemState & ODS_SELECTED;
    const int numberRight = r.left + ColumnPixels(0, cw, iconWidth_);
    const TColorRef back = selected ? Sys(COLOR_HIGHLIGHT) : Sys(COLOR_WINDOW);
    dc.FillRect(TRect(numberRight, r.top, r.right, r.bottom), back);
    const TRect number(r.left, r.top, numberRight, r.bottom);
    dc.FillRect(number, Sys(COLOR_BTNFACE));
    dc.Draw3dEdge(number, true);
    dc.SetBkMode(TRANSPARENT);
    const int textY = r.top + (r.Height() - ViewTextSize().lineHeight) / 2;
    dc.SetTextColor(Sys(COLOR_BTNTEXT));
    dc.TextOut(r.left + 11, textY, std::to_string(p + 1));

    // The background and the number are drawn by now, so a position without an entry still shows a
    // clean numbered row.
    TPhoneEntry* entry = book_.EntryAt(p);
    if (!entry)
        return;
    if (entry->FAXONLY) {
        const TBitmap& mark = entry->FAXRECORD ? pendingMark_ : sentMark_;
        dc.DrawBitmap(r.left + 1, r.top + (r.Height() - 10) / 2, mark);
    }
    if (icons_)
        DrawEntryIcon(dc, book_.EntryIcon(*entry), numberRight + 1, r.top + 1, back);

    // Set again, because the number was drawn in the button text colour.
    dc.SetTextColor(selected ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT));
    char text[kFieldTextSize];
    ColumnText(*entry, text, 1);
    dc.TextOut(numberRight + iconWidth_ + 1, textY, text);
    int x = numberRight + ColumnPixels(1, cw, iconWidth_);
    for (int c = first + 2; c < kListColumns && x < r.right; ++c) {
        dc.SelectPen(Sys(COLOR_BTNSHADOW));
        dc.MoveTo(x, r.top);
        dc.LineTo(x, r.bottom);
        // Emptied first, so the previous column's text cannot appear again if ColumnText writes
        // nothing.
        text[0] = 0;
        ColumnText(*entry, text, c);
        dc.TextOut(x + 1, textY, text);
        x += ColumnPixels(c, cw, iconWidth_);
    }
    // Drawn last, or the columns would paint over it.
    if (item.itemState & ODS_FOCUS)
        dc.DrawFocusRect(r);
}

// ---------------------------------------------------------------------------------------

TPhoneIconView::TPhoneIconView(TPhoneWindow* window, TPhoneBook& book) : TPhoneView(window, book) {
    list_ = new TPhoneItemList(this, LBS_MULTICOLUMN);
}

void TPhoneIconView::SetupWindow() {
    TPhoneView::SetupWindow();
    list_->SendMessage(LB_SETCOLUMNWIDTH, kIconSpacing);
    list_->SendMessage(LB_SETITEMHEIGHT, 0, kIconSpacingVertical);
    const TRect c = GetClientRect();
    Layout(TSize(c.Width(), c.Height()));
}

void TPhoneIconView::Layout(TSize size) {
    list_->MoveWindow(0, 0, size.cx, size.cy);
}

void TPhoneIconView::DrawEntry(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    const TRect r = item.rcItem;
    const bool selected = item.itemState & ODS_SELECTED;
    const TColorRef back = selected ? Sys(COLOR_HIGHLIGHT) : Sys(COLOR_WINDOW);
    dc.FillRect(r, back);
    TPhoneEntry* entry = book_.EntryAt(int(item.itemID));
    if (!entry)
        return;
    // In a cell 77 pixels wide the icon starts (77 - 32) / 2 = 22 pixels from the left.
    DrawEntryIcon(dc, book_.EntryIcon(*entry), r.left + (r.Width() - kSystemIcon) / 2, r.top + 2,
                  back);
    char name[kFieldTextSize];
    ColumnText(*entry, name, 1);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(selected ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT));
    const TSize ext = dc.GetTextExtent(name);
    // Centred under the icon; a name wider than the cell starts at its left edge, so that its
    // beginning stays readable.
    dc.TextOut(r.left + std::max(0, (r.Width() - ext.cx) / 2), r.top + kSystemIcon + 4, name);
    if (item.itemState & ODS_FOCUS)
        dc.DrawFocusRect(r);
}
