// The RIPscrip picture and the raster operations the commands draw with. The picture is
// 640 x 350 palette indices and the only copy of the screen: the window shows it through
// its colour table (indices 0-15 the RIP palette, 16-31 the text layer's fixed colours)
// and repaints what the canvas marks dirty. No window system here: engines and tests draw
// into it headless.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rip {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 350;
// The first index of the text layer's 16 fixed colours.
inline constexpr uint8_t kTextColourBase = 16;

// RGB (0xRRGGBB) of each of the 64 EGA colour numbers.
extern const std::array<uint32_t, 64> kEgaColours;
// The RIP palette at reset: EGA numbers of indices 0-15.
extern const std::array<uint8_t, 16> kDefaultPalette;

struct TRipPoint {
    int16_t x = 0, y = 0;
};

// Inclusive pixel rectangle; empty when right < left or bottom < top.
struct TRipRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left || bottom < top; }
};

enum class TRipRop : uint8_t { Copy, Xor, Or, And, Not };

// The pen: colour index, line style 0-4 (solid, dotted, dash-dot, dashed, user=dashed),
// width 1 or 2. A width-2 pen paints each pixel of the thin path as the 2 x 2 square
// whose top left it is.
struct TRipPen {
    uint8_t colour = 15;
    uint8_t style = 0;
    uint8_t width = 1;
};

// The brush: fill style 0-12 (0 solid index 0, 1 solid colour, 2-11 the fixed patterns, 12
// the user pattern), the fill colour and the user pattern's 8 rows (bit 7 leftmost). A
// pattern bit 1 paints the colour, 0 paints index 0.
struct TRipBrush {
    uint8_t style = 1;
    uint8_t colour = 15;
    std::array<uint8_t, 8> user{};
};

// The pen of a line style and thickness: any thickness above 1 draws 2 wide.
TRipPen RipLinePen(uint8_t colour, int style, int thickness);
// The brush of a fill style and colour; a style above 12 keeps the current brush (the user
// pattern stays whatever the style).
TRipBrush RipFillBrush(const TRipBrush& current, int style, uint8_t colour);

class TRipCanvas {
public:
    TRipCanvas();

    // --- Pixels ----------------------------------------------------------------------
    // 0 outside the picture.
    uint8_t Pixel(int x, int y) const;
    // Clipped to the picture; the raster operation applies.
    void SetPixel(int x, int y, uint8_t index, TRipRop rop = TRipRop::Copy);
    const uint8_t* Row(int y) const { return &pixels_[size_t(y) * kPictureWidth]; }
    uint8_t* Row(int y) { return &pixels_[size_t(y) * kPictureWidth]; }
    std::span<const uint8_t> Pixels() const { return pixels_; }
    void Clear(uint8_t index = 0);

    // --- What the window must repaint ------------------------------------------------
    void MarkDirty(const TRipRect& rect);
    void MarkAllDirty() { MarkDirty({0, 0, kPictureWidth - 1, kPictureHeight - 1}); }
    // The union of everything marked since the last call, clipped; then empty.
    TRipRect TakeDirty();

    // --- Drawing state ---------------------------------------------------------------
    void SetPen(const TRipPen& pen) { pen_ = pen; }
    const TRipPen& Pen() const { return pen_; }
    void SetBrush(const TRipBrush& brush) { brush_ = brush; }
    const TRipBrush& Brush() const { return brush_; }
    // Copy or XOR for the lines and shapes that follow.
    void SetRop(TRipRop rop) { rop_ = rop; }
    TRipRop Rop() const { return rop_; }

    // --- Palette: the EGA colour number of each of the indices 0-15 ------------------------
    // A palette display: changing an entry recolours everything drawn in that index, so
    // the whole picture is marked for repainting. A value of 64 or more names no colour
    // and leaves its entry as it was.
    void SetPalette(std::span<const uint8_t> egaNumbers);
    void SetPaletteEntry(int index, uint8_t egaNumber);
    const std::array<uint8_t, 16>& Palette() const { return palette_; }
    // 0xRRGGBB of a picture index: 0-15 through the palette, 16-31 the text layer's fixed
    // colours (the reset palette), anything else black.
    uint32_t IndexRgb(uint8_t index) const;
    // The window's colour table for the indices 0-31.
    std::array<uint32_t, 32> ColourTable() const;

