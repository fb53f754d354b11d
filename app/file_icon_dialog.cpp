/*
 * Shows the icons of a file as a row of buttons and hands the picked position back through the
 * caller's index pointer. LoadIcons fills the list. Mouse and keys move the selection inside it,
 * and the list tells its parent by WM_COMMAND. FileNameOk works in two steps: with no icons loaded
 * it loads them and returns false, and with icons loaded it stores the selection and returns true.
 * The list's loaded flag tells the two steps apart, and a change of file selection resets it.
 */
#include "app/file_icon_dialog.h"

#include <algorithm>

#include "platform/ui/icon_bitmap.h"

namespace {
constexpr int kCountStatic = 101;
constexpr int kIconList = 100;
// Where the icon row lies in template 135, in dialog units.
constexpr int kListX = 8, kListY = 142, kListWidth = 244;
} // namespace

DEFINE_RESPONSE_TABLE1(TIconListBox, TWindow)
EV_WM_LBUTTONDOWN, EV_MESSAGE(WM_LBUTTONDBLCLK, EvDblClk), EV_WM_KEYDOWN,
    EV_MESSAGE(WM_SETFOCUS, EvFocus), EV_MESSAGE(WM_KILLFOCUS, EvFocus), END_RESPONSE_TABLE;

TIconListBox::TIconListBox(TWindow* parent, int id, int x, int y, int width) : TWindow(parent) {
    Attr.Id = id;
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = width;
    Attr.H = kSystemIconSize + ScrollHeight() + 6;
}

bool TIconListBox::AddIcon(const TIconImage& icon) {
    if (icon.IsNull())
        return false;
    TBitmap b = BitmapFromArgb(icon.width, icon.height, icon.argb.data());
    if (b.IsNull())
        return false;
    icons_.push_back(b);
    Invalidate();
    return true;
}

void TIconListBox::Clear() {
    icons_.clear();
    sel_ = -1;
    first_ = 0;
    loaded_ = false;
    Invalidate();
}

int TIconListBox::VisibleColumns() const {
    // Only whole columns count. The lower limit of 1 keeps the page step and the scroll limits
    // usable in a window narrower than one column.
    return std::max(1, GetClientRect().Width() / ColumnWidth());
}

void TIconListBox::ScrollTo(int first) {
    // The last page stays full: with 10 icons and 4 visible columns first_ runs from 0 to 6. When
    // all icons fit, the inner max keeps the upper bound at 0, as std::clamp needs bounds in
    // order.
    first_ = std::clamp(first, 0, std::max(0, Count() - VisibleColumns()));
    Invalidate();
}

void TIconListBox::SetSelIndex(int index) {
    sel_ = index >= 0 && index < Count() ? index : -1;
    // Scrolls just far enough to bring the selection into view. With 4 columns and first_ at 0,
    // index 6 gives 3, so the icon becomes the last column; with first_ at 5, index 1 gives 1, the
    // first column.
    if (sel_ >= 0 && (sel_ < first_ || sel_ >= first_ + VisibleColumns()))
        ScrollTo(sel_ - VisibleColumns() + 1 > first_ ? sel_ - VisibleColumns() + 1 : sel_);
    Invalidate();
}

void TIconListBox::Notify(uint16_t code) {
    // Sent, not posted, so the parent reads the selection during this call; callers therefore set
    // sel_ first.
    if (TWindow* p = Parent())
        p->SendMessage(WM_COMMAND, WPARAM(Attr.Id), MakeCommandLParam(GetHandle(), code));
}

