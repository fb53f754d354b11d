// Device contexts and the drawing objects the system's windows paint with.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/win_defs.h"

class QPainter;
class QPixmap;
class QFont;
class TWindow;

// A font as the program describes one (height in pixels, negative for the character
// height without internal leading).
struct TFontSpec {
    std::string face;
    int height = 0;
    int weight = 400; // 700 bold
    bool italic = false;
    bool underline = false;
    int pointSize = 0; // when non-zero, used instead of height
    bool oem = false;  // its texts are code-page-437 bytes, not Windows-1252
};

class TFont {
public:
    explicit TFont(const TFontSpec& spec);
    ~TFont();
    const QFont& Host() const { return *font_; }
    bool IsOem() const { return oem_; }

private:
    std::unique_ptr<QFont> font_;
    bool oem_;
};

// Stock fonts by number; a font handle fits the wParam of WM_SETFONT. The OEM fixed font
// is a monospace face with every glyph of code page 437, and a control or device context
// that uses it takes its texts as code-page-437 bytes. 0 is the dialog's own font.
using HFONT = uint16_t;
enum : HFONT { OEM_FIXED_FONT = 10 };
const TFont& StockFont(HFONT font);

// A bitmap or icon from the program's resources (or made in memory).
class TBitmap {
public:
    TBitmap(); // empty
    // From the bitmap resource of that number; empty when there is none.
    static TBitmap FromResource(uint16_t id);
    static TBitmap FromIconResource(uint16_t id);
    // A picture file (BMP and the other formats the host reads); empty when it cannot be read.
    static TBitmap FromFile(const std::string& path);
    TBitmap(int width, int height);
    TBitmap(const TBitmap&);
    TBitmap& operator=(const TBitmap&);
    ~TBitmap();
    bool IsNull() const;
    int Width() const;
    int Height() const;
    // The colours of all pixels, row by row (empty for an empty bitmap).
    std::vector<TColorRef> Pixels() const;
    const QPixmap& Host() const { return *pixmap_; }
    QPixmap& Host() { return *pixmap_; }

private:
    std::unique_ptr<QPixmap> pixmap_;
};

enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Raster operations of BitBlt: copy, AND and OR of source and destination. Sprites draw
// their mask (white where transparent) with SRCAND, then their image (black there) with
// SRCPAINT.
enum : uint32_t { SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6 };

struct TTextMetrics {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

class TDC {
public:
    virtual ~TDC();
    QPainter& Painter() { return *painter_; }

    void SetTextColor(TColorRef c) { textColor_ = c; }
    void SetBkColor(TColorRef c) { bkColor_ = c; }
    void SetBkMode(int mode) { bkMode_ = mode; }
    void SelectFont(const TFont& font);
    // Pen for lines and outlines; brush for fills.
    void SelectPen(TColorRef color, int width = 1);
    void SelectNullPen();
    void SelectBrush(TColorRef color);
    void SelectNullBrush();

    void MoveTo(int x, int y) { pos_ = {x, y}; }
    void LineTo(int x, int y);
    void Rectangle(const TRect& r);
    void FillRect(const TRect& r, TColorRef color);
    void FrameRect(const TRect& r, TColorRef color);
    // A filled polygon: outlined with the pen, filled with the brush.
    void Polygon(const TPoint* points, int count);
    // The dotted rectangle of the keyboard focus.
    void DrawFocusRect(const TRect& r);
    // A raised (or sunken) 3-D edge: light on top and left, shadow on bottom and right.
    void Draw3dEdge(const TRect& r, bool raised);
    void TextOut(int x, int y, const std::string& ansiText);
    // Each character in its own cell of the given width (a fixed-pitch text that must stay
    // on a grid: the face's own advance is seldom a whole number of pixels).
    void TextOutCells(int x, int y, const std::string& ansiText, int cellWidth);
    void DrawBitmap(int x, int y, const TBitmap& bitmap);
    void DrawBitmapDisabled(int x, int y, const TBitmap& bitmap);
    // Copies the w by h block at (sx, sy) of the bitmap to (x, y), combined with what is
    // there by the raster operation.
    void BitBlt(int x, int y, int w, int h, const TBitmap& src, int sx, int sy,
                uint32_t rop = SRCCOPY);
    void SetPixel(int x, int y, TColorRef color);
    // The source rectangle of a picture of 0xRRGGBB pixels (width x height, row by row),
    // stretched (nearest pixel) to the destination rectangle.
    void DrawPixels(const TRect& dest, const uint32_t* pixels, int width, int height,
                    const TRect& source);
    // A one-pixel frame drawn by inverting what is there.
    void InvertFrame(const TRect& r);
    TTextMetrics GetTextMetrics() const;
    TSize GetTextExtent(const std::string& ansiText) const;

protected:
    TDC() = default;
    void Begin(QPainter* painter, bool owned);
    void InitDefaults();

private:
    QPainter* painter_ = nullptr;
    bool owned_ = false;
    bool oem_ = false; // the selected font takes code-page-437 texts
    TColorRef textColor_ = 0;
    TColorRef bkColor_ = RGB(255, 255, 255);
    int bkMode_ = OPAQUE;
    TPoint pos_;
};

// Painting inside WM_PAINT.
class TPaintDC : public TDC {
public:
    explicit TPaintDC(TWindow& window);
    TRect PaintRect() const { return rect_; }

private:
    TRect rect_;
};

// Drawing on an image (off-screen, for bitmaps and tests).
class TMemoryDC : public TDC {
public:
    explicit TMemoryDC(TBitmap& bitmap);
};

// Maps a colour value (RGB, palette index of the 20-colour default palette, or a system
// colour) to red, green and blue.
void ColorToRgb(TColorRef c, int& r, int& g, int& b);
// The system's default palette: 20 entries, the 16 VGA colours with four more at 8 to 11.
inline constexpr int kDefaultPaletteSize = 20;
// The RGB value of an entry (entry 0 for an index out of range).
TColorRef DefaultPaletteColor(int index);
// The entry nearest to a colour (a palette index of the default palette is itself).
int NearestPaletteIndex(TColorRef color);
