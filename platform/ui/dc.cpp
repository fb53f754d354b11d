/*
 * Draws on Qt paint devices through a GDI-style interface of fonts, bitmaps and device contexts. A
 * derived context hands Begin a QPainter. Pen, brush and font then live in that painter, while
 * text colours, background mode, current position and text encoding live in the context. Drawing
 * calls dereference the painter unchecked, so Begin must have run first. Much of the code bridges
 * the places where Qt and GDI differ: the end points of lines, the size of outlines, text placed
 * by its top, and raster operations.
 */
#include "platform/ui/dc.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygon>
#include <QRawFont>

#include "platform/sys/resources.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window.h"

namespace {
// Entries are red, green, blue. The row number is the palette index that DefaultPaletteColor and
// NearestPaletteIndex work with, so rows can't be reordered.
constexpr uint8_t kDefaultPalette[kDefaultPaletteSize][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
} // namespace

TColorRef DefaultPaletteColor(int index) {
    if (index < 0 || index >= kDefaultPaletteSize)
        index = 0;
    return RGB(kDefaultPalette[index][0], kDefaultPalette[index][1], kDefaultPalette[index][2]);
}

int NearestPaletteIndex(TColorRef c) {
    // A value with 0x01 in its top byte carries a palette index in its low 16 bits and is its own
    // answer. An index of 20 or more falls through to the distance search.
    if ((c >> 24) == 0x01 && (c & 0xFFFF) < kDefaultPaletteSize)
        return int(c & 0xFFFF);
    int r, g, b;
    ColorToRgb(c, r, g, b);
    int best = 0;
    long bestDist = -1;
    // Least squared distance wins. For (200, 200, 200), entry 7 scores 3 * 64 = 192 and entry 8
    // scores 528, so 7 is returned. The strict comparison keeps the lower index on a tie: (64, 0,
    // 0) is 4096 from both entries 0 and 1 and gives 0.
    for (int i = 0; i < kDefaultPaletteSize; ++i) {
        const long dr = r - kDefaultPalette[i][0], dg = g - kDefaultPalette[i][1],
                   db = b - kDefaultPalette[i][2];
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist)
            best = i, bestDist = d;
    }
    return best;
}

// Starts from the application's font, so whatever the spec leaves empty or zero keeps that font's
// value. A point size wins over a height, and the sign of the height is dropped: -13 and 13 both
// ask for 13 pixels. Weights from 700 up become bold, all others normal.
TFont::TFont(const TFontSpec& spec)
    : font_(std::make_unique<QFont>(QApplication::font())), oem_(spec.oem) {
    if (!spec.face.empty())
        font_->setFamily(AnsiToQString(spec.face));
    if (spec.pointSize > 0)
        font_->setPointSize(spec.pointSize);
    else if (spec.height != 0)
        font_->setPixelSize(spec.height < 0 ? -spec.height : spec.height);
    font_->setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    font_->setItalic(spec.italic);
    font_->setUnderline(spec.underline);
}

TFont::~TFont() = default;

// Both fonts are built on the first call that needs them and live until the program ends, so
// callers may keep the reference. Any number but OEM_FIXED_FONT gives the system font.
const TFont& StockFont(HFONT font) {
    if (font == OEM_FIXED_FONT) {
        static const TFont oem([] {
            TFontSpec spec;
            spec.face = "DejaVu Sans Mono";
            spec.height = 14;
            spec.oem = true;
            return spec;
        }());
        return oem;
    }
    static const TFont system(TFontSpec{});
    return system;
}

// ---------------------------------------------------------------------------------------

TBitmap::TBitmap() : pixmap_(std::make_unique<QPixmap>()) {}
// pixmap_ points to a pixmap in each constructor, so an empty bitmap is a null QPixmap and not a
// null pointer. With copy operations declared and no move ones, moving a TBitmap copies it, which
// keeps this true.
TBitmap::TBitmap(int w, int h) : pixmap_(std::make_unique<QPixmap>(w, h)) {}
TBitmap::TBitmap(const TBitmap& o) : pixmap_(std::make_unique<QPixmap>(*o.pixmap_)) {}
TBitmap& TBitmap::operator=(const TBitmap& o) {
    *pixmap_ = *o.pixmap_;
    return *this;
}
TBitmap::~TBitmap() = default;

