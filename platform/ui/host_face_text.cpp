/*
 * Turns a face name and a cell height into a host font, and text in that font into a mask of ones
 * and zeros. Measuring, rendering and the query for the family all go through MakeFont, so they
 * agree on the font. Family chooses the name, MakeFont fits the size to the cell, and rendering
 * draws into an image whose alpha is then cut to single bits. Qt's application object must exist
 * before any of this is called.
 */
#include "platform/ui/host_face_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

namespace {

struct TStandIn {
    const char* face;
    std::vector<const char*> families;
    QFont::StyleHint hint;
};

// The families of a face stand in order of preference; the first one installed is taken.
const std::vector<TStandIn>& StandIns() {
    static const std::vector<TStandIn> list = {
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}, QFont::Serif},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}, QFont::SansSerif},
        {"Gothic", {"URW Gothic", "Liberation Sans", "DejaVu Sans"}, QFont::SansSerif},
        {"Script", {"Z003", "URW Chancery L", "Liberation Serif", "DejaVu Serif"}, QFont::Cursive},
    };
    return list;
}

QString Family(const THostFaceSpec& spec, QFont::StyleHint& hint) {
    const QStringList installed = QFontDatabase::families();
    // Set before the first return, since MakeFont passes the hint in uninitialised.
    hint = QFont::AnyStyle;
    if (installed.contains(QString::fromStdString(spec.face)))
        return QString::fromStdString(spec.face);
    for (const TStandIn& s : StandIns()) {
        if (spec.face != s.face)
            continue;
        hint = s.hint;
        for (const char* family : s.families)
            if (installed.contains(QString::fromUtf8(family)))
                return QString::fromUtf8(family);
    }
    // With nothing suitable installed the name goes through as asked, and Qt's own matching picks
    // a font by the hint.
    return QString::fromStdString(spec.face);
}

// The font whose ascent and descent make the cell height, as the window system sizes a
// face asked for by its cell.
QFont MakeFont(const THostFaceSpec& spec) {
    QFont::StyleHint hint;
    QFont font(Family(spec, hint));
    font.setStyleHint(hint, QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    const int height = std::max(spec.height, 1);
    font.setPixelSize(height);
    const QFontMetrics probe(font);
    const int cell = std::max(probe.ascent() + probe.descent(), 1);
    // Scales the size by what the trial font measured: for a height of 20 whose ascent and descent
    // make 23, 20 * 20 / 23 rounds to 17.
    font.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
    return font;
}

} // namespace

THostTextExtent MeasureHostFaceText(const THostFaceSpec& spec, const std::string& utf8) {
    const QFontMetrics metrics(MakeFont(spec));
    return {metrics.horizontalAdvance(QString::fromUtf8(utf8)), std::max(spec.height, 0)};
}

THostTextMask RenderHostFaceText(const THostFaceSpec& spec, const std::string& utf8) {
    THostTextMask mask;
    const QFont font = MakeFont(spec);
    const QFontMetrics metrics(font);
    const QString text = QString::fromUtf8(utf8);
    mask.height = std::max(spec.height, 0);
    const QRect ink = metrics.boundingRect(text);
    // right() is the last inked column, hence the 1: an advance of 30 with ink up to column 31
    // gives a width of 32.
    mask.width = std::max(metrics.horizontalAdvance(text), ink.right() + 1);
    // Empty text or a height of zero gives a mask without bits, and no image is made.
    if (mask.width <= 0 || mask.height <= 0) {
        mask.width = std::max(mask.width, 0);
        return mask;
    }
    QImage image(mask.width, mask.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        // On a transparent ground the alpha alone tells ink from paper; 128 and above counts as
        // ink.
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), text);
    }
    mask.bits.resize(size_t(mask.width) * size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < mask.width; ++x)
            mask.bits[size_t(y) * size_t(mask.width) + size_t(x)] = qAlpha(row[x]) >= 128;
    }
    return mask;
}

std::string HostFaceFamily(const THostFaceSpec& spec) {
    // QFontInfo names the font really matched, which may differ from the family asked for.
    return QFontInfo(MakeFont(spec)).family().toStdString();
}

bool HostFaceInstalled(const std::string& family) {
    return QFontDatabase::families().contains(QString::fromStdString(family));
}

} // namespace ui
