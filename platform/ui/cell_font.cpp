#include "platform/ui/cell_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

#include "platform/sys/codepage.h"
#include "platform/ui/dc.h"
#include "platform/ui/host_widget.h"

namespace {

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
}

TCellFont::~TCellFont() = default;

void TCellFont::DrawCells(TDC& dc, int x, int y, const uint8_t* chars, int count, TColorRef fg,
                          TColorRef bg, bool underline) const {
    if (count <= 0)
        return;
    QPainter& p = dc.Painter();
    p.fillRect(x, y, count * cellWidth_, cellHeight_, ToQColor(bg));
    p.setFont(*font_);
    p.setPen(ToQColor(fg));
    // Each glyph is clipped to its cell: box drawing and substituted glyphs are often
    // wider or taller than the cell, and what they left in a neighbour would stay there
    // when only that neighbour is drawn again.
    for (int i = 0; i < count; ++i) {
        uint8_t c = chars[i];
        char32_t u = charSet_ == 255 ? Cp437ToUnicode(c) : AnsiToUnicode(OemToAnsiChar(c));
        if (u == U' ' || u == 0)
            continue;
        const int left = x + i * cellWidth_;
        p.save();
        p.setClipRect(left, y, cellWidth_, cellHeight_, Qt::IntersectClip);
        p.drawText(left, y + ascent_, QString::fromUcs4(&u, 1));
        p.restore();
    }
    if (underline)
        p.fillRect(x, y + cellHeight_ - 1, count * cellWidth_, 1, ToQColor(fg));
}

void InvertRect(TDC& dc, const TRect& r) {
    QPainter& p = dc.Painter();
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(r.left, r.top, r.Width(), r.Height(), Qt::white);
    p.restore();
}