static TBitmap FromImage(const TResImage* img) {
    TBitmap b;
    if (!img)
        return b;
    // Each resource is decoded once: the windows made later share its pixels (a bitmap
    // drawn into gets its own copy).
    const QString key = QStringLiteral("zv-resource-%1").arg(quintptr(img));
    // The key is the address of the resource record, so it identifies a picture only as long as
    // records stay where they are. The cache may drop entries, in which case the picture is simply
    // decoded again.
    if (!QPixmapCache::find(key, &b.Host())) {
        b.Host().loadFromData(img->data, img->size);
        QPixmapCache::insert(key, b.Host());
    }
    return b;
}

TBitmap TBitmap::FromResource(uint16_t id) {
    return FromImage(FindResBitmap(id));
}
TBitmap TBitmap::FromIconResource(uint16_t id) {
    return FromImage(FindResIcon(id));
}
TBitmap TBitmap::FromFile(const std::string& path) {
    TBitmap b;
    if (!path.empty())
        b.Host().load(QString::fromStdString(path));
    return b;
}
bool TBitmap::IsNull() const {
    return pixmap_->isNull();
}
int TBitmap::Width() const {
    return pixmap_->width();
}
int TBitmap::Height() const {
    return pixmap_->height();
}

std::vector<TColorRef> TBitmap::Pixels() const {
    std::vector<TColorRef> out;
    if (pixmap_->isNull())
        return out;
    // The conversion gives one 32-bit value a pixel whatever the pixmap's own format, which is
    // what makes the cast of each scan line to QRgb valid. Each value is then repacked, as
    // TColorRef has its own byte order.
    const QImage img = pixmap_->toImage().convertToFormat(QImage::Format_RGB32);
    out.reserve(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out.push_back(RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
    }
    return out;
}

// ---------------------------------------------------------------------------------------

TDC::~TDC() {
    // A painter must finish before its device goes away, so a context has to be destroyed before
    // the widget or bitmap it draws on. A painter that isn't owned is left active for its owner.
    if (painter_ && owned_) {
        painter_->end();
        delete painter_;
    }
}

// Meant to be called once, from the constructor of a derived class: it overwrites painter_ without
// releasing an earlier one.
void TDC::Begin(QPainter* painter, bool owned) {
    painter_ = painter;
    owned_ = owned;
    InitDefaults();
}

void TDC::InitDefaults() {
    painter_->setPen(QPen(Qt::black, 1));
    painter_->setBrush(Qt::white);
    painter_->setFont(QApplication::font());
}

void TDC::SelectFont(const TFont& font) {
    // The encoding flag changes together with the font, because the text calls use it to choose
    // how to decode their bytes. Setting a font on the painter directly would leave oem_ as it
    // was.
    painter_->setFont(font.Host());
    oem_ = font.IsOem();
}
void TDC::SelectPen(TColorRef color, int width) {
    painter_->setPen(QPen(ToQColor(color), width));
}
void TDC::SelectNullPen() {
    painter_->setPen(Qt::NoPen);
}
void TDC::SelectBrush(TColorRef color) {
    painter_->setBrush(ToQColor(color));
}
void TDC::SelectNullBrush() {
    painter_->setBrush(Qt::NoBrush);
}

void TDC::LineTo(int x, int y) {
    // The end point is not drawn, as in the window system.
    if (x != pos_.x || y != pos_.y) {
        // Qt draws both end points, so the end is pulled back one pixel towards the start on each
        // axis that moves. From (2, 5) to (6, 5) the line handed to Qt ends at x = 5 and covers
        // four pixels. The current position still becomes (6, 5), so the next line starts on the
        // pixel left out here.
        int ex = x, ey = y;
        if (x > pos_.x)
            ex = x - 1;
        else if (x < pos_.x)
            ex = x + 1;
        if (y > pos_.y)
            ey = y - 1;
        else if (y < pos_.y)
            ey = y + 1;
        painter_->drawLine(pos_.x, pos_.y, ex, ey);
    }
    pos_ = {x, y};
}

void TDC::Rectangle(const TRect& r) {
    // Outline inside the rectangle, fill with the brush.
    const QPen pen = painter_->pen();
    // The fill covers the full rectangle and comes first, so that the outline lies on top of it.
    if (painter_->brush().style() != Qt::NoBrush)
        painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), painter_->brush());
    if (pen.style() != Qt::NoPen) {
        painter_->setBrush(Qt::NoBrush);
        // With a one-pixel pen Qt's outline reaches one pixel beyond the width and height it is
        // given. A 10 by 5 rectangle is passed as 9 by 4 to cover exactly 10 by 5 pixels. The
        // brush is off here because the inside is already filled.
        painter_->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
}

void TDC::FillRect(const TRect& r, TColorRef color) {
    painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
}

