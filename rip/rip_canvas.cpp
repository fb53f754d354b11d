#include "rip/rip_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The brush's indices along picture row y, by x & 7; patterns are aligned to the picture.
std::array<uint8_t, 8> BrushRow(const TRipBrush& brush, int y) {
    std::array<uint8_t, 8> out{};
    if (brush.style == 0)
        return out;
    if (brush.style == 1 || brush.style > 12) {
        out.fill(brush.colour);
        return out;
    }
    const auto& rows = brush.style == 12 ? brush.user : kPatterns[brush.style - 2];
    for (int x = 0; x < 8; ++x)
        out[size_t(x)] = (rows[size_t(y & 7)] & (0x80 >> x)) ? brush.colour : 0;
    return out;
}

// Pixels from to to (inclusive, inside the row) of picture row y in the brush.
void FillBrushRow(uint8_t* row, int y, int from, int to, const TRipBrush& brush) {
    const std::array<uint8_t, 8> pattern = BrushRow(brush, y);
    if (brush.style <= 1 || brush.style > 12) {
        std::fill(row + from, row + to + 1, pattern[0]);
        return;
    }
    // Eight pixels a store: every block starting at a column with the same x & 7 is the
    // pattern read from the same place of the pattern written twice.
    std::array<uint8_t, 16> twice{};
    std::copy(pattern.begin(), pattern.end(), twice.begin());
    std::copy(pattern.begin(), pattern.end(), twice.begin() + 8);
    const uint8_t* block = twice.data() + (from & 7);
    int x = from;
    for (; x + 7 <= to; x += 8)
        std::memcpy(row + x, block, 8);
    for (; x <= to; ++x)
        row[x] = pattern[size_t(x & 7)];
}

// r grown to cover the rectangle (not empty) as well.
inline void Grow(TRipRect& r, int left, int top, int right, int bottom) {
    if (r.Empty()) {
        r = {left, top, right, bottom};
        return;
    }
    r.left = std::min(r.left, left);
    r.top = std::min(r.top, top);
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
}

TRipRect Clip(TRipRect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kPictureWidth - 1);
    r.bottom = std::min(r.bottom, kPictureHeight - 1);
    return r;
}

} // namespace

TRipCanvas::TRipCanvas()
    : pixels_(size_t(kPictureWidth) * kPictureHeight, 0), palette_(kDefaultPalette) {}

TRipPen RipLinePen(uint8_t colour, int style, int thickness) {
    return {colour, uint8_t(style >= 0 && style <= 4 ? style : 0), uint8_t(thickness > 1 ? 2 : 1)};
}

TRipBrush RipFillBrush(const TRipBrush& current, int style, uint8_t colour) {
    if (style < 0 || style > 12)
        return current;
    return {uint8_t(style), colour, current.user};
}

void TRipCanvas::SetPalette(std::span<const uint8_t> egaNumbers) {
    for (size_t i = 0; i < palette_.size() && i < egaNumbers.size(); ++i)
        if (egaNumbers[i] < kEgaColours.size())
            palette_[i] = egaNumbers[i];
    MarkAllDirty();
}

void TRipCanvas::SetPaletteEntry(int index, uint8_t egaNumber) {
    if (index < 0 || index >= int(palette_.size()) || egaNumber >= kEgaColours.size())
        return;
    palette_[size_t(index)] = egaNumber;
    MarkAllDirty();
}

uint32_t TRipCanvas::IndexRgb(uint8_t index) const {
    // The text layer's colours are fixed and in ANSI order (1 red, 4 blue), whatever the
    // RIP palette holds.
    static constexpr std::array<uint32_t, 16> kTextColours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (index < 16)
        return kEgaColours[palette_[index]];
    if (index < kTextColourBase + 16)
        return kTextColours[index - kTextColourBase];
    return 0;
}

std::array<uint32_t, 32> TRipCanvas::ColourTable() const {
    std::array<uint32_t, 32> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = IndexRgb(uint8_t(i));
    return table;
}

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
    Grow(dirty_, x, y, x, y);
}

void TRipCanvas::Clear(uint8_t index) {
    std::fill(pixels_.begin(), pixels_.end(), index);
    MarkAllDirty();
}

