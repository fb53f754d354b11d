/*
 * Answers font questions from Qt's font database in the LOGFONT terms the program stores, with
 * face names passing through ANSI text. Faces and stored descriptions are measured with a font
 * built by FontOf, at a pixel size, while the sizes of a bitmap face are walked in points.
 */
#include "platform/ui/font_database.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "platform/ui/host_widget.h"

namespace {

// The reference size that the metrics of a scalable face are measured at.
constexpr int kReferencePixels = 100;

QFont FontOf(const std::string& face, int pixels) {
    QFont f(AnsiToQString(face));
    // Qt refuses a pixel size below 1, so a height of 0 is measured at 1 pixel.
    f.setPixelSize(std::max(pixels, 1));
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

} // namespace

std::vector<TFontFaceInfo> EnumFontFaces() {
    std::vector<TFontFaceInfo> out;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        TFontFaceInfo info;
        info.name = QStringToAnsi(family);
        // Outline faces count as TrueType, bitmap faces as raster fonts.
        info.fontType =
            QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        info.pitchAndFamily = QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH;
        QFontMetrics fm(FontOf(info.name, kReferencePixels));
        info.aveCharWidth = fm.averageCharWidth();
        info.height = fm.height();
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<LOGFONT> EnumFontSizes(const std::string& face) {
    std::vector<LOGFONT> out;
    const QString family = AnsiToQString(face);
    if (QFontDatabase::isSmoothlyScalable(family))
        return out;
    for (int pt : QFontDatabase::pointSizes(family)) {
        QFont f(family);
        f.setPointSize(pt);
        QFontMetrics fm(f);
        LOGFONT lf{};
        lf.lfHeight = int16_t(fm.height());
        lf.lfWidth = int16_t(fm.averageCharWidth());
        lf.lfWeight = 400;
        lf.lfPitchAndFamily = FIXED_PITCH;
        // At most 31 of the 32 bytes are copied; the last stays zero from the initialisation and
        // ends a long name.
        std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
        out.push_back(lf);
    }
    return out;
}

TFontCell MeasureFont(const LOGFONT& lf) {
    // A stored name may fill its 32 bytes without a terminator, so the search for its end stops at
    // the field.
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    // The sign of lfHeight is dropped: -16 and 16 both measure at 16 pixels.
    QFontMetrics fm(FontOf(face, std::abs(lf.lfHeight)));
    return {fm.averageCharWidth(), fm.height()};
}
