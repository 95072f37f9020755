#include "ui/lorawan/GridView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <algorithm>

GridView::GridView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    // The corner button is the view's only button child; it is painted here
    // with the heading of the row numbers.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner)
        m_corner->installEventFilter(this);
}

void GridView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, &QAbstractItemModel::headerDataChanged, this, nullptr);
    QTableView::setModel(model);
    if (model && m_corner)
        connect(model, &QAbstractItemModel::headerDataChanged, m_corner, qOverload<>(&QWidget::update));
}

void GridView::fitHeadings()
{
    if (!model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            setColumnWidth(c, std::max(columnWidth(c), horizontalHeader()->sectionSizeHint(c)));
}

QString GridView::cornerText() const
{
    return model() ? model()->headerData(0, Qt::Horizontal).toString() : QString();
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.textAlignment = Qt::AlignCenter;
        opt.text = cornerText();
        QStylePainter painter(m_corner);
        painter.drawControl(QStyle::CE_Header, opt);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::commitOpenEditor()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::selectCell(int row, int col)
{
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    setCurrentIndex(model()->index(row - 1, col));
}