void TIconListBox::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    dc.FillRect(client, GetSysColor(COLOR_WINDOW));
    const int cw = ColumnWidth(), ih = ItemHeight();
    if (loaded_) {
        for (int i = first_; i < Count(); ++i) {
            const int x = (i - first_) * cw;
            // A column that is partly inside the window is still drawn.
            if (x >= client.right)
                break;
            const TRect cell(x, 0, x + cw, ih);
            const bool pressed = i == sel_;
            dc.FillRect(cell, GetSysColor(COLOR_BTNFACE));
            dc.Draw3dEdge(cell, !pressed);
            if (!pressed) {
                // The outer dark edge of a raised button.
                dc.SelectPen(RGB(0, 0, 0));
                dc.MoveTo(cell.left, cell.bottom - 1);
                dc.LineTo(cell.right - 1, cell.bottom - 1);
                dc.LineTo(cell.right - 1, cell.top - 1);
            }
            // The 2 pixel shift gives the pressed look; the icon still ends inside the cell, which
            // is 6 pixels higher and 7 wider than the icon.
            const int off = pressed ? 5 : 3;
            dc.DrawBitmap(cell.left + off, cell.top + off, icons_[size_t(i)]);
            if (i == sel_ && HasFocus())
                dc.FrameRect(TRect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1),
                             RGB(0, 0, 0));
        }
    }
    // The scroll strip: arrows at both ends and the thumb between them.
    const int sh = ScrollHeight(), top = client.bottom - sh;
    const TRect strip(0, top, client.right, client.bottom);
    dc.FillRect(strip, GetSysColor(COLOR_SCROLLBAR));
    const TRect left(0, top, sh, client.bottom),
        right(client.right - sh, top, client.right, client.bottom);
    for (const TRect& a : {left, right}) {
        dc.FillRect(a, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dEdge(a, true);
    }
    dc.SelectPen(RGB(0, 0, 0));
    const int my = top + sh / 2;
    // Each step draws a vertical line of 2k + 1 pixels, 1, 3, 5 and 7, which makes a triangle with
    // its tip towards the window's edge.
    for (int k = 0; k < 4; ++k) {
        dc.MoveTo(left.left + 5 + k, my - k);
        dc.LineTo(left.left + 5 + k, my + k + 1);
        dc.MoveTo(right.right - 6 - k, my - k);
        dc.LineTo(right.right - 6 - k, my + k + 1);
    }
    const int range = std::max(0, Count() - VisibleColumns());
    // The way the thumb can travel: the width less two arrows and the thumb itself. With a width
    // of 248 and 16 pixel arrows it is 200, so the thumb runs from 16 to 216 and ends at 232,
    // where the right arrow begins.
    const int track = client.right - 3 * sh;
    if (range > 0 && track > 0) {
        const int tx = sh + track * first_ / range;
        const TRect thumb(tx, top, tx + sh, client.bottom);
        dc.FillRect(thumb, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dEdge(thumb, true);
    }
}

void TIconListBox::EvLButtonDown(UINT, TPoint at) {
    SetFocus();
    const TRect client = GetClientRect();
    // ScrollTo limits its argument, so the steps need no checks here. Between the arrows the half
    // of the window that was hit decides the direction, not the place of the thumb.
    if (at.y >= client.bottom - ScrollHeight()) {
        if (at.x < ScrollHeight())
            ScrollTo(first_ - 1);
        else if (at.x >= client.right - ScrollHeight())
            ScrollTo(first_ + 1);
        else
            ScrollTo(at.x < client.right / 2 ? first_ - VisibleColumns()
                                             : first_ + VisibleColumns());
        return;
    }
    const int i = first_ + at.x / ColumnWidth();
    if (loaded_ && i < Count() && at.y < ItemHeight()) {
        // Set directly, not by SetSelIndex, which would scroll the row under the pointer when the
        // clicked column is only partly visible.
        sel_ = i;
        Invalidate();
        Notify(LBN_SELCHANGE);
    }
}

LRESULT TIconListBox::EvDblClk(WPARAM, LPARAM lp) {
    // The coordinates are packed as signed 16-bit halves, so each is cast before it widens to int.
    const int x = int16_t(LOWORD(lp)), y = int16_t(HIWORD(lp));
    const int i = first_ + x / ColumnWidth();
    if (loaded_ && i < Count() && y < ItemHeight()) {
        sel_ = i;
        Invalidate();
        Notify(LBN_DBLCLK);
    }
    return 0;
}

void TIconListBox::EvKeyDown(UINT key, UINT, UINT) {
    if (!loaded_ || Count() == 0)
        return;
    // With nothing selected sel_ is -1, and both Left and Right then lead to item 0.
    int to = sel_;
    switch (key) {
    case VK_LEFT:
        to = std::max(0, sel_ - 1);
        break;
    case VK_RIGHT:
        to = std::min(Count() - 1, sel_ + 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = Count() - 1;
        break;
    default:
        return;
    }
    // A key that leaves the selection where it is, such as Right on the last icon, sends no
    // notification.
    if (to != sel_) {
        SetSelIndex(to);
        Notify(LBN_SELCHANGE);
    }
}

LRESULT TIconListBox::EvFocus(WPARAM, LPARAM) {
    // The black focus frame depends on HasFocus(), so both gaining and losing the focus need a
    // repaint.
    Invalidate();
    return 0;
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TFileIconDialog, TFileChooserDialog)
EV_CHILD_NOTIFY(kIconList, LBN_DBLCLK, EvIconDblClk), END_RESPONSE_TABLE;

// iconIndex may be null: item 0 is then selected at the start and nothing is written back.
// Otherwise it must stay valid while the dialog is in use.
TFileIconDialog::TFileIconDialog(TWindow* parent, TData& data, int16_t* iconIndex)
    : TFileChooserDialog(parent, 135, data, nullptr, -1), index_(iconIndex) {}

void TFileIconDialog::SetupWindow() {
    const TSize at = DialogUnitsToPixels(kListX, kListY);
    const TSize w = DialogUnitsToPixels(kListWidth, 0);
    // list_ is null until this point, which is why the other methods test it. It exists before the
    // base class sets up, so a hook called from there already finds it.
    list_ = new TIconListBox(this, kIconList, at.cx, at.cy, w.cx);
    list_->Create();
    TFileChooserDialog::SetupWindow();
    LoadIcons(data_.FileName, index_ ? *index_ : 0);
}

void TFileIconDialog::ClearIcons() {
    if (list_)
        list_->Clear();
    SetDlgItemText(kCountStatic, "");
}

int TFileIconDialog::LoadIcons(const std::string& fileName, int index) {
    ClearIcons();
    if (!list_ || fileName.empty())
        return 0;
    TIconExeFile exe(fileName.c_str());
    int added = 0;
    // A file that opens as an executable is not tried as an icon file, even when it yields no
    // icons.
    if (exe.Open()) {
        for (uint16_t n = 0; n < exe.IconCount(); ++n) {
            if (list_->AddIcon(exe.GetIcon(n))) {
                ++added;
                // Set within the loop because Paint draws no icon without it, and UpdateWindow
                // asks for a repaint after each one.
                list_->SetLoaded(true);
                SetDlgItemText(kCountStatic, std::to_string(n + 1).c_str());
                UpdateWindow();
            }
        }
    } else if (list_->AddIcon(IconFromIcoFile(fileName))) {
        added = 1;
        SetDlgItemText(kCountStatic, "1");
    }
    // With no icon added the list stays unloaded, so the next FileNameOk tries to load again.
    if (added > 0) {
        list_->SetLoaded(true);
        list_->SetSelIndex(index >= 0 && index < added ? index : 0);
    }
    return added;
}

bool TFileIconDialog::FileNameOk(const std::string& fullPath) {
    if (!list_ || !list_->Loaded()) {
        LoadIcons(fullPath, 0);
        return false;
    }
    if (list_->GetSelIndex() < 0)
        return false;
    if (index_)
        *index_ = int16_t(list_->GetSelIndex());
    return true;
}

void TFileIconDialog::FileSelChanged() {
    // Without this FileNameOk would accept a position chosen among the previous file's icons.
    ClearIcons();
}

void TFileIconDialog::EvIconDblClk() {
    // Posted because the list is still inside its own double click handler here; IDOK is handled
    // after that has returned.
    PostMessage(WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
