#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

// The gateway's data area drawn as a grid of cells, one per byte, left to
// right and top to bottom, with the address of each row's first byte on its
// left and the offsets of the columns on top. The owner gives each byte its
// colour and tooltip.
class DataAreaGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 48;
    static constexpr int kRows = 32;
    static constexpr int kCell = 14;
    // Room for the byte address of each row's first byte, and for the column offsets above.
    static constexpr int kAddressWidth = 36;
    static constexpr int kOffsetHeight = 14;
    static constexpr int kOffsetStep = 8;

    explicit DataAreaGrid(QWidget* parent = nullptr);

    void setColours(std::vector<QColor> colours);
    void setToolTipSource(std::function<QString(int byte)> source) { m_toolTip = std::move(source); }
    // The byte under a point of the widget, or -1.
    int byteAt(const QPoint& pos) const;
    QRect cellRect(int byte) const;
    QSize sizeHint() const override;

signals:
    void byteClicked(int byte);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<QColor> m_colours;
    std::function<QString(int)> m_toolTip;
};
