/*
 * Decoder output arrives through BeginImage, SetPalette and WriteRow, is kept in canvas_ and
 * invalidates the window; Paint then draws the zoomed, puzzle or plain view from it. position_ is
 * the picture pixel at the client's top left corner, and hit tests and painting convert through it
 * and the zoom factor. Outside zoom mode the zoom step stays at factor 1, which selection and
 * puzzle rely on. A change of picture, zoom or size has to renew the scroll range before the view
 * is scrolled, as the range is counted in picture pixels and depends on all three.
 */
#include "viewers/picture_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/bor_printer.h"
#include "app/dialog_base.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dc.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/window_scroll_bar.h"

namespace {

// Ascending, since ZoomAbout moves by index, and the entry at kNormalZoomStep has to be 1: the
// plain view draws at factor 1 without looking here.
constexpr double kZoomFactors[TPictureWindow::kZoomSteps] = {0.05, 0.125, 0.25, 0.5, 1, 2,
                                                             3,    4,     6,    8,   16};
constexpr int kPuzzleSize = 4;
constexpr int kEdge = 10;       // full screen: pixels from a screen edge that scroll
constexpr int kEdgeScroll = 10; // and by how much
constexpr int kSelectSlack = 4; // a click that moves less leaves no selection

// Rounding up keeps a partly covered last pixel: 5 pixels at 0.125 give 0.625 and so 1, not 0.
int ScaledUp(int n, double factor) {
    return int(std::ceil(n * factor));
}

} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TPictureWindow, TScrollWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvPictureLButtonDown),
    EV_MESSAGE(WM_LBUTTONUP, EvPictureLButtonUp),
    EV_MESSAGE(WM_RBUTTONDOWN, EvPictureRButtonDown),
    EV_MESSAGE(WM_MOUSEMOVE, EvPictureMouseMove),
    EV_MESSAGE(WM_KEYDOWN, EvPictureKeyDown),
    EV_MESSAGE(WM_SIZE, EvPictureSize),
    EV_MESSAGE(WM_TIMER, EvPictureTimer),
END_RESPONSE_TABLE;
// clang-format on

TPictureWindow::TPictureWindow(TWindow* parent) : TScrollWindow(parent) {
    Attr.Style |= WS_TABSTOP;
    auto* h = new TWindowScrollBar(this, false);
    auto* v = new TWindowScrollBar(this, true);
    AttachScrollBars(h, v);
}

TPictureWindow::~TPictureWindow() = default;

void TPictureWindow::GetWindowClass(TWindowClass& wc) {
    TScrollWindow::GetWindowClass(wc);
    wc.hasBackground = false; // every pixel is painted
}

void TPictureWindow::SetupWindow() {
    TScrollWindow::SetupWindow();
    // UpdateScrollRange does nothing before the window exists, so the range is first worked out
    // here.
    UpdateScrollRange();
}

void TPictureWindow::CleanupWindow() {
    // The window may close while in full screen, with the edge timer still running.
    KillTimer(kEdgeTimer);
    TScrollWindow::CleanupWindow();
}

double TPictureWindow::ZoomFactor() const {
    return kZoomFactors[zoomStep_];
}

std::string TPictureWindow::CaptionText() const {
    if (canvas_.Empty())
        return std::string();
    char text[64];
    // The colour count is left out until a palette has arrived.
    if (canvas_.PaletteCount() > 0)
        std::snprintf(text, sizeof text, "%dx%dx%d", canvas_.Width(), canvas_.Height(),
                      canvas_.PaletteCount());
    else
        std::snprintf(text, sizeof text, "%dx%d", canvas_.Width(), canvas_.Height());
    std::string caption = text;
    if (zoomStep_ != kNormalZoomStep) {
        // Rounded to whole percent: factor 0.125 is shown as 13%.
        std::snprintf(text, sizeof text, " - %d%%", int(std::lround(ZoomFactor() * 100)));
        caption += text;
    }
    return caption;
}

void TPictureWindow::SetStatusText(const std::string& text) {
    if (Parent())
        Parent()->SetCaption(text.c_str());
}

