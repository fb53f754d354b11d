/*
 * Both fills paint with the device context's own painter and restore its state afterwards, so the
 * brush, pen and brush origin set here do not leak into later drawing.
 */
#include "platform/ui/pattern_brush.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/host_widget.h"

void FillPattern(TDC& dc, const TRect& r, const uint16_t rows[8], TColorRef fg, TColorRef bg) {
    QImage tile(8, 8, QImage::Format_RGB32);
    const QRgb f = ToQColor(fg).rgb(), b = ToQColor(bg).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? b : f);
    QPainter& p = dc.Painter();
    p.save();
    p.setBrushOrigin(0, 0);
    p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QBrush(tile));
    p.restore();
}

void FillPolygon(TDC& dc, const TPoint* points, int count, TColorRef color) {
    // Two points suffice, since the pen still draws the line between them; with fewer nothing is
    // drawn.
    if (!points || count < 2)
        return;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    QPainter& p = dc.Painter();
    p.save();
    const QColor c = ToQColor(color);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    p.drawPolygon(poly);
    p.restore();
}
