/*
 * Moves text and pictures between the program's own forms (byte strings, pixel arrays) and the
 * host's clipboard. Text becomes Unicode on the way out and returns to its byte set on the way in;
 * pictures travel as QImage. The text getters first ask ClipboardHasText, which keeps its last
 * answer until the clipboard signals a change. Getters empty their outputs before anything can
 * fail, so a false result leaves no old data behind.
 */
#include "platform/ui/clipboard.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "platform/sys/codepage.h"

namespace {

// Text for other programs: the control bytes (line ends, tabs) are the controls
// themselves, not the glyphs the screen draws for them.
QString OemTextToUnicode(std::string_view cp437) {
    QString text;
    text.reserve(int(cp437.size()));
    for (char c : cp437) {
        const auto b = uint8_t(c);
        // Byte 0x0A stays U+000A, so a line end remains one, while 0x80 goes through the table and
        // becomes U+00C7.
        const char32_t u = b < 0x20 || b == 0x7F ? char32_t(b) : Cp437ToUnicode(b);
        text.append(QChar(char16_t(u))); // every character of the set is in the basic plane
    }
    return text;
}

} // namespace

bool SetClipboardOemText(std::string_view cp437) {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c)
        return false;
    c->setText(OemTextToUnicode(cp437));
    return true;
}

bool GetClipboardOemText(std::string& cp437) {
    cp437.clear();
    if (!ClipboardHasText())
        return false;
    cp437 = Utf8ToCp437(QApplication::clipboard()->text().toStdString());
    return true;
}

bool SetClipboardAnsiText(std::string_view ansi) {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c)
        return false;
    c->setText(QString::fromStdString(AnsiToUtf8(ansi)));
    return true;
}

bool GetClipboardAnsiText(std::string& ansi) {
    ansi.clear();
    if (!ClipboardHasText())
        return false;
    ansi = Utf8ToAnsi(QApplication::clipboard()->text().toStdString());
    return true;
}

bool ClipboardHasText() {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c)
        return false;
    // Asked by command enabling many times a second: the answer is kept until the clipboard
    // says it changed, since asking another program's clipboard is a round trip each time.
    static QClipboard* watched = nullptr;
    // -1: not asked since the last change; 0: no text; 1: text that is not empty.
    static int known = -1;
    if (watched != c) {
        watched = c;
        known = -1;
        QObject::connect(c, &QClipboard::dataChanged, [] { known = -1; });
        // Forgetting a destroyed clipboard makes the next call connect again, even if a new one
        // sits at the same address.
        QObject::connect(c, &QObject::destroyed, [] {
            watched = nullptr;
            known = -1;
        });
    }
    if (known < 0) {
        const QMimeData* d = c->mimeData();
        known = d && d->hasText() && !c->text().isEmpty() ? 1 : 0;
    }
    return known == 1;
}

bool SetClipboardPixels(const uint32_t* pixels, int width, int height) {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c || !pixels || width <= 0 || height <= 0)
        return false;
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(width) * 4,
                       QImage::Format_RGB32);
    // The image only borrows the caller's pixels; the deep copy lets the clipboard keep the
    // picture after they are gone.
    c->setImage(image.copy());
    return true;
}

bool SetClipboardIndexedPixels(const uint8_t* indices, int width, int height,
                               const uint32_t* colours, int colourCount) {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c || !indices || width <= 0 || height <= 0 || colourCount < 0 || colourCount > 256)
        return false;
    QImage image(width, height, QImage::Format_Indexed8);
    // Filled to 256 entries so that every byte value has a colour, whatever colourCount is.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < colourCount; ++i)
        table[i] = 0xFF000000u | colours[i];
    image.setColorTable(table);
    // Scan lines of a QImage are padded to 4 bytes: at width 5 the source rows are 5 bytes apart
    // and the image's 8, so one block copy would skew the picture.
    for (int y = 0; y < height; ++y)
        std::copy_n(indices + size_t(y) * size_t(width), width, image.scanLine(y));
    c->setImage(image);
    return true;
}

bool GetClipboardPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c)
        return false;
    // Without a picture the image is null and stays null through the conversion, so one test
    // afterwards is enough.
    const QImage image = c->image().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    width = image.width();
    height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        // RGB32 carries 0xFF in the top byte; the mask turns 0xFFFF8000 into 0xFF8000.
        for (int x = 0; x < width; ++x)
            pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return true;
}
