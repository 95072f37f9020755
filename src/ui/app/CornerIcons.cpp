/*
 * Draws the three corner-button pictures with QPainter into a transparent square pixmap of the
 * requested size. Every coordinate is a fraction of the side s, so one drawing serves any size.
 * cornerIcon picks the drawing by kind and wraps the finished pixmap in a QIcon.
 */
#include "ui/app/CornerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {
void drawInfo(QPainter& p, qreal s)
{
    p.setBrush(QColor(0x2a, 0x6f, 0xb8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.44, s * 0.2, s * 0.12, s * 0.12));
    p.drawRoundedRect(QRectF(s * 0.44, s * 0.4, s * 0.12, s * 0.4), s * 0.03, s * 0.03);
}

void drawOptions(QPainter& p, qreal s)
{
    // A cog: a toothed ring with a hole.
    const QPointF c(s / 2, s / 2);
    QPainterPath cog;
    const int teeth = 8;
    // Sixteen segments alternate between the outer radius (teeth) and the inner radius (gaps).
    // Segment i spans the angles (i - 0.5) to (i + 0.5) times pi/8, so with s = 40 tooth 0 lies at
    // radius 18.4, centred on angle 0.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal r = (i % 2 == 0) ? s * 0.46 : s * 0.36;
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            cog.moveTo(p0);
        else
            cog.lineTo(p0);
        cog.lineTo(p1);
    }
    cog.closeSubpath();
    cog.addEllipse(c, s * 0.15, s * 0.15);
    // Odd-even filling leaves the inner circle, which lies inside the ring, unpainted, and that
    // makes the hole.
    cog.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawPath(cog);
}

void drawClose(QPainter& p, qreal s)
{
    p.setBrush(QColor(0xc0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    QPen cross(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
    p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
}
} // namespace

QIcon cornerIcon(CornerIcon kind, int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case CornerIcon::Info: drawInfo(p, size); break;
    case CornerIcon::Options: drawOptions(p, size); break;
    case CornerIcon::Close: drawClose(p, size); break;
    }
    // Painting on the pixmap is ended before the pixmap goes into the icon.
    p.end();
    return QIcon(pix);
}