void TDC::FrameRect(const TRect& r, TColorRef color) {
    if (r.IsEmpty())
        return;
    const QColor c = ToQColor(color);
    // Four filled strips rather than an outline, so the selected pen and brush play no part. The
    // corners are painted twice, which doesn't matter with a plain colour; InvertFrame can't do
    // that.
    painter_->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    painter_->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    painter_->fillRect(QRect(r.left, r.top, 1, r.Height()), c);
    painter_->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

void TDC::Draw3dEdge(const TRect& r, bool raised) {
    if (r.IsEmpty())
        return;
    const QColor light(255, 255, 255), shadow(128, 128, 128);
    const QColor tl = raised ? light : shadow, br = raised ? shadow : light;
    painter_->fillRect(QRect(r.left, r.top, r.Width(), 1), tl);
    painter_->fillRect(QRect(r.left, r.top, 1, r.Height()), tl);
    // The bottom and right strips come last and so own the top-right and bottom-left corners.
    painter_->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
    painter_->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
}

void TDC::Polygon(const TPoint* points, int count) {
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    // Qt joins the last point to the first, so callers needn't repeat the first point.
    painter_->drawPolygon(poly);
}

void TDC::DrawFocusRect(const TRect& r) {
    // Saving and restoring the painter keeps the caller's pen and brush across the dotted outline.
    painter_->save();
    painter_->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter_->restore();
}

void TDC::TextOut(int x, int y, const std::string& text) {
    const QString s = oem_ ? OemToQString(text) : AnsiToQString(text);
    QFontMetrics fm(painter_->font());
    // The background box uses the same metrics as GetTextExtent, so measured and painted sizes
    // agree.
    if (bkMode_ == OPAQUE)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(bkColor_));
    const QPen saved = painter_->pen();
    painter_->setPen(ToQColor(textColor_));
    // Callers give the top of the text while Qt wants the baseline, hence the ascent: y = 100 with
    // an ascent of 12 draws at 112. Qt also colours text with the pen, so the line pen is swapped
    // out and put back afterwards.
    painter_->drawText(x, y + fm.ascent(), s);
    painter_->setPen(saved);
}

void TDC::TextOutCells(int x, int y, const std::string& text, int cellWidth) {
    const QString s = oem_ ? OemToQString(text) : AnsiToQString(text);
    const QFont& font = painter_->font();
    QFontMetrics fm(font);
    if (bkMode_ == OPAQUE)
        painter_->fillRect(QRect(x, y, cellWidth * int(s.size()), fm.height()), ToQColor(bkColor_));
    const QRawFont raw = QRawFont::fromFont(font);
    QList<quint32> glyphs = raw.glyphIndexesForString(s);
    const QPen saved = painter_->pen();
    painter_->setPen(ToQColor(textColor_));
    if (glyphs.size() != s.size()) { // not one glyph a character: no grid to keep
        painter_->drawText(x, y + fm.ascent(), s);
    } else {
        // Each glyph origin is computed from its index and not from the previous advance, so no
        // rounding error builds up. With cells of 8 pixels the third character starts at x + 16.
        QList<QPointF> positions(glyphs.size());
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            positions[i] = QPointF(x + double(i) * cellWidth, y + fm.ascent());
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // A glyph run carries its own underline flag and the raw font doesn't bring it along, so
        // it is copied from the font.
        run.setUnderline(font.underline());
        painter_->drawGlyphRun(QPointF(0, 0), run);
    }
    painter_->setPen(saved);
}

void TDC::DrawBitmap(int x, int y, const TBitmap& b) {
    if (!b.IsNull())
        painter_->drawPixmap(x, y, b.Host());
}

void TDC::BitBlt(int x, int y, int w, int h, const TBitmap& src, int sx, int sy, uint32_t rop) {
    // Zero or negative sizes must stop here, because Qt's drawPixmap takes them to mean the rest
    // of the picture.
    if (src.IsNull() || w <= 0 || h <= 0)
        return;
    // Any operation other than SRCAND and SRCPAINT is a plain copy. For a sprite over a
    // destination byte 0x5A, a white mask gives 0x5A & 0xFF = 0x5A and a black image 0x5A | 0x00 =
    // 0x5A, so the background stays. A black mask clears it to 0 and the image byte then comes
    // through.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (rop == SRCAND)
        mode = QPainter::RasterOp_SourceAndDestination;
    else if (rop == SRCPAINT)
        mode = QPainter::RasterOp_SourceOrDestination;
    const QPainter::CompositionMode saved = painter_->compositionMode();
    painter_->setCompositionMode(mode);
    painter_->drawPixmap(x, y, src.Host(), sx, sy, w, h);
    painter_->setCompositionMode(saved);
}

