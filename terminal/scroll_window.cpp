/*
 * Keeps a window's scroll position within its range and in step with two optional scroll bars.
 * Scroll messages, range changes and drags past the window's edge all end in ScrollTo, which
 * clamps the position, moves the bars and repaints. While a drag is tracked the window is on a
 * shared idle list, so IdleAction goes on scrolling when the mouse rests outside. Page sizes come
 * from the client size and the unit, and are worked out again when either changes.
 */
#include "terminal/scroll_window.h"

#include <algorithm>

#include "platform/ui/window_scroll_bar.h"

namespace {
// Shared by all scroll windows. Either callback may be empty, so each is tested before its call.
TIdleWindowList gIdleList;
}

void SetIdleWindowList(TIdleWindowList list) {
    gIdleList = list;
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TScrollWindow, TWindow)
    EV_MESSAGE(WM_HSCROLL, EvHScroll),
    EV_MESSAGE(WM_VSCROLL, EvVScroll),
    EV_MESSAGE(WM_SIZE, EvSize),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
END_RESPONSE_TABLE;
// clang-format on

TScrollWindow::TScrollWindow(TWindow* parent, const char* title) : TWindow(parent, title) {}

// Covers a window destroyed while still tracking: the idle list was given its address and must not
// keep it.
TScrollWindow::~TScrollWindow() {
    if (tracking_ && gIdleList.remove)
        gIdleList.remove(this);
}

void TScrollWindow::SetupWindow() {
    TWindow::SetupWindow();
    UpdateScrollBars();
}

void TScrollWindow::CleanupWindow() {
    StopTracking();
    TWindow::CleanupWindow();
}

// The button's release and the window's cleanup can both come here; the second call does nothing.
void TScrollWindow::StopTracking() {
    if (!tracking_)
        return;
    tracking_ = false;
    if (gIdleList.remove)
        gIdleList.remove(this);
}

// Draws no content and only brings the bars back to the position. They can differ after a thumb
// drag with thumbTracking_ off, which moves the bar alone.
void TScrollWindow::Paint(TDC&, bool, TRect&) {
    if (hBar_ && hBar_->GetPosition() != position_.x)
        hBar_->SetPosition(position_.x);
    if (vBar_ && vBar_->GetPosition() != position_.y)
        vBar_->SetPosition(position_.y);
}

// Works out a wished position without regard to the limits, since ScrollTo clamps it. A line up at
// the minimum therefore ends as no move and no repaint.
void TScrollWindow::HScroll(int code, int thumb) {
    TPoint p = position_;
    switch (code) {
    case SB_LINEUP:
        p.x -= lineStep_.cx;
        break;
    case SB_LINEDOWN:
        p.x += lineStep_.cx;
        break;
    case SB_PAGEUP:
        p.x -= page_.cx;
        break;
    case SB_PAGEDOWN:
        p.x += page_.cx;
        break;
    case SB_THUMBPOSITION:
        p.x = thumb;
        break;
    case SB_THUMBTRACK:
        if (hBar_)
            hBar_->SetPosition(thumb);
        // Without live tracking the view stays put during the drag and moves on SB_THUMBPOSITION.
        if (!thumbTracking_)
            return;
        p.x = thumb;
        break;
    case SB_TOP:
        p.x = rangeMin_.x;
        break;
    case SB_BOTTOM:
        p.x = rangeMax_.x;
        break;
    default:
        return;
    }
    ScrollTo(p, false);
}

void TScrollWindow::VScroll(int code, int thumb) {
    TPoint p = position_;
    switch (code) {
    case SB_LINEUP:
        p.y -= lineStep_.cy;
        break;
    case SB_LINEDOWN:
        p.y += lineStep_.cy;
        break;
    case SB_PAGEUP:
        p.y -= page_.cy;
        break;
    case SB_PAGEDOWN:
        p.y += page_.cy;
        break;
    case SB_THUMBPOSITION:
        p.y = thumb;
        break;
    case SB_THUMBTRACK:
        if (vBar_)
            vBar_->SetPosition(thumb);
        if (!thumbTracking_)
            return;
        p.y = thumb;
        break;
    case SB_TOP:
        p.y = rangeMin_.y;
        break;
    case SB_BOTTOM:
        p.y = rangeMax_.y;
        break;
    default:
        return;
    }
    ScrollTo(p, false);
}

