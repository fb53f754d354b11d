#include "platform/ui/cell_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cstring>

#include "platform/sys/codepage.h"
#include "platform/ui/dc.h"
#include "platform/ui/host_widget.h"

namespace {

char32_t CharOf(uint8_t c, uint8_t charSet) {
    return charSet == 255 ? Cp437ToUnicode(c) : AnsiToUnicode(OemToAnsiChar(c));
}

QString FaceOf(const LOGFONT& f) {
    const QString asked = QString::fromUtf8(f.lfFaceName, int(strnlen(f.lfFaceName, 32)));
    if (!asked.isEmpty() && QFontDatabase::families().contains(asked) &&
        QFontDatabase::isFixedPitch(asked))
        return asked;
    return QString::fromLatin1(kTerminalFallbackFace);
}

} // namespace

TCellFont::TCellFont(const LOGFONT& f) : font_(std::make_unique<QFont>(FaceOf(f))) {
    font_->setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font_->setFixedPitch(true);
    font_->setKerning(false);
    font_->setWeight(f.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font_->setItalic(f.lfItalic != 0);
    charSet_ = f.lfCharSet;
    int height = f.lfHeight == 0 ? 16 : f.lfHeight;
    if (height < 0) {
        font_->setPixelSize(-height);
    } else {
        // The largest pixel size whose line fits into the cell height asked for.
        int px = height;
        for (; px > 4; --px) {
            font_->setPixelSize(px);
            if (QFontMetrics(*font_).height() <= height)
                break;
        }
        font_->setPixelSize(px);
    }
    QFontMetrics m(*font_);
    cellWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char('A')));
    cellHeight_ = std::max(1, m.height());
    // The underscore sits below the font's descent at some sizes; the baseline goes up
    // far enough to keep it inside the cell, or it would be cut off.
    const int underscoreBottom = m.tightBoundingRect(QStringLiteral("_")).bottom();
    ascent_ = std::max(1, std::min(m.ascent(), cellHeight_ - 1 - underscoreBottom));
    raw_ = std::make_unique<QRawFont>(QRawFont::fromFont(*font_));
    if (!raw_->isValid())
        return;
    for (int c = 0; c < 256; ++c) {
        const char32_t u = CharOf(uint8_t(c), charSet_);
        if (u == U' ' || u == 0)
            continue;
        const QList<quint32> g = raw_->glyphIndexesForString(QString::fromUcs4(&u, 1));
        if (g.size() != 1 || g[0] == 0)
            continue;
        if (InkInsideCell(g[0]))
            glyphs_[size_t(c)] = g[0];
    }
}

// Whether every inked pixel of the glyph, drawn at the baseline of a cell, lies inside it.
bool TCellFont::InkInsideCell(uint32_t glyph) const {
    const QImage ink = raw_->alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    const QRectF box = raw_->boundingRect(glyph);
    if (ink.isNull() || box.width() != ink.width() || box.height() != ink.height())
        return false;
    const int left = int(box.left()), top = int(box.top()) + ascent_;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            const int v = ink.format() == QImage::Format_Indexed8 ? ink.pixelIndex(x, y)
                                                                  : qAlpha(ink.pixel(x, y));
            if (v &&
                (left + x < 0 || left + x >= cellWidth_ || top + y < 0 || top + y >= cellHeight_))
                return false;
        }
    return true;
}

TCellFont::~TCellFont() = default;

void TCellFont::DrawCells(TDC& dc, int x, int y, const uint8_t* chars, int count, TColorRef fg,
                          TColorRef bg, bool underline) const {
    if (count <= 0)
        return;
    QPainter& p = dc.Painter();
    const QColor text = ToQColor(fg);
    p.fillRect(x, y, count * cellWidth_, cellHeight_, ToQColor(bg));
    p.setPen(text);
    // The glyphs that stay inside their cells go out as one run.
    QList<quint32> indexes;
    QList<QPointF> positions;
    bool others = false;
    for (int i = 0; i < count; ++i) {
        if (uint32_t g = glyphs_[chars[i]]) {
            indexes.append(g);
            positions.append(QPointF(x + i * cellWidth_, y + ascent_));
        } else if (chars[i] != ' ' && chars[i] != 0) {
            others = true;
        }
    }
    if (!indexes.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(*raw_);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    // Each other glyph is clipped to its cell: box drawing and substituted glyphs are often
    // wider or taller than the cell, and what they left in a neighbour would stay there
    // when only that neighbour is drawn again.
    if (others) {
        p.setFont(*font_);
        for (int i = 0; i < count; ++i) {
            const uint8_t c = chars[i];
            if (glyphs_[c])
                continue;
            const char32_t u = CharOf(c, charSet_);
            if (u == U' ' || u == 0)
                continue;
            const int left = x + i * cellWidth_;
            p.save();
            p.setClipRect(left, y, cellWidth_, cellHeight_, Qt::IntersectClip);
            p.drawText(left, y + ascent_, QString::fromUcs4(&u, 1));
            p.restore();
        }
    }
    if (underline)
        p.fillRect(x, y + cellHeight_ - 1, count * cellWidth_, 1, text);
}

void InvertRect(TDC& dc, const TRect& r) {
    QPainter& p = dc.Painter();
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(r.left, r.top, r.Width(), r.Height(), Qt::white);
    p.restore();
}
