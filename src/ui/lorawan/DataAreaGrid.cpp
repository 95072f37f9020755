/*
 * Paints a fixed grid of kColumns by kRows cells, with row addresses on the left and column
 * offsets on top. byteAt maps a point to a byte number, and cellRect maps a byte back to its
 * rectangle. The owner supplies the colours vector and the tooltip callback. Left clicks on a cell
 * emit byteClicked, and tooltip events ask the callback for the text.
 */
#include "ui/lorawan/DataAreaGrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

DataAreaGrid::DataAreaGrid(QWidget* parent)
    : QWidget(parent)
    , m_colours(kColumns * kRows, Qt::white)
{
    setObjectName(QStringLiteral("Grid_Data_Area"));
    setMouseTracking(true);
    // The size follows from the constants: 36 + 48*14 + 1 = 709 wide and 14 + 32*14 + 1 = 463
    // high, the extra pixel holding the last border line.
    setFixedSize(sizeHint());
}

void DataAreaGrid::setColours(std::vector<QColor> colours)
{
    m_colours = std::move(colours);
    // A short vector is padded with white and a long one is cut, so paintEvent can index every
    // cell.
    m_colours.resize(kColumns * kRows, Qt::white);
    update();
}

QSize DataAreaGrid::sizeHint() const
{
    return {kAddressWidth + kColumns * kCell + 1, kOffsetHeight + kRows * kCell + 1};
}

int DataAreaGrid::byteAt(const QPoint& pos) const
{
    const int x = pos.x() - kAddressWidth;
    const int y = pos.y() - kOffsetHeight;
    if (x < 0 || y < 0)
        return -1;
    const int col = x / kCell;
    const int row = y / kCell;
    // A point at (50, 30) gives x 14 and y 16, so column 1, row 1 and byte 49; a point past the
    // last column or row gives -1.
    return col < kColumns && row < kRows ? row * kColumns + col : -1;
}

QRect DataAreaGrid::cellRect(int byte) const
{
    return {kAddressWidth + (byte % kColumns) * kCell, kOffsetHeight + (byte / kColumns) * kCell, kCell, kCell};
}

void DataAreaGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont small = font();
    small.setPixelSize(kCell - 4);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    for (int row = 0; row < kRows; ++row)
        p.drawText(QRect(0, kOffsetHeight + row * kCell, kAddressWidth - 4, kCell), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(row * kColumns));
    for (int col = 0; col < kColumns; col += kOffsetStep)
        p.drawText(QRect(kAddressWidth + col * kCell, 0, kOffsetStep * kCell, kOffsetHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+%1").arg(col));
    p.setPen(QColor(160, 160, 160));
    for (int b = 0; b < kColumns * kRows; ++b) {
        p.setBrush(m_colours[static_cast<size_t>(b)]);
        p.drawRect(cellRect(b));
    }
}

void DataAreaGrid::mousePressEvent(QMouseEvent* event)
{
    const int byte = byteAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && byte >= 0)
        emit byteClicked(byte);
}

bool DataAreaGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int byte = byteAt(help->pos());
        if (byte >= 0 && m_toolTip)
            QToolTip::showText(help->globalPos(), m_toolTip(byte), this, cellRect(byte));
        else
            QToolTip::hideText();
        // Returning true even when no tooltip is shown keeps the base class from showing the
        // widget's own tooltip.
        return true;
    }
    return QWidget::event(event);
}