void TRipCanvas::MarkDirty(const TRipRect& rect) {
    const TRipRect r = Clip(rect);
    if (!r.Empty())
        Grow(dirty_, r.left, r.top, r.right, r.bottom);
}

TRipRect TRipCanvas::TakeDirty() {
    const TRipRect r = dirty_;
    dirty_ = {};
    return r;
}

// --- Pen paths ---------------------------------------------------------------------

namespace {

// Line-style masks, bit 15 first, stepped once per pixel along the path.
constexpr std::array<uint16_t, 5> kStyleMasks = {0xFFFF, 0xCCCC, 0xFE38, 0xFFC0, 0xFFC0};

// The filled ellipse of a box (right and bottom exclusive): the pixels whose centres lie
// inside the ellipse touching the box's edges, one span per row.
class TEllipseRows {
public:
    explicit TEllipseRows(const TRipRect& box)
        : left_(box.left), top_(box.top),
          w_(std::min<int64_t>(int64_t(box.right) - box.left, 1 << 15)),
          h_(std::min<int64_t>(int64_t(box.bottom) - box.top, 1 << 15)) {}
    bool Empty() const { return w_ <= 0 || h_ <= 0; }
    int Top() const { return top_; }
    int Bottom() const { return int(top_ + h_ - 1); }
    // The span of row y; false when the row holds none.
    bool Span(int y, int& a, int& b) const {
        if (Empty() || y < top_ || y > Bottom())
            return false;
        const int64_t v = 2 * int64_t(y) + 1 - (2 * int64_t(top_) + h_);
        const int64_t rem = w_ * w_ * h_ * h_ - v * v * w_ * w_;
        if (rem < 0)
            return false;
        const int64_t k = ISqrt(rem / (h_ * h_));
        const int64_t c = 2 * int64_t(left_) + w_ - 1; // doubled centre, less one
        a = int(FloorHalf(c - k + 1));
        b = int(FloorHalf(c + k));
        return a <= b;
    }
    // Doubled offset of a pixel centre from the ellipse's centre, y upward.
    void Offset(int x, int y, int64_t& dx, int64_t& dy) const {
        dx = 2 * int64_t(x) + 1 - (2 * int64_t(left_) + w_);
        dy = (2 * int64_t(top_) + h_) - (2 * int64_t(y) + 1);
    }
    TRipPoint CentrePixel() const {
        return {int16_t(left_ + (w_ - 1) / 2), int16_t(top_ + (h_ - 1) / 2)};
    }

private:
    static int64_t ISqrt(int64_t n) {
        int64_t r = int64_t(std::sqrt(double(n)));
        while (r * r > n)
            --r;
        while ((r + 1) * (r + 1) <= n)
            ++r;
        return r;
    }
    static int64_t FloorHalf(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

    int left_, top_;
    int64_t w_, h_;
};

// Counter-clockwise angle in [0, 2 pi) of an offset with y upward; 0 for no offset.
double Angle(double dx, double dy) {
    if (dx == 0 && dy == 0)
        return 0;
    const double a = std::atan2(dy, dx);
    return a < 0 ? a + 2 * M_PI : a;
}

// How far counter-clockwise a lies from the start angle, in [0, 2 pi).
double FromStart(double a, double start) {
    const double d = a - start;
    return d < 0 ? d + 2 * M_PI : d;
}

// The outline pixels of row y of an ellipse: the span's pixels that have a 4-neighbour
// outside it. Calls f(x) for each, left to right.
template <class F> void OutlineRow(const TEllipseRows& e, int y, F&& f) {
    int a, b;
    if (!e.Span(y, a, b))
        return;
    int a1, b1, a2, b2;
    int lo = a + 1, hi = b - 1; // pixels with both vertical neighbours inside
    if (e.Span(y - 1, a1, b1) && e.Span(y + 1, a2, b2)) {
        lo = std::max(lo, std::max(a1, a2));
        hi = std::min(hi, std::min(b1, b2));
    } else {
        lo = b + 1;
        hi = b;
    }
    if (lo > hi) {
        for (int x = a; x <= b; ++x)
            f(x);
        return;
    }
    for (int x = a; x < lo; ++x)
        f(x);
    for (int x = hi + 1; x <= b; ++x)
        f(x);
}

// The interior of row y: the span less its outline.
bool InteriorRow(const TEllipseRows& e, int y, int& lo, int& hi) {
    int a, b, a1, b1, a2, b2;
    if (!e.Span(y, a, b) || !e.Span(y - 1, a1, b1) || !e.Span(y + 1, a2, b2))
        return false;
    lo = std::max(a + 1, std::max(a1, a2));
    hi = std::min(b - 1, std::min(b1, b2));
    return lo <= hi;
}

// The wedge counter-clockwise from the start edge's direction to the end edge's (offsets
// from the centre pixel, y upward; equal directions: the whole turn). Which side of each
// edge's line a pixel lies on decides it exactly; only a pixel on one of the lines, or
// edges on one line, take the angles, so the result is the angles' everywhere: two
// angles of integer offsets off one line differ far more than their rounding.
class TWedge {
public:
    TWedge(int64_t sx, int64_t sy, int64_t ex, int64_t ey)
        : sx_(sx), sy_(sy), ex_(ex), ey_(ey), a0_(Angle(double(sx), double(sy))),
          span_(FromStart(Angle(double(ex), double(ey)), a0_)) {
        if (span_ == 0)
            span_ = 2 * M_PI;
        const int64_t turn = sx * ey - sy * ex;
        bySides_ = turn != 0;
        endBeyondHalf_ = turn < 0;
    }
    bool Contains(int64_t dx, int64_t dy) const {
        if (bySides_) {
            const int64_t fromStart = sx_ * dy - sy_ * dx, toEnd = dx * ey_ - dy * ex_;
            if (fromStart != 0 && toEnd != 0) {
                const bool beyondHalf = fromStart < 0;
                if (beyondHalf != endBeyondHalf_)
                    return !beyondHalf;
                return toEnd > 0;
            }
        }
        return FromStart(Angle(double(dx), double(dy)), a0_) <= span_;
    }
    // Decided by the sides of the two lines alone (the edges are not on one line).
    bool BySides() const { return bySides_; }
    // Where along the row of offset dy each edge's line crosses it (x offsets, within about
    // a pixel); how many of the two lines cross it at one place.
    int Crossings(int64_t dy, double out[2]) const {
        int n = 0;
        if (sy_ != 0)
            out[n++] = double(sx_) * double(dy) / double(sy_);
        if (ey_ != 0)
            out[n++] = double(ex_) * double(dy) / double(ey_);
        return n;
    }

private:
    int64_t sx_, sy_, ex_, ey_;
    double a0_, span_;
    bool bySides_ = false, endBeyondHalf_ = false;
};

struct TArcPixel {
    double along;
    int x, y;
};

// The outline pixels of the ellipse from the ray through start to the ray through end,
// counter-clockwise, in path order (equal rays give the whole ellipse from start).
std::vector<TArcPixel> ArcPixels(const TEllipseRows& e, TRipPoint start, TRipPoint end,
                                 bool whole) {
    int64_t sx, sy, ex, ey;
    e.Offset(start.x, start.y, sx, sy);
    e.Offset(end.x, end.y, ex, ey);
    const double a0 = Angle(double(sx), double(sy));
    double span = FromStart(Angle(double(ex), double(ey)), a0);
    if (whole || span == 0)
        span = 2 * M_PI;
    // The wedge's sides leave out the pixels off the arc without taking their angles.
    const TWedge wedge(sx, sy, ex, ey);
    const bool part = span < 2 * M_PI;
    std::vector<TArcPixel> out;
    // Rows beyond the picture are still walked so that the style keeps its phase, but
    // never more of them than an ellipse on a line's parameters can have.
    for (int y = e.Top(); y <= e.Bottom(); ++y)
        OutlineRow(e, y, [&](int x) {
            int64_t dx, dy;
            e.Offset(x, y, dx, dy);
            if (part && !wedge.Contains(dx, dy))
                return;
            const double along = FromStart(Angle(double(dx), double(dy)), a0);
            if (along <= span)
                out.push_back({along, x, y});
        });
    std::stable_sort(out.begin(), out.end(),
                     [](const TArcPixel& p, const TArcPixel& q) { return p.along < q.along; });
    return out;
}

} // namespace

void TRipCanvas::BeginPath() {
    if (stamps_.empty())
        stamps_.assign(pixels_.size(), 0);
    if (++generation_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        generation_ = 1;
    }
    styleStep_ = 0;
    pathBounds_ = {};
}

void TRipCanvas::EndPath() {
    MarkDirty(pathBounds_);
}

// Inline, as PlotPen and StyleOn: they run for every pixel of every pen path.
inline void TRipCanvas::PathPixel(int x, int y, uint8_t index) {
    if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight)
        return;
    const size_t at = size_t(y) * kPictureWidth + size_t(x);
    if (stamps_[at] == generation_)
        return;
    stamps_[at] = generation_;
    pixels_[at] = Combine(pixels_[at], index, rop_);
    Grow(pathBounds_, x, y, x, y);
}