void TScrollWindow::ScrollTo(TPoint p, bool force) {
    // std::clamp needs a lower bound no greater than the upper one. The inner max ensures that
    // when the range is empty: with 0 to -5, both bounds become 0.
    p.x = std::clamp(p.x, rangeMin_.x, std::max(rangeMin_.x, rangeMax_.x));
    p.y = std::clamp(p.y, rangeMin_.y, std::max(rangeMin_.y, rangeMax_.y));
    if (!force && p == position_)
        return;
    // The window system keeps no pixels of a scrolled window worth moving: the view is
    // repainted whole, which covers both the page move and the small scroll.
    position_ = p;
    if (hBar_)
        hBar_->SetPosition(position_.x);
    if (vBar_)
        vBar_->SetPosition(position_.y);
    Invalidate(true);
}

// A page is one unit less than what fits, so a unit of the old view stays visible after a page
// move. At width 640 and unit 8, 641 / 8 is 80 and the page is 79. It never drops below 1, and a
// zero client size or unit keeps the former page.
void TScrollWindow::ComputePageSize() {
    TRect r = IsCreated() ? GetClientRect() : TRect();
    if (r.Width() > 0 && unit_.cx > 0) {
        page_.cx = (r.Width() + 1) / unit_.cx - 1;
        if (page_.cx <= 0)
            page_.cx = 1;
    }
    if (r.Height() > 0 && unit_.cy > 0) {
        page_.cy = (r.Height() + 1) / unit_.cy - 1;
        if (page_.cy <= 0)
            page_.cy = 1;
    }
}

void TScrollWindow::UpdateScrollBars() {
    if (hBar_)
        hBar_->SetRange(rangeMin_.x, rangeMax_.x);
    if (vBar_)
        vBar_->SetRange(rangeMin_.y, rangeMax_.y);
}

namespace {

struct TBarLayout {
    TSize view;
    bool needH, needV;
};

// Each bar takes room that can make the other necessary. In a 100 by 100 window with bars 16
// thick, content of 90 by 200 needs the vertical bar; that leaves 84 across, so the horizontal one
// is needed too. One pass is enough, because needV can only change here when needH is already
// true. The view is kept at 1 or more.
TBarLayout LayBars(const TRect& r, TSize content) {
    TSize view{r.Width(), r.Height()};
    const int t = TWindowScrollBar::Thickness();
    bool needH = content.cx > view.cx, needV = content.cy > view.cy;
    needH = needH || (needV && content.cx > view.cx - t);
    needV = needV || (needH && content.cy > view.cy - t);
    if (needV)
        view.cx -= t;
    if (needH)
        view.cy -= t;
    return {{std::max(view.cx, 1), std::max(view.cy, 1)}, needH, needV};
}

} // namespace

// Same layout as PlaceScrollBars, but the bars are not touched.
TSize TScrollWindow::RoomFor(TSize content) const {
    return LayBars(IsCreated() ? GetClientRect() : TRect(), content).view;
}

TSize TScrollWindow::PlaceScrollBars(TSize content) {
    const TRect r = IsCreated() ? GetClientRect() : TRect();
    const TBarLayout l = LayBars(r, content);
    const int t = TWindowScrollBar::Thickness();
    // Each bar is as long as the view, so the corner stays free when both show. A hidden bar is
    // moved as well.
    if (hBar_ && hBar_->IsCreated()) {
        hBar_->MoveWindow(0, r.bottom - t, l.view.cx, t);
        hBar_->Show(l.needH ? SW_SHOW : SW_HIDE);
    }
    if (vBar_ && vBar_->IsCreated()) {
        vBar_->MoveWindow(r.right - t, 0, t, l.view.cy);
        vBar_->Show(l.needV ? SW_SHOW : SW_HIDE);
    }
    return l.view;
}

