/*
 * Lays out, paints and drives a row of gadgets inside one host window. The window owns its gadgets
 * and gives them bounds in its client coordinates; a gadget whose state changes asks through
 * window_ for its own rectangle to be repainted. A mouse press goes to the gadget under it, which
 * then gets the moves and the release, and a button answers the release by sending WM_COMMAND to
 * the gadget window's parent. In idle time the buttons ask that same parent whether their commands
 * are enabled and checked.
 */
#include "platform/ui/gadgets.h"

#include "platform/sys/clock.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "platform/ui/frame_window.h"
#include "platform/ui/host_widget.h"

namespace {
const TColorRef kFace = RGB(192, 192, 192);
const TColorRef kShadow = RGB(128, 128, 128);
const TColorRef kLight = RGB(255, 255, 255);
const TColorRef kBlack = RGB(0, 0, 0);
} // namespace

// Repaints only on a real change, since idle command enabling calls this again and again with the
// same value.
void TGadget::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        Invalidate();
    }
}

// A gadget that is not yet inserted has no window_, so its state may change with nothing to
// repaint.
void TGadget::Invalidate() {
    if (window_)
        window_->InvalidateGadget(*this);
}

// ---------------------------------------------------------------------------------------

TButtonGadget::TButtonGadget(uint16_t bitmapId, UINT commandId)
    : TGadget(int(commandId)), bitmapId_(bitmapId), bitmap_(TBitmap::FromResource(bitmapId)) {}

void TButtonGadget::SetBitmap(uint16_t bitmapId) {
    if (bitmapId == bitmapId_)
        return;
    bitmapId_ = bitmapId;
    bitmap_ = TBitmap::FromResource(bitmapId);
    Invalidate();
}

// Without a bitmap the button is sized as if it had one of 20 x 18, which gives 27 x 24.
TSize TButtonGadget::GetDesiredSize(TGadgetWindow&) {
    const int w = bitmap_.IsNull() ? 20 : bitmap_.Width();
    const int h = bitmap_.IsNull() ? 18 : bitmap_.Height();
    return {w + 7, h + 6};
}

