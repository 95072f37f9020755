/*
 * Gives the grid editors a table view that behaves like a spreadsheet: a block of cells can be
 * selected, any key starts editing, and Enter can optionally hop to the next cell that can be
 * edited or ticked. moveToNextEditable does the stepping and is reached two ways: from
 * keyPressEvent when no editor is open, and from closeEditor when an editor ends on Enter. The
 * corner button is found once in the constructor and painted through eventFilter with the heading
 * of column 0. setModel keeps the corner repainting whenever the model's headings change. Row
 * numbers that callers pass in are table rows, one more than view rows.
 */
#include "ui/lorawan/GridView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <algorithm>

GridView::GridView(QWidget* parent)
    : QTableView(parent)
{
    // A block of cells can be selected for Delete, copy and paste.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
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
    // m_autoSize starts true, so this call gets past the early return and removes the view's own
    // column fitting; the option stays off until a caller turns it on.
    setAutoSizeOnDoubleClick(false);
}

void GridView::setAutoSizeOnDoubleClick(bool on)
{
    // Returning on an unchanged value keeps a second call with true from connecting the slot
    // twice.
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    // The table view fits a column on every double click by itself; that is
    // now what the option turns on.
    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    if (on)
        connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
                &QTableView::resizeColumnToContents);
}

bool GridView::moveToNextEditable()
{
    if (!model())
        return false;
    const QModelIndex at = currentIndex();
    const int rows = model()->rowCount();
    const int cols = model()->columnCount();
    int row = at.isValid() ? at.row() : 0;
    // With no current cell the search starts at column -1 of row 0, so the first ++col lands on
    // cell (0, 0) itself.
    int col = at.isValid() ? at.column() : -1;
    for (;;) {
        if (++col >= cols) {
            col = 0;
            // Past the last column of the last row the search ends and the current cell stays
            // where it was.
            if (++row >= rows)
                return false;
        }
        // Skips hidden columns, such as the row-number column, which the user cannot see or edit.
        if (isColumnHidden(col))
            continue;
        const QModelIndex next = model()->index(row, col);
        const Qt::ItemFlags f = model()->flags(next);
        // The cell must be enabled and either editable or checkable; for example, a check box
        // column with ItemIsUserCheckable counts even though it is not editable.
        if ((f & Qt::ItemIsEnabled) && (f & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
            setCurrentIndex(next);
            scrollTo(next);
            return true;
        }
    }
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While an editor is open, Enter goes to the base class so that the editor commits;
    // closeEditor then makes the jump.
    if (m_jumpOnEnter && enter && state() != EditingState) {
        moveToNextEditable();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base class closes the editor first, so the jump moves a cell whose value is already
    // written.
    QTableView::closeEditor(editor, hint);
    // Enter in a cell editor ends with this hint; Tab, Escape and clicks do not.
    if (m_jumpOnEnter && hint == QAbstractItemDelegate::SubmitModelCache)
        moveToNextEditable();
}

void GridView::setModel(QAbstractItemModel* model)
{
    // Cuts the old model's link to the corner so that its heading changes stop repainting it.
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

QString GridView::cornerText() const { return model() ? model()->headerData(0, Qt::Horizontal).toString() : QString(); }

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    // Paints the corner as one header section with the heading of model column 0; returning true
    // suppresses the button's own painting.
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
    // Commits only while the view is in EditingState, so a persistent widget in the current cell
    // is left alone.
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    // NoHint keeps the closeEditor override from moving on to the next cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::selectCell(int row, int col)
{
    // Table row `row` is model row row - 1; rows outside 1..rowCount are ignored, but `col` is not
    // checked.
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    setCurrentIndex(model()->index(row - 1, col));
}