void TRipCanvas::PathBrushRow(int y, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kPictureWidth - 1);
    if (y < 0 || y >= kPictureHeight || from > to)
        return;
    const std::array<uint8_t, 8> pattern = BrushRow(brush_, y);
    const size_t base = size_t(y) * kPictureWidth;
    uint8_t* row = &pixels_[base];
    uint16_t* stamps = &stamps_[base];
    const uint16_t generation = generation_;
    // Only pixels the path has not painted yet change, and only they count for its bounds.
    int first = from, last = to;
    while (first <= to && stamps[first] == generation)
        ++first;
    if (first > to)
        return;
    while (stamps[last] == generation)
        --last;
    // One loop for each raster operation, with no branch per pixel, so that it runs on
    // whole vectors.
    const auto paint = [&](auto combine) {
        for (int x = first; x <= last; ++x) {
            const uint8_t old = row[x];
            row[x] = stamps[x] == generation ? old : combine(old, pattern[size_t(x & 7)]);
            stamps[x] = generation;
        }
    };
    switch (rop_) {
    case TRipRop::Copy:
        paint([](uint8_t, uint8_t index) { return index; });
        break;
    case TRipRop::Xor:
        paint([](uint8_t old, uint8_t index) { return uint8_t(old ^ index); });
        break;
    default:
        paint([rop = rop_](uint8_t old, uint8_t index) { return Combine(old, index, rop); });
        break;
    }
    Grow(pathBounds_, first, y, last, y);
}