void TButtonGadget::Paint(TGadgetWindow&, TDC& dc) {
    const TRect& r = bounds_;
    const bool down = IsPressed();
    dc.FillRect(r, kFace);
    dc.FrameRect(r, kBlack);
    TRect in(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    // Held or checked, the button shows a shadow along its left and top only, in place of the
    // raised edge.
    if (down) {
        dc.SelectPen(kShadow);
        dc.MoveTo(in.left, in.bottom - 1);
        dc.LineTo(in.left, in.top);
        dc.LineTo(in.right, in.top);
    } else {
        dc.Draw3dEdge(in, true);
    }
    if (bitmap_.IsNull())
        return;
    // Centres the bitmap and moves it one pixel right and down while pressed: 20 wide in a button
    // of 27 at left 10, it lands at 13, or 14 when down.
    const int x = r.left + (r.Width() - bitmap_.Width()) / 2 + (down ? 1 : 0);
    const int y = r.top + (r.Height() - bitmap_.Height()) / 2 + (down ? 1 : 0);
    if (enabled_)
        dc.DrawBitmap(x, y, bitmap_);
    else
        dc.DrawBitmapDisabled(x, y, bitmap_);
}

// The parent's handlers fill in the enabler, and the answers are read back from it. The check
// state is kept apart from pressed_, so a round in the middle of a click does not disturb the
// press.
void TButtonGadget::CommandEnable() {
    TWindow* target = window_ ? window_->Parent() : nullptr;
    if (!target)
        return;
    TCommandEnabler ce(UINT(id_), target);
    target->EvCommandEnable(ce);
    SetEnabled(ce.Enabled());
    const bool checked = ce.Check() == TCommandEnabler::Checked;
    if (checked != checked_) {
        checked_ = checked;
        Invalidate();
    }
}

void TButtonGadget::LButtonDown(TPoint) {
    if (!enabled_)
        return;
    // tracking_ lasts from press to release, while pressed_ follows whether the pointer is over
    // the button.
    tracking_ = true;
    pressed_ = true;
    Invalidate();
}

void TButtonGadget::MouseMove(TPoint p) {
    if (!tracking_)
        return;
    const bool inside = bounds_.Contains(p);
    if (inside != pressed_) {
        pressed_ = inside;
        Invalidate();
    }
}

void TButtonGadget::LButtonUp(TPoint p) {
    if (!tracking_)
        return;
    tracking_ = false;
    // enabled_ is tested again because an idle round may have disabled the button while it was
    // held. The press is ended before the command is sent, so the handler finds the button up.
    const bool fire = bounds_.Contains(p) && enabled_;
    pressed_ = false;
    Invalidate();
    if (fire && window_ && window_->Parent())
        window_->Parent()->SendMessage(WM_COMMAND, WPARAM(id_), MakeCommandLParam(nullptr, 0));
}

// ---------------------------------------------------------------------------------------

TTextGadget::TTextGadget(int id, int numChars, bool stretches)
    : TGadget(id), numChars_(numChars), stretches_(stretches) {}

void TTextGadget::SetText(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    // A pane grows to show the whole of a text wider than its characters (the host's fonts
    // are wider than the ones the widths were chosen for); it never shrinks back, so the
    // bar does not jump about.
    if (window_ && !stretches_) {
        QFontMetrics fm(window_->GadgetFont().Host());
        // A text 80 pixels wide needs 90. In a pane of 10 characters averaging 7 pixels, which
        // asks for 78, that raises minWidth_ and the row is laid out again, as the gadgets to the
        // right must move.
        const int need = fm.horizontalAdvance(AnsiToQString(text_)) + 10;
        if (need > minWidth_) {
            minWidth_ = need;
            window_->LayoutGadgets();
        }
    }
    Invalidate();
}

TSize TTextGadget::GetDesiredSize(TGadgetWindow& w) {
    QFontMetrics fm(w.GadgetFont().Host());
    const int avg = std::max(1, fm.averageCharWidth());
    // The height comes from the font alone, so a pane keeps its height when its text is empty.
    return {std::max(numChars_ * avg + 8, minWidth_), fm.height() + 6};
}

void TTextGadget::Paint(TGadgetWindow& w, TDC& dc) {
    const TRect& r = bounds_;
    dc.Draw3dEdge(r, false);
    dc.SelectFont(w.GadgetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(enabled_ ? kBlack : kShadow);
    QPainter& p = dc.Painter();
    // Saved and restored so that the clip does not cut off the gadgets painted after this one with
    // the same dc.
    p.save();
    p.setClipRect(QRect(r.left + 2, r.top + 1, r.Width() - 4, r.Height() - 2));
    p.setPen(ToQColor(enabled_ ? kBlack : kShadow));
    p.drawText(QRect(r.left + 4, r.top + 1, r.Width() - 6, r.Height() - 2),
               Qt::AlignVCenter | Qt::AlignLeft, AnsiToQString(text_));
    p.restore();
}

// ---------------------------------------------------------------------------------------

TGadgetWindow::TGadgetWindow(TWindow* parent, int fontPointSize) : TWindow(parent) {
    TFontSpec spec;
    spec.pointSize = fontPointSize;
    font_ = std::make_unique<TFont>(spec);
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

TGadgetWindow::~TGadgetWindow() = default;

void TGadgetWindow::GetWindowClass(TWindowClass& wc) {
    wc.background = kFace;
}

QWidget* TGadgetWindow::CreateHost(QWidget* parentWidget) {
    QWidget* h = TWindow::CreateHost(parentWidget);
    // Without tracking the host reports moves only while a button is held, which is all that
    // dragging on and off a gadget needs.
    h->setMouseTracking(false);
    return h;
}

void TGadgetWindow::SetupWindow() {
    TWindow::SetupWindow();
    // Gadgets inserted before the window existed get their bounds here, since LayoutGadgets does
    // nothing until then.
    LayoutGadgets();
}

// The gadget must come from new and is deleted with the window. The order of insertion is the
// order from left to right.
void TGadgetWindow::Insert(TGadget* gadget) {
    gadget->window_ = this;
    gadgets_.emplace_back(gadget);
    if (IsCreated())
        LayoutGadgets();
}

// The first match wins. Ids need not be unique: separators all have 0, as does the message pane of
// a status bar.
TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (auto& g : gadgets_)
        if (g->GetId() == id)
            return g.get();
    return nullptr;
}

int TGadgetWindow::DesiredHeight() {
    int h = 0;
    for (auto& g : gadgets_)
        h = std::max(h, g->GetDesiredSize(*this).cy);
    return h + 2 * margin_;
}

TRect TGadgetWindow::GadgetArea() const {
    TRect r = GetClientRect();
    return {r.left + margin_ + 2, r.top + margin_, r.right - margin_ - 2, r.bottom - margin_};
}

// The first pass adds up the fixed widths, the second places the gadgets. With an area of 300,
// spacing 4, one stretcher and two panes of 60, fixed is 128 and the stretcher gets 172.
void TGadgetWindow::LayoutGadgets() {
    if (!IsCreated())
        return;
    const int height = DesiredHeight();
    HostWidget()->setFixedHeight(height);
    TRect area = GadgetArea();
    // The bottom follows from the height just asked for, not from the client rectangle read above.
    area.bottom = area.top + height - 2 * margin_;
    int fixed = 0, stretchers = 0;
    for (auto& g : gadgets_) {
        if (g->Stretches())
            ++stretchers;
        else
            fixed += g->GetDesiredSize(*this).cx;
    }
    fixed += spacing_ * int(gadgets_.empty() ? 0 : gadgets_.size() - 1);
    const int extra = std::max(0, area.Width() - fixed);
    int x = area.left;
    for (auto& g : gadgets_) {
        TSize s = g->GetDesiredSize(*this);
        // Stretchers share the room evenly, and a remainder stays unused at the right. When the
        // window is too narrow they fall back to their desired width and the row runs past the
        // edge.
        int w = g->Stretches() ? extra / std::max(1, stretchers) : s.cx;
        if (g->Stretches())
            w = std::max(w, s.cx);
        g->bounds_ = TRect(x, area.top, x + w, area.bottom);
        x += w + spacing_;
    }
    Invalidate();
}

void TGadgetWindow::InvalidateGadget(TGadget& g) {
    if (HostWidget()) {
        const TRect& r = g.GetBounds();
        // This only schedules a repaint, so several changes in a row can be painted together.
        HostWidget()->update(QRect(r.left, r.top, r.Width(), r.Height()));
    }
}

void TGadgetWindow::UpdateGadgets() {
    for (auto& g : gadgets_)
        g->CommandEnable();
}

bool TGadgetWindow::IdleAction(long idleCount) {
    // Four rounds a second, as the menus (the session's timer brings idle time fifty times).
    if (idleCount == 0 && GetTickCount() - lastGadgetUpdate_ >= kIdleGadgetInterval) {
        lastGadgetUpdate_ = GetTickCount();
        UpdateGadgets();
    }
    return TWindow::IdleAction(idleCount);
}

void TGadgetWindow::PaintBackground(TDC& dc) {
    dc.FillRect(GetClientRect(), kFace);
}

void TGadgetWindow::Paint(TDC& dc, bool, TRect&) {
    PaintBackground(dc);
    for (auto& g : gadgets_)
        g->Paint(*this, dc);
}

LRESULT TGadgetWindow::WindowProc(TMessage& m) {
    // The words are read as signed because a drag can leave the window: 0xFFFF is -1, not 65535.
    const TPoint p(int16_t(LOWORD(m.lParam)), int16_t(HIWORD(m.lParam)));
    switch (m.msg) {
    case WM_SIZE:
        // The height asked for does not depend on the window's size, so a resize caused by this
        // layout asks for the same height again and settles.
        LayoutGadgets();
        break;
    case WM_LBUTTONDOWN:
        for (auto& g : gadgets_) {
            if (g->GetBounds().Contains(p)) {
                // A disabled gadget is captured too; a disabled button does not start tracking and
                // so ignores the moves and the release.
                capture_ = g.get();
                g->LButtonDown(p);
                break;
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        if (capture_)
            capture_->MouseMove(p);
        return 0;
    case WM_LBUTTONUP:
        if (TGadget* g = capture_) {
            // Cleared first, because LButtonUp may send a command and run the parent's handler.
            capture_ = nullptr;
            g->LButtonUp(p);
        }
        return 0;
    default:
        break;
    }
    return TWindow::WindowProc(m);
}

// ---------------------------------------------------------------------------------------

TControlBar::TControlBar(TWindow* parent, int fontPointSize)
    : TGadgetWindow(parent, fontPointSize) {
    margin_ = 3;
}

void TControlBar::PaintBackground(TDC& dc) {
    TRect r = GetClientRect();
    dc.FillRect(r, kFace);
    // A light line along the top and a dark one along the bottom part it from the menu
    // and the client.
    dc.SelectPen(kLight);
    dc.MoveTo(0, 0);
    dc.LineTo(r.right, 0);
    dc.SelectPen(kShadow);
    dc.MoveTo(0, r.bottom - 1);
    dc.LineTo(r.right, r.bottom - 1);
}

TStatusBar::TStatusBar(TWindow* parent, int fontPointSize) : TGadgetWindow(parent, fontPointSize) {
    spacing_ = 4;
    // Pane 0: the message pane, which takes the room the other panes leave.
    Insert(new TTextGadget(0, 10, true));
}

void TStatusBar::SetText(const std::string& text) {
    if (TTextGadget* p = Pane(0))
        p->SetText(text);
}

std::string TStatusBar::GetText() const {
    TTextGadget* p = Pane(0);
    return p ? p->GetText() : std::string();
}

// Counts text gadgets only: in a row of pane, separator, pane, index 1 is the third gadget. An
// index out of range gives null.
TTextGadget* TStatusBar::Pane(int index) const {
    int n = 0;
    for (auto& g : Gadgets()) {
        if (auto* t = dynamic_cast<TTextGadget*>(g.get())) {
            if (n++ == index)
                return t;
        }
    }
    return nullptr;
}

void TStatusBar::PaintBackground(TDC& dc) {
    TRect r = GetClientRect();
    dc.FillRect(r, kFace);
    dc.SelectPen(kLight);
    dc.MoveTo(0, 0);
    dc.LineTo(r.right, 0);
}