TSize TPictureWindow::PreferredSize() const {
    if (fullScreen_) {
        const int t = TWindowScrollBar::Thickness();
        return {GetSystemMetricsScreenWidth() + t, GetSystemMetricsScreenHeight() + t};
    }
    if (!zoomMode_ && !canvas_.Empty())
        return {canvas_.Width(), canvas_.Height()};
    return {GetSystemMetricsScreenWidth(), GetSystemMetricsScreenHeight()};
}

void TPictureWindow::LimitFrameSize() {
    TWindow* frame = Parent();
    if (!frame || !frame->IsCreated() || !IsCreated())
        return;
    // What the frame's client has beyond this window belongs to its bars and is added to the
    // preferred size. With a frame client of 400x350, this window at 400x300 and a picture of
    // 320x200, the limit is 320x250.
    const TRect inner = frame->GetClientRect(), mine = GetClientRect();
    const TSize p = PreferredSize();
    frame->SetMaximumSize(
        {p.cx + inner.Width() - mine.Width(), p.cy + inner.Height() - mine.Height()});
}

TSize TPictureWindow::ScaledSize() const {
    const double f = ZoomFactor();
    return {ScaledUp(canvas_.Width(), f), ScaledUp(canvas_.Height(), f)};
}

TSize TPictureWindow::ViewSize() const {
    return RoomFor(ScaledSize());
}

void TPictureWindow::UpdateScrollRange() {
    if (!IsCreated())
        return;
    TSize view;
    if (fullScreen_) {
        // The bars lie beyond the screen's edges, as the edges scroll the view.
        for (TWindowScrollBar* bar : {hBar_, vBar_})
            if (bar && bar->IsCreated())
                bar->Show(SW_HIDE);
        view = {GetClientRect().Width(), GetClientRect().Height()};
    } else {
        view = PlaceScrollBars(ScaledSize());
    }
    // The range is what does not fit in the view, in picture pixels: a picture 320 wide at factor
    // 2 in a view 200 wide shows 100 columns and leaves a range of 220. A picture that fits gives
    // 0.
    const double f = ZoomFactor();
    const int rx = std::max(0, canvas_.Width() - int(view.cx / f));
    const int ry = std::max(0, canvas_.Height() - int(view.cy / f));
    // Factors below 1 truncate to 0, which is raised to a unit of 1.
    const int unit = std::max(1, int(f));
    SetUnits({unit, unit});
    SetRange({0, 0}, {rx, ry});
}

// With position_.x 50 and factor 3, client x 30 is picture x 60. The result may lie outside the
// picture, so callers that need a point inside clamp or check it.
TPoint TPictureWindow::PicturePoint(TPoint client) const {
    const double f = ZoomFactor();
    return {position_.x + int(client.x / f), position_.y + int(client.y / f)};
}

// --- What the decoder draws ------------------------------------------------------------

bool TPictureWindow::BeginImage(int16_t width, int16_t height, int16_t background) {
    RemoveSelection();
    if (!canvas_.Begin(width, height, background)) {
        RefreshCaption();
        return false;
    }
    // Fitting the frame to the picture would take it off the full screen, so the switch to full
    // screen is repeated for the new picture instead.
    if (fullScreen_) {
        FullScreen();
    } else {
        // The limit comes first, so that the fit does not run against the previous picture's
        // maximum.
        LimitFrameSize();
        FitFrameToPicture();
    }
    UpdateScrollRange();
    Invalidate(false);
    RefreshCaption();
    return true;
}

void TPictureWindow::FitFrameToPicture() {
    TWindow* frame = Parent();
    if (!frame || !frame->IsCreated() || !IsCreated() || frame->IsIconic() || frame->IsZoomed())
        return;
    const TRect outer = frame->GetWindowRect();
    const TRect inner = frame->GetClientRect();
    const TRect mine = GetClientRect();
    // The frame keeps its corner and its decorations and takes the picture's size, up to
    // the screen's right and bottom edges.
    const int decoW = inner.Width() - mine.Width(), decoH = inner.Height() - mine.Height();
    // The width and height passed on leave the borders out, so these are taken off the room up to
    // the screen's edge: on a screen 1024 wide, with the frame at 100 and borders of 8, a wider
    // picture gets 916.
    const int borderW = outer.Width() - inner.Width(), borderH = outer.Height() - inner.Height();
    int w = canvas_.Width() + decoW, h = canvas_.Height() + decoH;
    w = std::min(w, GetSystemMetricsScreenWidth() - outer.left - borderW);
    h = std::min(h, GetSystemMetricsScreenHeight() - outer.top - borderH);
    // A frame at or beyond the screen's edge would give zero or a negative size.
    frame->MoveWindow(outer.left, outer.top, std::max(w, 1), std::max(h, 1));
}