    // --- Primitives (clipped to the picture) -------------------------------------------
    void MoveTo(int x, int y) { position_ = {int16_t(x), int16_t(y)}; }
    TRipPoint Position() const { return position_; }
    // From the position to x, y in the pen, the end pixel excluded; the position moves.
    void LineTo(int x, int y);
    // Elliptical arc inside the box (right and bottom exclusive) from the ray through
    // start to the ray through end, counter-clockwise, in the pen.
    void Arc(const TRipRect& box, TRipPoint start, TRipPoint end);
    // Outline in the pen, inside in the brush.
    void Pie(const TRipRect& box, TRipPoint start, TRipPoint end);
    void Ellipse(const TRipRect& box);
    // Alternate filling; the outline closes back to the first point.
    void Polygon(std::span<const TRipPoint> points);
    // Lines through the points in the pen as one path, back to the first when closed; the
    // last point's pixel is left out as in LineTo (a closed outline has it already).
    void Polyline(std::span<const TRipPoint> points, bool closed);
    void Rectangle(const TRipRect& box);
    // Inclusive rectangle in the brush, or in a given brush.
    void FillRect(const TRipRect& rect);
    void FillRect(const TRipRect& rect, const TRipBrush& brush);
    void FrameRect(const TRipRect& rect, uint8_t colour);
    // Copies the source rectangle so that its top left lands on x, y.
    void CopyBlock(const TRipRect& source, int x, int y);
    // The same combining the block with the picture under it.
    void CopyBlock(const TRipRect& source, int x, int y, TRipRop rop);
    // The border fill in the brush from x, y up to the border colour; the rows it filled
    // over the full width (empty when the seed is a border pixel or outside the picture).
    TRipRect FloodFill(int x, int y, uint8_t border);
    // Puts width x height indices (rows top to bottom) with their top left at x, y,
    // combined with the picture under them; what lands outside the picture is dropped.
    void PutImage(int x, int y, int width, int height, const uint8_t* pixels, TRipRop rop);
    // Each index i becomes i XOR 15.
    void InvertRect(const TRipRect& rect);

private:
    struct TSpan {
        int16_t left, right, y, dir;
    };
    // One pen path: each pixel is painted once however often the path passes it, so XOR
    // shapes cancel exactly when drawn twice.
    void BeginPath();
    void EndPath();
    void PathPixel(int x, int y, uint8_t index);
    void PlotPen(int x, int y);
    // Pixels from to to of row y in the brush, clipped to the picture.
    void PathBrushRow(int y, int from, int to);
    // The thin line from x0, y0 to x1, y1 with the pen's style; the end pixel when asked.
    void PathLine(int x0, int y0, int x1, int y1, bool withEnd);
    void PathCurve(const TRipRect& box, TRipPoint start, TRipPoint end, bool whole);
    void PathPolyline(std::span<const TRipPoint> points, bool closed, bool withLast);
    bool StyleOn();

    std::vector<uint8_t> pixels_;
    // Path stamps: a pixel whose stamp equals the path's generation is already painted.
    std::vector<uint16_t> stamps_;
    uint16_t generation_ = 0;
    unsigned styleStep_ = 0;
    TRipRect pathBounds_;
    std::vector<TSpan> spans_;
    std::vector<uint8_t> visited_;
    // The border fill's rows as bits (1 where the pixel is the border), made when a row is
    // first scanned and again after the fill changed it.
    std::vector<uint64_t> borderBits_;
    std::vector<uint8_t> borderBitsReady_;
    std::array<uint8_t, 16> palette_{};
    TRipRect dirty_;
    TRipPen pen_;
    TRipBrush brush_;
    TRipRop rop_ = TRipRop::Copy;
    TRipPoint position_;
};

} // namespace rip