void TDC::DrawPixels(const TRect& dest, const uint32_t* pixels, int width, int height,
                     const TRect& source) {
    if (!pixels || width <= 0 || height <= 0 || dest.IsEmpty() || source.IsEmpty())
        return;
    // The image wraps the caller's memory without copying it, so the buffer must hold width *
    // height values and stay valid during the call. The top byte of each value is ignored in this
    // format.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(width) * 4,
                       QImage::Format_RGB32);
    const bool smooth = painter_->testRenderHint(QPainter::SmoothPixmapTransform);
    // Smoothing is switched off so that enlarged pixels keep hard edges, and the caller's setting
    // is put back at the end.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->drawImage(QRectF(dest.left, dest.top, dest.Width(), dest.Height()), image,
                        QRectF(source.left, source.top, source.Width(), source.Height()));
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void TDC::InvertFrame(const TRect& r) {
    if (r.IsEmpty())
        return;
    const QPainter::CompositionMode saved = painter_->compositionMode();
    painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
    const QColor c(Qt::white);
    painter_->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    // Inverting a pixel twice restores it, so no pixel may be covered twice. The sides leave out
    // the top and bottom rows: a 10 by 5 frame inverts 10 + 10 + 3 + 3 = 26 pixels. A frame one
    // pixel high or wide skips the strip that would fall on one already drawn. Calling this again
    // with the same rectangle removes the frame.
    if (r.Height() > 1)
        painter_->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    if (r.Height() > 2) {
        painter_->fillRect(QRect(r.left, r.top + 1, 1, r.Height() - 2), c);
        if (r.Width() > 1)
            painter_->fillRect(QRect(r.right - 1, r.top + 1, 1, r.Height() - 2), c);
    }
    painter_->setCompositionMode(saved);
}

void TDC::SetPixel(int x, int y, TColorRef color) {
    painter_->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

void TDC::DrawBitmapDisabled(int x, int y, const TBitmap& b) {
    if (b.IsNull())
        return;
    // The embossed look of a greyed button: the picture's shape in white, offset by one,
    // under the same shape in grey.
    QImage img = b.Host().toImage().convertToFormat(QImage::Format_ARGB32);
    // Both layers start transparent, so pixels that are skipped below leave the background as it
    // is. An opaque black pixel appears in both layers, while a light grey of 192 is over the
    // limit of 160 and appears in neither.
    QImage light(img.size(), QImage::Format_ARGB32), dark(img.size(), QImage::Format_ARGB32);
    light.fill(Qt::transparent);
    dark.fill(Qt::transparent);
    for (int yy = 0; yy < img.height(); ++yy) {
        for (int xx = 0; xx < img.width(); ++xx) {
            QRgb p = img.pixel(xx, yy);
            if (qAlpha(p) < 128)
                continue;
            // Only the darker parts of the picture show, as outlines do.
            if (qGray(p) < 160) {
                dark.setPixel(xx, yy, qRgb(128, 128, 128));
                light.setPixel(xx, yy, qRgb(255, 255, 255));
            }
        }
    }
    // White goes first so that the grey shape covers it where the two overlap.
    painter_->drawImage(x + 1, y + 1, light);
    painter_->drawImage(x, y, dark);
}

TTextMetrics TDC::GetTextMetrics() const {
    QFontMetrics fm(painter_->font());
    TTextMetrics tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    // Fonts can report a negative leading, which is raised to zero.
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

TSize TDC::GetTextExtent(const std::string& text) const {
    QFontMetrics fm(painter_->font());
    // Decodes the text as TextOut does, so the width fits what is drawn with the font now
    // selected.
    return {fm.horizontalAdvance(oem_ ? OemToQString(text) : AnsiToQString(text)), fm.height()};
}

TPaintDC::TPaintDC(TWindow& window) {
    QWidget* w = window.HostWidget();
    auto* p = new QPainter(w);
    Begin(p, true);
    // The rectangle is the whole widget and not just the part that needs repainting. Qt allows
    // painting on a widget only during its paint event, so the context must be gone before that
    // event ends.
    rect_ = TRect(0, 0, w ? w->width() : 0, w ? w->height() : 0);
}

TMemoryDC::TMemoryDC(TBitmap& bitmap) {
    // Draws straight into the bitmap's own pixmap; the bitmap has to outlive the context.
    Begin(new QPainter(&bitmap.Host()), true);
}