void TPictureWindow::SetPalette(const TPaletteEntry* entries, int16_t count) {
    canvas_.SetPalette(entries, count);
    // Paint draws no picture while the palette is empty, so the whole view may change here, and
    // the caption gains its colour count.
    Invalidate(false);
    RefreshCaption();
}

void TPictureWindow::WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) {
    canvas_.WriteRow(x, y, count, pixels);
    // The row is already stored, so a minimised or not yet created window loses nothing but the
    // redraw.
    if (IsIconic() || !IsCreated())
        return;
    // Shuffled tiles put the row's pieces in several places, so the whole view is drawn again.
    if (puzzleShown_) {
        Invalidate(false);
        return;
    }
    // Only the row's place in the view is drawn again, and nothing for a row out of sight
    // (the scroll bars would be drawn again with it).
    const double f = zoomMode_ ? ZoomFactor() : 1;
    // With position_.y 10 and factor 2, row 30 starts at 40 and is redrawn down to 43; the extra
    // pixel makes up for truncating the start.
    const int left = int((x - position_.x) * f), top = int((y - position_.y) * f);
    const TSize view = ViewSize();
    const TRect row{std::max(left, 0), std::max(top, 0),
                    std::min(left + ScaledUp(count, f) + 1, view.cx),
                    std::min(top + ScaledUp(1, f) + 1, view.cy)};
    if (!row.IsEmpty())
        InvalidateRect(row);
}

// --- Painting --------------------------------------------------------------------------

void TPictureWindow::Paint(TDC& dc, bool erase, TRect& rect) {
    TScrollWindow::Paint(dc, erase, rect);
    const TRect client = GetClientRect();
    // Black remains wherever the picture does not reach, and between the puzzle's tiles.
    dc.FillRect(client, RGB(0, 0, 0));
    if (canvas_.Empty() || canvas_.PaletteCount() == 0)
        return;
    const int w = canvas_.Width(), h = canvas_.Height();
    const TSize view = ViewSize();
    if (zoomMode_) {
        const double f = ZoomFactor();
        // Enough source pixels to fill the view, plus one for a pixel cut by its edge, but none
        // past the picture. A view 200 wide at factor 3 takes 67 + 1 columns.
        const int sw = std::min(w - position_.x, ScaledUp(view.cx, 1 / f) + 1);
        const int sh = std::min(h - position_.y, ScaledUp(view.cy, 1 / f) + 1);
        // Computed back from whole source pixels, so the scale stays the same at every scroll
        // position; 68 columns at factor 3 become 204, a little beyond the view.
        const TRect dest{0, 0, ScaledUp(sw, f), ScaledUp(sh, f)};
        if (f < 1 && canvas_.PaletteCount() <= 2) {
            // Two colours made smaller keep their dark lines.
            const std::vector<TRgbPixel> small = canvas_.ShrinkKeepingDark(
                position_.x, position_.y, sw, sh, dest.Width(), dest.Height());
            dc.DrawPixels(dest, small.data(), dest.Width(), dest.Height(),
                          {0, 0, dest.Width(), dest.Height()});
        } else {
            dc.DrawPixels(dest, canvas_.DataForRows(position_.y, position_.y + sh), w, h,
                          {position_.x, position_.y, position_.x + sw, position_.y + sh});
        }
    } else if (puzzleShown_) {
        // The division drops a remainder: a picture 322 wide has tiles of 80, and its last 2
        // columns stay black during the puzzle.
        const int cw = w / kPuzzleSize, ch = h / kPuzzleSize;
        for (int r = 0; r < kPuzzleSize; ++r)
            for (int c = 0; c < kPuzzleSize; ++c) {
                const int t = puzzle_.Tile(c, r);
                if (t == puzzle_.EmptyTile())
                    continue;
                // A tile's number gives its home in the picture: tile 6 comes from column 2, row
                // 1, which for tiles of 80x50 is the point 160, 50.
                const int sx = t % kPuzzleSize * cw, sy = t / kPuzzleSize * ch;
                const int dx = c * cw - position_.x, dy = r * ch - position_.y;
                // Drawn one pixel short each way, so the black background shows as lines between
                // the tiles.
                dc.DrawPixels({dx, dy, dx + cw - 1, dy + ch - 1}, canvas_.Data(), w, h,
                              {sx, sy, sx + cw - 1, sy + ch - 1});
            }
    } else {
        const int sw = std::min(w - position_.x, view.cx), sh = std::min(h - position_.y, view.cy);
        dc.DrawPixels({0, 0, sw, sh}, canvas_.DataForRows(position_.y, position_.y + sh), w, h,
                      {position_.x, position_.y, position_.x + sw, position_.y + sh});
    }
    if (selectionShown_) {
        // Moving by position_ is enough without scaling, because SetZoom removes the selection and
        // a click in zoom mode starts none.
        TRect r = selection_;
        r.left -= position_.x, r.right -= position_.x;
        r.top -= position_.y, r.bottom -= position_.y;
        dc.InvertFrame(r);
    }
}