inline void TRipCanvas::PlotPen(int x, int y) {
    const int size = pen_.width > 1 ? 2 : 1;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            PathPixel(x + i, y + j, pen_.colour);
}

inline bool TRipCanvas::StyleOn() {
    const uint16_t mask = kStyleMasks[pen_.style < kStyleMasks.size() ? pen_.style : 0];
    const bool on = (mask >> (15 - (styleStep_ & 15))) & 1;
    ++styleStep_;
    return on;
}

void TRipCanvas::PathLine(int x0, int y0, int x1, int y1, bool withEnd) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        const bool last = x0 == x1 && y0 == y1;
        if (last && !withEnd)
            break;
        if (StyleOn())
            PlotPen(x0, y0);
        if (last)
            break;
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
}

void TRipCanvas::PathPolyline(std::span<const TRipPoint> points, bool closed, bool withLast) {
    if (points.empty())
        return;
    // Each vertex once, so the line style runs on around the corners.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        PathLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false);
    if (closed && points.size() > 2)
        PathLine(points.back().x, points.back().y, points[0].x, points[0].y, false);
    else if (withLast)
        PathLine(points.back().x, points.back().y, points.back().x, points.back().y, true);
}

void TRipCanvas::PathCurve(const TRipRect& box, TRipPoint start, TRipPoint end, bool whole) {
    const TEllipseRows e(box);
    for (const TArcPixel& p : ArcPixels(e, start, end, whole))
        if (StyleOn())
            PlotPen(p.x, p.y);
}

void TRipCanvas::LineTo(int x, int y) {
    BeginPath();
    PathLine(position_.x, position_.y, x, y, false);
    EndPath();
    MoveTo(x, y);
}

void TRipCanvas::Arc(const TRipRect& box, TRipPoint start, TRipPoint end) {
    BeginPath();
    PathCurve(box, start, end, false);
    EndPath();
}

