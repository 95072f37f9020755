/*
 * Draws the gateway picture in code on a square white pixmap of the requested size: an antenna
 * with two signal arcs, a rounded case with a coloured band, three status lights and two
 * connectors.
 */
#include "ui/options/ProductPicture.h"

#include <QPainter>
#include <QPainterPath>

QPixmap productPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 100 by 100 grid; size 81 scales it by 0.81.
    p.scale(size / 100.0, size / 100.0);

    // Antenna on top of the case.
    p.setPen(QPen(QColor(60, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(72, 36), QPointF(80, 16));
    p.setPen(QPen(QColor(40, 120, 200), 2.5));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so this arc starts at 30 degrees and spans 120
    // degrees.
    p.drawArc(QRectF(72, 8, 16, 16), 30 * 16, 120 * 16);
    p.drawArc(QRectF(66, 2, 28, 28), 35 * 16, 110 * 16);

    // The case.
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 36, 80, 56), 8, 8);
    p.setPen(QPen(QColor(50, 50, 50), 2));
    p.setBrush(QColor(225, 228, 232));
    p.drawPath(body);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    // The band sits one unit inside the case on each side, within the 2-wide outline.
    p.drawRect(QRectF(11, 37, 78, 11));

    // Status lights and the two connectors (serial, Ethernet).
    const QColor lights[] = {QColor(40, 180, 60), QColor(240, 170, 20), QColor(220, 50, 40)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(22 + i * 10, 59), 3.5, 3.5);
    }
    p.setBrush(QColor(80, 80, 80));
    p.drawRoundedRect(QRectF(18, 72, 26, 12), 3, 3);
    p.drawRect(QRectF(58, 70, 20, 15));
    p.setBrush(QColor(200, 170, 60));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(61 + i * 4, 72, 2, 4));
    return pixmap;
}
