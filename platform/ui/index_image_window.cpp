/*
 * Shows a picture of one-byte pixels, each an index into a colour table, in a window that can be
 * scrolled over it. The pixels stay the caller's: only the pointer is kept, so they must live as
 * long as they are shown, and a change in them needs RepaintImage. Image coordinates are window
 * coordinates plus origin_, for painting and for the mouse alike. Mouse messages update the
 * pointer and button state first, then reach the ButtonDown, ButtonMove and ButtonUp hooks.
 */
#include "platform/ui/index_image_window.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "platform/ui/dc.h"

namespace {

// The mouse keys of a message's wParam.
constexpr WPARAM kKeyLeft = 0x0001, kKeyRight = 0x0002, kKeyMiddle = 0x0010;

// The words are signed, so a point left of or above the window stays negative.
TPoint PointOf(LPARAM point) {
    return {int16_t(LOWORD(point)), int16_t(HIWORD(point))};
}

} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TIndexImageWindow, TWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvButton),
    EV_MESSAGE(WM_LBUTTONUP, EvButton),
    EV_MESSAGE(WM_RBUTTONDOWN, EvButton),
    EV_MESSAGE(WM_RBUTTONUP, EvButton),
    EV_MESSAGE(WM_MBUTTONDOWN, EvButton),
    EV_MESSAGE(WM_MBUTTONUP, EvButton),
    EV_MESSAGE(WM_MOUSEMOVE, EvMove),
END_RESPONSE_TABLE;
// clang-format on

TIndexImageWindow::TIndexImageWindow(TWindow* parent) : TWindow(parent) {}

void TIndexImageWindow::SetupWindow() {
    TWindow::SetupWindow();
    // The pointer is followed with no button held too (the host may ask where it is).
    HostWidget()->setMouseTracking(true);
}

// The rows must follow each other without padding, width bytes each. With null pixels nothing is
// painted.
void TIndexImageWindow::SetImage(const uint8_t* pixels, int width, int height) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    if (IsCreated())
        Invalidate(false);
}

void TIndexImageWindow::SetColourTable(const std::vector<uint32_t>& colours) {
    // Cleared first so that a list shorter than the table leaves no old colours behind; entries
    // beyond the table are dropped.
    colours_.fill(0);
    std::copy_n(colours.begin(), std::min(colours.size(), colours_.size()), colours_.begin());
    if (IsCreated())
        Invalidate(false);
}

// Right and bottom are inside the area here, unlike in TRect: with the origin at 10, image columns
// 12 to 14 become the window range 2 to 5.
void TIndexImageWindow::RepaintImage(int left, int top, int right, int bottom) {
    if (IsCreated() && right >= left && bottom >= top)
        InvalidateRect(TRect(left - origin_.x, top - origin_.y, right + 1 - origin_.x,
                             bottom + 1 - origin_.y));
}

void TIndexImageWindow::SetOrigin(TPoint origin) {
    // Before the window exists the image's own size stands for the client area, so the origin can
    // only be 0, 0.
    const TRect client = IsCreated() ? GetClientRect() : TRect(0, 0, width_, height_);
    // An image 640 wide in a client of 200 scrolls to 440 at most; one that fits stays at 0.
    origin.x = std::clamp(origin.x, 0, std::max(width_ - client.Width(), 0));
    origin.y = std::clamp(origin.y, 0, std::max(height_ - client.Height(), 0));
    if (origin == origin_)
        return;
    origin_ = origin;
    if (IsCreated())
        Invalidate(false);
}

void TIndexImageWindow::SetBlock(bool shown, const TRect& block) {
    // The old block is repainted before block_ is overwritten, or its inversion would stay on the
    // screen. The 1 is taken off because RepaintImage includes its last row and column.
    if (blockShown_)
        RepaintImage(block_.left, block_.top, block_.right - 1, block_.bottom - 1);
    blockShown_ = shown;
    block_ = block;
    if (shown)
        RepaintImage(block.left, block.top, block.right - 1, block.bottom - 1);
}

// Gives the whole image through the table, whatever the origin and without the block; without
// pixels the result is all zeros.
std::vector<uint32_t> TIndexImageWindow::ShownPixels() const {
    std::vector<uint32_t> out(size_t(width_) * size_t(height_));
    for (size_t i = 0; pixels_ && i < out.size(); ++i)
        out[i] = colours_[pixels_[i]];
    return out;
}

std::vector<uint32_t> TIndexImageWindow::GrabWindow() const {
    std::vector<uint32_t> out;
    if (!HostWidget())
        return out;
    const QImage image = HostWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    out.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        // The mask drops the unused top byte, so the values are plain 0xRRGGBB.
        for (int x = 0; x < image.width(); ++x)
            out.push_back(line[x] & 0xFFFFFF);
    }
    return out;
}

void TIndexImageWindow::Paint(TDC& dc, bool, TRect& rect) {
    if (!pixels_ || width_ <= 0 || height_ <= 0)
        return;
    // The painted part of the window as image pixels.
    const int ox = origin_.x, oy = origin_.y;
    // Moves the damaged rectangle by the origin and cuts it to the image, so the loops below never
    // read outside the pixels.
    const TRect area(std::max(rect.left + ox, 0), std::max(rect.top + oy, 0),
                     std::min(rect.right + ox, width_), std::min(rect.bottom + oy, height_));
    if (area.IsEmpty())
        return;
    // Only the painted rows go through the table.
    std::vector<uint32_t> rgb(size_t(area.Width()) * size_t(area.Height()));
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* src = pixels_ + size_t(y) * size_t(width_);
        uint32_t* dst = &rgb[size_t(y - area.top) * size_t(area.Width())];
        for (int x = area.left; x < area.right; ++x)
            dst[x - area.left] = 0xFF000000u | colours_[src[x]];
    }
    // The block inverts the colours under it and leaves the alpha alone: 0xFFFF0000 becomes
    // 0xFF00FFFF.
    if (blockShown_)
        for (int y = std::max(block_.top, area.top); y < std::min(block_.bottom, area.bottom); ++y)
            for (int x = std::max(block_.left, area.left); x < std::min(block_.right, area.right);
                 ++x)
                rgb[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)] ^=
                    0xFFFFFF;
    dc.DrawPixels(TRect(area.left - ox, area.top - oy, area.right - ox, area.bottom - oy),
                  rgb.data(), area.Width(), area.Height(),
                  TRect(0, 0, area.Width(), area.Height()));
}

// Must run before the hooks, which are given pointer_ in image coordinates.
void TIndexImageWindow::Track(WPARAM keys, LPARAM point) {
    const TPoint p = PointOf(point);
    pointer_ = {p.x + origin_.x, p.y + origin_.y};
    buttons_ = ((keys & kKeyLeft) ? kLeftButton : 0) | ((keys & kKeyMiddle) ? kMiddleButton : 0) |
               ((keys & kKeyRight) ? kRightButton : 0);
}

LRESULT TIndexImageWindow::EvButton(WPARAM keys, LPARAM point) {
    Track(keys, point);
    const bool left = keys & kKeyLeft;
    // All the button messages come here, so a press or release of the left button is found by
    // comparing its key bit with leftDown_. A right click while the left is held changes only
    // buttons_ and the pointer.
    if (left && !leftDown_) {
        leftDown_ = true;
        ButtonDown(pointer_);
    } else if (!left && leftDown_) {
        leftDown_ = false;
        ButtonUp(pointer_);
    }
    return 0;
}

LRESULT TIndexImageWindow::EvMove(WPARAM keys, LPARAM point) {
    Track(keys, point);
    if (leftDown_)
        ButtonMove(pointer_);
    return 0;
}
