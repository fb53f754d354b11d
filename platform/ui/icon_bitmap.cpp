/*
 * Copies the caller's pixels one by one into a pixmap; null pixels or a size without area give a
 * default TBitmap.
 */
#include "platform/ui/icon_bitmap.h"

#include <QImage>
#include <QPixmap>

TBitmap BitmapFromArgb(int w, int h, const uint32_t* argb) {
    TBitmap b;
    if (w <= 0 || h <= 0 || !argb)
        return b;
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, argb[size_t(y) * size_t(w) + size_t(x)]);
    b.Host() = QPixmap::fromImage(img);
    return b;
}
