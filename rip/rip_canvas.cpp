#include "rip/rip_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace rip {

const std::array<uint32_t, 64> kEgaColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x000040, 0x0000C0, 0x008040, 0x0080C0, 0x800040, 0x8000C0, 0x808040, 0xC0C0FF,
    0x004000, 0x004080, 0x00C000, 0x00C080, 0x804000, 0x804080, 0x80C000, 0xC0FFC0,
    0x004040, 0x0040C0, 0x00C040, 0x00C0C0, 0x804040, 0x8040C0, 0x80C040, 0xC0FFFF,
    0x400000, 0x400080, 0x408000, 0x408080, 0xC00000, 0xC00080, 0xC08000, 0xFFC0C0,
    0x400040, 0x4000C0, 0x408040, 0x4080C0, 0xC00040, 0xC000C0, 0xC08040, 0xFFC0FF,
    0x404000, 0x404080, 0x40C000, 0x40C080, 0xC04000, 0xC04080, 0xC0C000, 0xFFFFC0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

const std::array<uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

constexpr std::array<std::array<uint8_t, 8>, 10> kPatterns = {{
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
}};

uint8_t Combine(uint8_t old, uint8_t index, TRipRop rop) {
    switch (rop) {
    case TRipRop::Copy:
        return index;
    case TRipRop::Xor:
        return old ^ index;
    case TRipRop::Or:
        return old | index;
    case TRipRop::And:
        return old & index;
    case TRipRop::Not:
        return index ^ 15;
    }
    return index;
}

// The brush's index at a picture pixel; patterns are aligned to the picture.
uint8_t BrushIndex(const TRipBrush& brush, int x, int y) {
    if (brush.style == 0)
        return 0;
    if (brush.style == 1 || brush.style > 12)
        return brush.colour;
    const auto& rows = brush.style == 12 ? brush.user : kPatterns[brush.style - 2];
    return (rows[y & 7] & (0x80 >> (x & 7))) ? brush.colour : 0;
}

TRipRect Clip(TRipRect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kPictureWidth - 1);
    r.bottom = std::min(r.bottom, kPictureHeight - 1);
    return r;
}

} // namespace

TRipCanvas::TRipCanvas() : pixels_(size_t(kPictureWidth) * kPictureHeight, 0) {}

uint8_t TRipCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight)
        return 0;
    return Row(y)[x];
}

void TRipCanvas::SetPixel(int x, int y, uint8_t index, TRipRop rop) {
    if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight)
        return;
    uint8_t& cell = Row(y)[x];
    cell = Combine(cell, index, rop);
    MarkDirty({x, y, x, y});
}

void TRipCanvas::Clear(uint8_t index) {
    std::fill(pixels_.begin(), pixels_.end(), index);
    MarkAllDirty();
}

void TRipCanvas::MarkDirty(const TRipRect& rect) {
    const TRipRect r = Clip(rect);
    if (r.Empty())
        return;
    if (dirty_.Empty()) {
        dirty_ = r;
        return;
    }
    dirty_.left = std::min(dirty_.left, r.left);
    dirty_.top = std::min(dirty_.top, r.top);
    dirty_.right = std::max(dirty_.right, r.right);
    dirty_.bottom = std::max(dirty_.bottom, r.bottom);
}

TRipRect TRipCanvas::TakeDirty() {
    const TRipRect r = dirty_;
    dirty_ = {};
    return r;
}

void TRipCanvas::LineTo(int x, int y) {
    // Thin solid line; styles and widths still to come.
    int x0 = position_.x, y0 = position_.y;
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, pen_.colour, rop_);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    MoveTo(x, y);
}

void TRipCanvas::Arc(const TRipRect&, TRipPoint, TRipPoint) {}
void TRipCanvas::Pie(const TRipRect&, TRipPoint, TRipPoint) {}
void TRipCanvas::Ellipse(const TRipRect&) {}
void TRipCanvas::Polygon(std::span<const TRipPoint>) {}

void TRipCanvas::Rectangle(const TRipRect& box) {
    FillRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1});
    FrameRect(box, pen_.colour);
}

void TRipCanvas::FillRect(const TRipRect& rect) {
    FillRect(rect, brush_);
}

void TRipCanvas::FillRect(const TRipRect& rect, const TRipBrush& brush) {
    const TRipRect r = Clip(rect);
    if (r.Empty())
        return;
    for (int y = r.top; y <= r.bottom; ++y) {
        uint8_t* row = Row(y);
        for (int x = r.left; x <= r.right; ++x)
            row[x] = BrushIndex(brush, x, y);
    }
    MarkDirty(r);
}

void TRipCanvas::FrameRect(const TRipRect& rect, uint8_t colour) {
    if (rect.Empty())
        return;
    for (int x = rect.left; x <= rect.right; ++x) {
        SetPixel(x, rect.top, colour, rop_);
        if (rect.bottom != rect.top)
            SetPixel(x, rect.bottom, colour, rop_);
    }
    for (int y = rect.top + 1; y < rect.bottom; ++y) {
        SetPixel(rect.left, y, colour, rop_);
        if (rect.right != rect.left)
            SetPixel(rect.right, y, colour, rop_);
    }
}

void TRipCanvas::CopyBlock(const TRipRect& source, int x, int y) {
    const TRipRect s = Clip(source);
    if (s.Empty())
        return;
    const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
    std::vector<uint8_t> block(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(Row(s.top + row) + s.left, width, &block[size_t(row) * width]);
    const int dx = x + (s.left - source.left), dy = y + (s.top - source.top);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            SetPixel(dx + col, dy + row, block[size_t(row) * width + col]);
}

TRipRect TRipCanvas::FloodFill(int, int, uint8_t) {
    return {};
}

void TRipCanvas::InvertRect(const TRipRect& rect) {
    const TRipRect r = Clip(rect);
    if (r.Empty())
        return;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            Row(y)[x] ^= 15;
    MarkDirty(r);
}

} // namespace rip