void TRipCanvas::Pie(const TRipRect& box, TRipPoint start, TRipPoint end) {
    const TEllipseRows e(box);
    if (e.Empty())
        return;
    const std::vector<TArcPixel> arc = ArcPixels(e, start, end, false);
    if (arc.empty())
        return;
    const TRipPoint c = e.CentrePixel();
    // The outline first, then the inside on the pixels it left: XOR paints each once.
    BeginPath();
    PathLine(c.x, c.y, arc.front().x, arc.front().y, true);
    for (const TArcPixel& p : arc)
        if (StyleOn())
            PlotPen(p.x, p.y);
    PathLine(arc.back().x, arc.back().y, c.x, c.y, true);
    // The inside: the ellipse's pixels between the two edges as drawn, from the centre
    // pixel to the arc's end pixels, so no brush lies beyond an edge.
    const TWedge wedge(arc.front().x - c.x, c.y - arc.front().y, arc.back().x - c.x,
                       c.y - arc.back().y);
    const int top = std::max(e.Top(), 0), bottom = std::min(e.Bottom(), kPictureHeight - 1);
    for (int y = top; y <= bottom; ++y) {
        int lo, hi;
        if (!InteriorRow(e, y, lo, hi))
            continue;
        // Runs of the row inside the wedge, each in one go. Along a row each side of a line
        // changes once: between the pixels around the crossings (and the centre pixel) the
        // test is the same for every pixel, so the first of each stretch decides it.
        const int last = std::min(hi, kPictureWidth - 1);
        std::array<int, 14> breaks{};
        size_t count = 0;
        if (wedge.BySides()) {
            double crossings[2];
            const int n = wedge.Crossings(c.y - y, crossings);
            for (int i = 0; i < n; ++i) {
                const int at = c.x + int(std::floor(std::clamp(crossings[i], -4096.0, 4096.0)));
                for (int k = -2; k <= 3; ++k)
                    breaks[count++] = at + k;
            }
            if (y == c.y) {
                breaks[count++] = c.x;
                breaks[count++] = c.x + 1;
            }
        }
        const auto nextBreak = [&](int x) {
            if (!wedge.BySides())
                return x + 1;
            int next = last + 1;
            for (size_t i = 0; i < count; ++i)
                if (breaks[i] > x && breaks[i] < next)
                    next = breaks[i];
            return next;
        };
        int run = -1;
        for (int x = std::max(lo, 0); x <= last; x = nextBreak(x)) {
            const bool in = (x == c.x && y == c.y) || wedge.Contains(x - c.x, c.y - y);
            if (in && run < 0)
                run = x;
            if (!in && run >= 0) {
                PathBrushRow(y, run, x - 1);
                run = -1;
            }
        }
        if (run >= 0)
            PathBrushRow(y, run, last);
    }
    EndPath();
}

void TRipCanvas::Ellipse(const TRipRect& box) {
    const TEllipseRows e(box);
    if (e.Empty())
        return;
    BeginPath();
    PathCurve(box, {}, {}, true);
    const int top = std::max(e.Top(), 0), bottom = std::min(e.Bottom(), kPictureHeight - 1);
    for (int y = top; y <= bottom; ++y) {
        int lo, hi;
        if (InteriorRow(e, y, lo, hi))
            PathBrushRow(y, lo, hi);
    }
    EndPath();
}

void TRipCanvas::Polygon(std::span<const TRipPoint> points) {
    if (points.empty())
        return;
    BeginPath();
    PathPolyline(points, true, true);
    // Alternate filling: a pixel is inside when a ray from its centre crosses the edges an
    // odd number of times (vertices are pixel centres; each edge owns its upper end).
    int top = points[0].y, bottom = points[0].y;
    for (const TRipPoint& p : points) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, kPictureHeight - 1);
    std::vector<double> cuts;
    for (int y = top; y <= bottom; ++y) {
        cuts.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const TRipPoint& p = points[i];
            const TRipPoint& q = points[(i + 1) % points.size()];
            if ((p.y <= y) == (q.y <= y))
                continue;
            cuts.push_back(p.x + double(y - p.y) * (q.x - p.x) / double(q.y - p.y));
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
            const int a = std::max(int(std::ceil(cuts[i])), 0);
            const int b = std::min(int(std::floor(cuts[i + 1])), kPictureWidth - 1);
            PathBrushRow(y, a, b);
        }
    }
    EndPath();
}