void TScrollWindow::SetRange(TPoint min, TPoint max) {
    rangeMin_ = min;
    rangeMax_ = max;
    UpdateScrollBars();
    // Repaints only if the new range pushes the position elsewhere; SetRangeAndPosition forces the
    // repaint.
    ScrollTo(position_, false);
}

void TScrollWindow::SetRangeAndPosition(TPoint min, TPoint max, TPoint position) {
    rangeMin_ = min;
    rangeMax_ = max;
    UpdateScrollBars();
    ScrollTo(position, true);
}

void TScrollWindow::SetUnits(TSize unit) {
    unit_ = unit;
    ComputePageSize();
}

void TScrollWindow::AttachScrollBars(TWindowScrollBar* horizontal, TWindowScrollBar* vertical) {
    hBar_ = horizontal;
    vBar_ = vertical;
    // Before creation the ranges are left to SetupWindow.
    if (IsCreated())
        UpdateScrollBars();
}

LRESULT TScrollWindow::EvHScroll(WPARAM code, LPARAM pos) {
    // The cast keeps the sign of the 16-bit position: 0xFFFF arrives as -1.
    HScroll(int(code), int16_t(LOWORD(pos)));
    return 0;
}

LRESULT TScrollWindow::EvVScroll(WPARAM code, LPARAM pos) {
    VScroll(int(code), int16_t(LOWORD(pos)));
    return 0;
}

LRESULT TScrollWindow::EvSize(WPARAM type, LPARAM) {
    // Type 1 is a minimized window, whose size says nothing about the page.
    if (type != 1) {
        ComputePageSize();
        UpdateScrollBars();
    }
    return 0;
}

LRESULT TScrollWindow::EvLButtonDown(WPARAM, LPARAM point) {
    if (!trackingEnabled_)
        return 0;
    // Stored before the window joins the idle list, since IdleAction scrolls by this point.
    lastMouse_ = PointOf(point);
    if (!tracking_) {
        tracking_ = true;
        if (gIdleList.add)
            gIdleList.add(this);
    }
    return 0;
}

LRESULT TScrollWindow::EvLButtonUp(WPARAM, LPARAM) {
    StopTracking();
    return 0;
}

LRESULT TScrollWindow::EvMouseMove(WPARAM, LPARAM point) {
    if (tracking_) {
        lastMouse_ = PointOf(point);
        AutoScroll(lastMouse_);
    }
    return 0;
}

bool TScrollWindow::IdleAction(long idleCount) {
    TWindow::IdleAction(idleCount);
    if (!tracking_)
        return false;
    // The host delivers every move while the button is held: the last one is where the
    // mouse is.
    AutoScroll(lastMouse_);
    return true;
}

void TScrollWindow::AutoScroll(TPoint pt) {
    if (!trackingEnabled_)
        return;
    TRect r = GetClientRect();
    auto step = [](int distance, int line, int page) {
        if (distance == 0)
            return 0;
        int d = (distance / 10) * line;
        return distance < 0 ? std::clamp(d, -page, -line) : std::clamp(d, line, page);
    };
    int dy = pt.y < 0          ? step(pt.y, lineStep_.cy, page_.cy)
             : pt.y > r.bottom ? step(pt.y - r.bottom, lineStep_.cy, page_.cy)
                               : 0;
    int dx = pt.x < 0         ? step(pt.x, lineStep_.cx, page_.cx)
             : pt.x > r.right ? step(pt.x - r.right, lineStep_.cx, page_.cx)
                              : 0;
    if (dx || dy)
        ScrollTo({position_.x + dx, position_.y + dy}, false);
}
