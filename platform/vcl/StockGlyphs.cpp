/*
 * Paints four 72 by 70 pictures side by side on one transparent strip, in a loop that varies only
 * colour and place, then hands the strip to the caller's bitmap.
 */
#include "platform/vcl/StockGlyphs.h"

#include "platform/vcl/Graphics.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace vcl {

void DrawResetErrorGlyph(TBitmap& glyph)
{
    constexpr int w = 72, h = 70;
    QImage strip(4 * w, h, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    const QColor colours[4] = {QColor(200, 0, 0), QColor(128, 128, 128), QColor(150, 0, 0),
                               QColor(110, 0, 0)};
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        // Only the third picture moves, one pixel right and down, so it starts at (145, 1).
        const int shift = i == 2 ? 1 : 0;
        const QPointF at(i * w + shift, shift);
        p.setPen(QPen(colours[i], 6, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(at + QPointF(w / 2.0 - 18, 4), QSizeF(36, 36));
        // Qt counts sixteenths of a degree counterclockwise from three o'clock: the arc ends at
        // 120 + 300 = 420, that is 60 degrees, near (45, 6.4), where the head sits.
        p.drawArc(ring, 120 * 16, 300 * 16);  // open at the top right
        // The arrow's head where the ring ends, pointing on round.
        const QPointF tip = at + QPointF(w / 2.0 + 9, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawPolygon(
            QPolygonF({tip + QPointF(-9, -6), tip + QPointF(5, 2), tip + QPointF(-7, 9)}));
        QFont font("Arial");
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(colours[i]);
        p.drawText(QRectF(at + QPointF(0, 44), QSizeF(w, 24)), Qt::AlignCenter, "Reset Error");
    }
    p.end();
    glyph.setImage(strip);
}

}  // namespace vcl