// --- Zoom, selection, puzzle -----------------------------------------------------------

void TPictureWindow::SetZoom(bool on) {
    RemoveSelection();
    // Switching on leaves the step at factor 1, so the picture keeps its size until a click
    // changes it.
    zoomMode_ = on;
    LimitFrameSize();
    SetCursorShape(on && !fullScreen_ ? 3 : 0);
    if (!on) {
        zoomStep_ = kNormalZoomStep;
        UpdateScrollRange();
        ScrollTo({0, 0}, true);
    }
    RefreshCaption();
    Invalidate(false);
}

void TPictureWindow::ZoomAbout(TPoint p, int steps) {
    // At either end of the table the step does not change, and the view is left as it is.
    const int step = std::clamp(zoomStep_ + steps, 0, kZoomSteps - 1);
    if (step == zoomStep_)
        return;
    zoomStep_ = step;
    UpdateScrollRange();
    const TSize view = ViewSize();
    // A click on picture x 100 that leads to factor 2 in a view 200 wide scrolls to 100 - 50 = 50,
    // so columns 50 to 150 show.
    const double f = ZoomFactor();
    // The clicked point in the middle, where the range allows.
    ScrollTo({p.x - int(view.cx / f / 2), p.y - int(view.cy / f / 2)}, true);
    RefreshCaption();
}

void TPictureWindow::RemoveSelection() {
    if (selectionShown_)
        Invalidate(false);
    selectionShown_ = false;
    // This also ends a drag in progress: later mouse moves are ignored until the next button
    // press.
    selecting_ = false;
}

void TPictureWindow::ResetView() {
    // Cleared before the limit and range are worked out, so that both are those of an empty
    // picture. fullScreen_ is kept, and the next BeginImage goes on in full screen.
    canvas_.Clear();
    RemoveSelection();
    zoomMode_ = false;
    zoomStep_ = kNormalZoomStep;
    puzzleShown_ = false;
    LimitFrameSize();
    SetCursorShape(0);
    SetUnits({1, 1});
    UpdateScrollRange();
    ScrollTo({0, 0}, true);
    RefreshCaption();
}

void TPictureWindow::StartPuzzle() {
    if (fullScreen_ || canvas_.Empty())
        return;
    RemoveSelection();
    // Tiles are drawn and hit at factor 1.
    if (zoomMode_)
        SetZoom(false);
    puzzle_.Reset(kPuzzleSize);
    puzzle_.Shuffle(random_);
    puzzleShown_ = true;
    Invalidate(false);
}

bool TPictureWindow::PuzzleClick(TPoint p) {
    const int w = canvas_.Width(), h = canvas_.Height();
    // A point on the right or bottom edge would give column or row 4, outside the board.
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return false;
    // In a picture 320 wide, x 170 is column 170 * 4 / 320 = 2. A refused move changes nothing and
    // needs no redraw.
    if (!puzzle_.Move(p.x * kPuzzleSize / w, p.y * kPuzzleSize / h))
        return false;
    Invalidate(false);
    if (puzzle_.Solved()) {
        // Ended before the message box opens, so the whole picture can be painted behind it.
        puzzleShown_ = false;
        Invalidate(false);
        ShowMessageBox(this, "Congratulations, you solved the puzzle!", "Puzzle", MB_OK);
    }
    return true;
}