void TRipCanvas::Polyline(std::span<const TRipPoint> points, bool closed) {
    BeginPath();
    PathPolyline(points, closed, false);
    EndPath();
}

void TRipCanvas::Rectangle(const TRipRect& box) {
    if (box.Empty())
        return;
    BeginPath();
    const std::array<TRipPoint, 4> corners = {{{int16_t(box.left), int16_t(box.top)},
                                               {int16_t(box.right), int16_t(box.top)},
                                               {int16_t(box.right), int16_t(box.bottom)},
                                               {int16_t(box.left), int16_t(box.bottom)}}};
    PathPolyline(corners, true, true);
    const TRipRect inside = Clip({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1});
    for (int y = inside.top; y <= inside.bottom; ++y)
        PathBrushRow(y, inside.left, inside.right);
    EndPath();
}

void TRipCanvas::FillRect(const TRipRect& rect) {
    FillRect(rect, brush_);
}

void TRipCanvas::FillRect(const TRipRect& rect, const TRipBrush& brush) {
    const TRipRect r = Clip(rect);
    if (r.Empty())
        return;
    for (int y = r.top; y <= r.bottom; ++y)
        FillBrushRow(Row(y), y, r.left, r.right, brush);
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
    CopyBlock(source, x, y, TRipRop::Copy);
}

void TRipCanvas::CopyBlock(const TRipRect& source, int x, int y, TRipRop rop) {
    // The part of the source outside the picture copies nothing; the block is taken whole
    // before it is put, so overlapping copies read the picture as it was.
    const TRipRect s = Clip(source);
    if (s.Empty())
        return;
    const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
    std::vector<uint8_t> block(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(Row(s.top + row) + s.left, width, &block[size_t(row) * size_t(width)]);
    const int64_t dx = int64_t(x) + (s.left - source.left), dy = int64_t(y) + (s.top - source.top);
    if (dx >= kPictureWidth || dy >= kPictureHeight || dx + width <= 0 || dy + height <= 0)
        return;
    PutImage(int(dx), int(dy), width, height, block.data(), rop);
}

void TRipCanvas::PutImage(int x, int y, int width, int height, const uint8_t* pixels, TRipRop rop) {
    if (width <= 0 || height <= 0 || !pixels)
        return;
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width - 1, kPictureWidth - 1);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height - 1, kPictureHeight - 1);
    if (left > right || top > bottom)
        return;
    for (int64_t py = top; py <= bottom; ++py) {
        uint8_t* out = Row(int(py));
        const uint8_t* in = pixels + size_t(py - y) * size_t(width) + size_t(left - x);
        for (int64_t px = left; px <= right; ++px)
            out[px] = Combine(out[px], in[px - left], rop);
    }
    MarkDirty({int(left), int(top), int(right), int(bottom)});
}

namespace {

constexpr int kRowWords = kPictureWidth / 64;
static_assert(kPictureWidth % 64 == 0);

// Bit x of the row's words is 1 where pixel x is the border.
void BorderBits(const uint8_t* row, uint8_t border, uint64_t* words) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(char(border));
    for (int w = 0; w < kRowWords; ++w) {
        uint64_t bits = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + w * 64 + part * 16));
            bits |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << (part * 16);
        }
        words[w] = bits;
    }
#else
    for (int w = 0; w < kRowWords; ++w) {
        uint64_t bits = 0;
        for (int b = 0; b < 64; ++b)
            bits |= uint64_t(row[w * 64 + b] == border) << b;
        words[w] = bits;
    }
#endif
}

// The first x from x rightwards whose bit is set (clear); -1 when there is none.
int NextBit(const uint64_t* words, int x, bool set) {
    if (x >= kPictureWidth)
        return -1;
    int w = x / 64;
    uint64_t v = (set ? words[w] : ~words[w]) & (~uint64_t(0) << (x % 64));
    for (;;) {
        if (v)
            return w * 64 + std::countr_zero(v);
        if (++w == kRowWords)
            return -1;
        v = set ? words[w] : ~words[w];
    }
}

