/*
 * Draws text with Qt into an 8-bit grey image and hands it out as packed 1-bit rows. The
 * constructor settles the font first, because the line height, the ascent and, for a height of 0,
 * the image's own height are measured from it. TabbedTextOut draws with the same font, adding to
 * what is there until Clear, and ReadRow thresholds the pixels.
 */
#include "platform/ui/mono_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

#include "platform/ui/cell_font.h"

std::string MonoImageFace(const LOGFONT& font) {
    // The name may fill its array with no terminating zero, so the length is bounded.
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    if (font.lfCharSet == 255 || face == "Terminal")
        return kTerminalFallbackFace;
    if (face == "Arial")
        return "Liberation Sans";
    return face;
}

TMonoImage::TMonoImage(int width, int height, const LOGFONT& f)
    : width_(std::max(1, width)),
      font_(std::make_unique<QFont>(QString::fromStdString(MonoImageFace(f)))) {
    font_->setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font_->setHintingPreference(QFont::PreferFullHinting);
    font_->setKerning(false);
    font_->setWeight(f.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font_->setItalic(f.lfItalic != 0);
    font_->setUnderline(f.lfUnderline != 0);
    const int asked = f.lfHeight == 0 ? 16 : f.lfHeight;
    // A negative height is the character size itself, so -16 sets 16 pixels; a positive one is a
    // cell height the whole line must fit.
    if (asked < 0) {
        font_->setPixelSize(-asked);
    } else {
        // The largest pixel size whose line fits the cell height asked for.
        int px = asked;
        for (; px > 2; --px) {
            font_->setPixelSize(px);
            if (QFontMetrics(*font_).height() <= asked)
                break;
        }
        // Matters when no size fitted: px is then 2, but the last size set was 3.
        font_->setPixelSize(px);
    }
    if (f.lfWidth > 0) {
        const int natural = std::max(1, QFontMetrics(*font_).averageCharWidth());
        // Stretch is a percentage: a width of 6 against a natural 8 gives 75.
        font_->setStretch(std::clamp(f.lfWidth * 100 / natural, 1, 4000));
    }
    const QFontMetrics m(*font_);
    textHeight_ = std::max(1, m.height());
    ascent_ = m.ascent();
    height_ = height > 0 ? height : textHeight_;
    image_ = std::make_unique<QImage>(width_, height_, QImage::Format_Grayscale8);
    Clear();
}

TMonoImage::~TMonoImage() = default;

void TMonoImage::Clear() {
    image_->fill(255);
}

void TMonoImage::TabbedTextOut(int x, int y, std::string_view utf8, std::span<const int> tabStops) {
    QPainter p(image_.get());
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(*font_);
    p.setPen(Qt::black);
    const QFontMetrics m(*font_);
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    int pen = 0; // from x
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            int next = -1;
            for (int stop : tabStops)
                if (stop > pen) {
                    next = stop;
                    break;
                }
            // Past the last stop the last interval repeats: with stops 40 and 100 and the pen at
            // 130, the step is 60 and the next stop 160. With fewer than two stops the step is
            // eight average characters.
            if (next < 0) {
                const int last = tabStops.empty() ? 0 : tabStops.back();
                const int step = tabStops.size() >= 2
                                     ? tabStops.back() - tabStops[tabStops.size() - 2]
                                     : std::max(1, 8 * m.averageCharWidth());
                next = last + ((pen - last) / step + 1) * step;
            }
            pen = next;
        }
        p.drawText(x + pen, y + ascent_, parts[i]);
        pen += m.horizontalAdvance(parts[i]);
    }
}

void TMonoImage::ReadRow(int y, uint8_t* bits) const {
    const int bytes = (width_ + 7) / 8;
    // A row outside the image reads as blank.
    std::memset(bits, 0, size_t(bytes));
    if (y < 0 || y >= height_)
        return;
    const uchar* line = image_->constScanLine(y);
    for (int x = 0; x < width_; ++x)
        if (line[x] < 128)
            bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
}