LRESULT TPictureWindow::EvPictureLButtonDown(WPARAM keys, LPARAM point) {
    SetFocus();
    // The order decides who gets the click: leaving full screen, then zoom, then the puzzle, and
    // last a selection.
    if (fullScreen_) {
        EndFullScreen();
        return 0;
    }
    const TPoint p = PicturePoint(PointOf(point));
    if (zoomMode_) {
        ZoomAbout(p, +1);
        return 0;
    }
    if (puzzleShown_) {
        PuzzleClick(p);
        return 0;
    }
    if (canvas_.Empty())
        return 0;
    RemoveSelection();
    // Clamped up to the width and height themselves, as right and bottom are exclusive; otherwise
    // the last column and row could not be selected.
    anchor_ = last_ = {std::clamp(p.x, 0, canvas_.Width()), std::clamp(p.y, 0, canvas_.Height())};
    selection_ = {anchor_.x, anchor_.y, anchor_.x, anchor_.y};
    selecting_ = true;
    // Reached just for a selection drag; the mouse move handler extends the selection while
    // Tracking() holds.
    return TScrollWindow::EvLButtonDown(keys, point);
}

LRESULT TPictureWindow::EvPictureMouseMove(WPARAM keys, LPARAM point) {
    TScrollWindow::EvMouseMove(keys, point);
    if (!selecting_ || !Tracking())
        return 0;
    const TPoint raw = PicturePoint(PointOf(point));
    const TPoint p{std::clamp(raw.x, 0, canvas_.Width()), std::clamp(raw.y, 0, canvas_.Height())};
    if (p == last_)
        return 0;
    last_ = p;
    // Sorted, so a drag in any direction gives a normal rectangle: from 100, 80 to 40, 120 it is
    // 40, 80, 100, 120.
    selection_ = {std::min(anchor_.x, p.x), std::min(anchor_.y, p.y), std::max(anchor_.x, p.x),
                  std::max(anchor_.y, p.y)};
    selectionShown_ = true;
    Invalidate(false);
    return 0;
}

LRESULT TPictureWindow::EvPictureLButtonUp(WPARAM keys, LPARAM point) {
    TScrollWindow::EvLButtonUp(keys, point);
    if (!selecting_)
        return 0;
    selecting_ = false;
    const TPoint p = PicturePoint(PointOf(point));
    // Both directions must be within the slack: 4 across and 3 down is dropped, 5 across and 0
    // down stays, though it is empty as an area.
    if (selectionShown_ && std::abs(p.x - anchor_.x) <= kSelectSlack &&
        std::abs(p.y - anchor_.y) <= kSelectSlack)
        RemoveSelection();
    return 0;
}

LRESULT TPictureWindow::EvPictureRButtonDown(WPARAM, LPARAM point) {
    if (fullScreen_)
        EndFullScreen();
    else if (zoomMode_)
        ZoomAbout(PicturePoint(PointOf(point)), -1);
    return 0;
}

LRESULT TPictureWindow::EvPictureKeyDown(WPARAM vk, LPARAM) {
    // The key that ends full screen does nothing else, so F2 has to be pressed again for the
    // puzzle.
    if (fullScreen_)
        EndFullScreen();
    else if (vk == VK_F2)
        StartPuzzle();
    return 0;
}

LRESULT TPictureWindow::EvPictureSize(WPARAM type, LPARAM size) {
    TScrollWindow::EvSize(type, size);
    // Type 1 means minimised, where the client's size says nothing about the view; the range is
    // kept.
    if (type != 1)
        UpdateScrollRange();
    return 0;
}

// --- Full screen -----------------------------------------------------------------------

void TPictureWindow::FullScreen() {
    // The picture's window is always a frame's client: the frame puts its menu and bars
    // away and the window manager's frame too, and the client covers the screen.
    auto* frame = dynamic_cast<TFrameWindow*>(Parent());
    if (!frame || !IsCreated())
        return;
    // Set before the calls below, which read it: the size limit must already allow the whole
    // screen when the frame grows, and the range must count without scroll bars.
    fullScreen_ = true;
    LimitFrameSize();
    SetCursorShape(0);
    frame->SetFullScreen(true);
    UpdateScrollRange();
    SetTimer(kEdgeTimer, 2);
}