// The last x from x leftwards whose bit is set; -1 when there is none.
int PreviousSetBit(const uint64_t* words, int x) {
    int w = x / 64;
    uint64_t v = words[w] & (~uint64_t(0) >> (63 - x % 64));
    for (;;) {
        if (v)
            return w * 64 + 63 - std::countl_zero(v);
        if (w-- == 0)
            return -1;
        v = words[w];
    }
}

} // namespace

TRipRect TRipCanvas::FloodFill(int seedX, int seedY, uint8_t border) {
    if (seedX < 0 || seedY < 0 || seedX >= kPictureWidth || seedY >= kPictureHeight)
        return {};
    if (Pixel(seedX, seedY) == border)
        return {};
    // The rows are scanned as bits; a brush that can paint the border index changes what
    // later scans of a filled row see, so such a row is read again.
    borderBits_.resize(size_t(kPictureHeight) * kRowWords);
    borderBitsReady_.assign(kPictureHeight, 0);
    const bool fillMakesBorder = border == 0 || border == brush_.colour;
    const auto bits = [&](int y) {
        uint64_t* words = &borderBits_[size_t(y) * kRowWords];
        if (!borderBitsReady_[size_t(y)]) {
            BorderBits(Row(y), border, words);
            borderBitsReady_[size_t(y)] = 1;
        }
        return words;
    };
    // The first column from x rightwards (leftwards) whose pixel is (is not) the border;
    // -1 when there is none.
    const auto scanRight = [&](int y, int x, bool isBorder) {
        return NextBit(bits(y), x, isBorder);
    };
    const auto scanLeft = [&](int y, int x) { return PreviousSetBit(bits(y), x); };
    const auto fill = [&](int y, int from, int to) {
        FillBrushRow(Row(y), y, from, to, brush_);
        if (fillMakesBorder)
            borderBitsReady_[size_t(y)] = 0;
    };
    visited_.assign(size_t(kPictureHeight) * (kPictureWidth / 8), 0);
    const auto visit = [&](int x, int y) {
        uint8_t& byte = visited_[size_t(y) * (kPictureWidth / 8) + size_t(x / 8)];
        const uint8_t bit = uint8_t(1u << (x % 8));
        const bool seen = byte & bit;
        byte |= bit;
        return seen;
    };
    spans_.clear();
    spans_.reserve(256);
    const auto push = [&](int l, int r, int y, int d) {
        spans_.push_back({int16_t(l), int16_t(r), int16_t(y), int16_t(d)});
    };

    const int bl = scanLeft(seedY, seedX), br = scanRight(seedY, seedX, true);
    const int left = bl < 0 ? 0 : bl + 1, right = br < 0 ? kPictureWidth - 1 : br - 1;
    fill(seedY, left, right);
    visit(left, seedY);
    if (seedY > 0)
        push(left, right, seedY - 1, -1);
    if (seedY < kPictureHeight - 1)
        push(left, right, seedY + 1, 1);
    int lowest = seedY, highest = seedY;
    while (!spans_.empty()) {
        const TSpan span = spans_.back();
        spans_.pop_back();
        const int l = span.left, r = span.right, y = span.y, d = span.dir;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        const int b = scanLeft(y, l);
        int x = b < 0 ? 0 : b + 1;
        if (x > l) {
            x = scanRight(y, l, false);
            if (x < 0 || x > r)
                continue;
        }
        if (x < l - 1)
            push(x, l - 2, y - d, -d);
        while (x <= r) {
            int e = scanRight(y, x, true);
            if (e < 0)
                e = kPictureWidth;
            if (!visit(x, y)) {
                fill(y, x, e - 1);
                if (y + d >= 0 && y + d < kPictureHeight)
                    push(x, e - 1, y + d, d);
                if (e > r + 2) {
                    push(r + 2, e - 1, y - d, -d);
                    break;
                }
            }
            x = e < kPictureWidth ? scanRight(y, e, false) : -1;
            if (x < 0 || x > r)
                break;
        }
    }
    const TRipRect rows{0, lowest, kPictureWidth - 1, highest};
    MarkDirty(rows);
    return rows;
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