void TPictureWindow::EndFullScreen() {
    if (!fullScreen_)
        return;
    fullScreen_ = false;
    KillTimer(kEdgeTimer);
    SetCursorShape(zoomMode_ ? 3 : 0);
    if (auto* frame = dynamic_cast<TFrameWindow*>(Parent()))
        frame->SetFullScreen(false); // the frame takes its place and size back
    // Measured after the frame is back, since the limit is derived from the present sizes of frame
    // and client.
    LimitFrameSize();
    UpdateScrollRange();
}

LRESULT TPictureWindow::EvPictureTimer(WPARAM id, LPARAM) {
    if (id != kEdgeTimer || !fullScreen_)
        return 0;
    // Asking for the cursor on each tick, not on mouse moves, keeps the view scrolling while the
    // mouse rests at an edge.
    const TPoint c = GetCursorPos();
    const int sw = GetSystemMetricsScreenWidth(), sh = GetSystemMetricsScreenHeight();
    // On a screen 1024 wide, x below 10 scrolls left and x from 1014 on scrolls right; a corner
    // scrolls both ways. The step is in picture pixels, so at factor 2 it moves the view by 20
    // screen pixels.
    int dx = c.x < kEdge ? -kEdgeScroll : c.x >= sw - kEdge ? kEdgeScroll : 0;
    int dy = c.y < kEdge ? -kEdgeScroll : c.y >= sh - kEdge ? kEdgeScroll : 0;
    if (dx || dy)
        ScrollTo({position_.x + dx, position_.y + dy}, false);
    return 0;
}

// --- Copy and print --------------------------------------------------------------------

void TPictureWindow::CopyToClipboard() {
    if (canvas_.Empty())
        return;
    // A drag along one line leaves an empty selection, which copies the whole picture. Pixels come
    // from canvas_, so zoom and shuffled tiles do not affect the copy.
    TRect r = selectionShown_ && !selection_.IsEmpty()
                  ? selection_
                  : TRect{0, 0, canvas_.Width(), canvas_.Height()};
    std::vector<TRgbPixel> part;
    part.reserve(size_t(r.Width()) * size_t(r.Height()));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            part.push_back(canvas_.Pixel(x, y));
    SetClipboardPixels(part.data(), r.Width(), r.Height());
}

void TPictureWindow::Print(const char* title) {
    if (canvas_.Empty() || !Printer())
        return;
    // The printout holds a reference to canvas_, not a copy, so the picture must stay unchanged
    // until printing is done.
    TBitmapPrintout printout(title, canvas_);
    Printer()->Print(Parent() ? Parent() : this, printout, true);
}

TRect TBitmapPrintout::PlaceOnPage(TSize page, int width, int height) {
    // This also guards the divisions below against a zero width or height.
    if (width <= 0 || height <= 0 || page.cx <= 0 || page.cy <= 0)
        return {};
    // As wide as the page; a picture that would then run off the page is as high as it.
    int64_t w = page.cx, h = int64_t(page.cx) * height / width;
    // On a page of 2000x3000, a 400x300 picture becomes 2000x1500 and fits. One of 300x600 would
    // be 4000 high, so it becomes 1500x3000.
    if (h > page.cy) {
        h = page.cy;
        w = int64_t(page.cy) * width / height;
    }
    // A very flat picture can round to nothing: 5000x1 on a page 2000 wide gives height 0, raised
    // to 1.
    return {0, 0, int(std::max<int64_t>(w, 1)), int(std::max<int64_t>(h, 1))};
}

// The page number is ignored, so the same picture is drawn whichever page is asked for.
void TBitmapPrintout::PrintPage(int, TRect&, unsigned) {
    if (!DC || picture_.Empty())
        return;
    const TRect r = PlaceOnPage(PageSize, picture_.Width(), picture_.Height());
    DC->DrawPixels(r, picture_.Data(), picture_.Width(), picture_.Height(),
                   {0, 0, picture_.Width(), picture_.Height()});
}
