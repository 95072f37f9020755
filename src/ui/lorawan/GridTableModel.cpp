/*
 * Presents a CellGrid as a Qt table in which model row r is grid row r + 1, so grid row 0 never
 * appears as data. Each column's Kind decides what data, setData and flags do. Text cells are
 * typed, Check cells hold a flag, CheckText cells hold Y or N shown as a box, and Number cells
 * cannot be edited. setData calls the optional before-edit hook, writes the cell, emits
 * dataChanged and then calls the edited hook, in that order.
 */
#include "ui/lorawan/GridTableModel.h"

#include "core/lorawan/table/CellGrid.h"

#include <QBrush>
#include <QColor>

GridTableModel::GridTableModel(CellGrid& grid, QList<Kind> kinds, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_kinds(std::move(kinds))
{
}

void GridTableModel::setHeadings(const QStringList& headings)
{
    m_headings = headings;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridTableModel::refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

// Takes a grid row, so grid row 5 refreshes model row 4.
void GridTableModel::refreshRow(int row) { emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1)); }

// One less than the grid's rows because grid row 0 is skipped; a grid with only that row gives an
// empty table.
int GridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid.rowCount() - 1; }

int GridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid.colCount(); }

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridCell& cell = m_grid.cell(index.row() + 1, index.column());
    const Kind k = kind(index.column());
    switch (role) {
    case Qt::DisplayRole: return k == Kind::Text || k == Kind::Number ? QVariant(cell.text) : QVariant();
    case Qt::EditRole: return k == Kind::Check ? QVariant(cell.checked) : QVariant(cell.text);
    case Qt::CheckStateRole:
        if (k == Kind::Check)
            return cell.checked && rowInUse(index.row() + 1) ? Qt::Checked : Qt::Unchecked;
        if (k == Kind::CheckText)
            return cell.text.toUpper() == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (!rowInUse(index.row() + 1))
            return QBrush(QColor(0x90, 0x90, 0x90));
        return {};
    case Qt::BackgroundRole:
        if (cell.readOnly)
            return QBrush(QColor(0xD8, 0xD8, 0xD8));
        return {};
    default: return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int row = index.row() + 1;
    const int col = index.column();
    GridCell& cell = m_grid.cell(row, col);
    const Kind k = kind(col);
    // Read-only cells and Number columns reject every edit before any hook runs, so the hooks see
    // only edits that take place.
    if (cell.readOnly || k == Kind::Number)
        return false;

    const bool box = role == Qt::CheckStateRole && (k == Kind::Check || k == Kind::CheckText);
    const bool typed = role == Qt::EditRole && (k == Kind::Text || k == Kind::CheckText);
    if (!box && !typed)
        return false;
    // The hook runs before the cell changes, so it still sees the old value.
    if (m_beforeEdit)
        m_beforeEdit(row, col);
    if (box) {
        // Any state other than Checked, PartiallyChecked included, counts as off; a CheckText cell
        // stores Y or N.
        const bool on = value.value<Qt::CheckState>() == Qt::Checked;
        if (k == Kind::Check)
            cell.checked = on;
        else
            cell.text = on ? QStringLiteral("Y") : QStringLiteral("N");
    } else {
        cell.text = value.toString();
    }
    emit dataChanged(index, index);
    if (m_onEdited)
        m_onEdited(row, col);
    return true;
}

bool GridTableModel::rowInUse(int row) const { return !m_rowInUse || m_rowInUse(row); }

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Kind k = kind(index.column());
    // An empty row has nothing to enable: its box is shown grey until the row is used.
    if (k == Kind::Check && !rowInUse(index.row() + 1))
        return Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (k == Kind::Number || m_grid.cell(index.row() + 1, index.column()).readOnly)
        return f;
    if (k == Kind::Text)
        f |= Qt::ItemIsEditable;
    else
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    // The vertical header is the text of grid column 0 in the matching grid row.
    return m_grid.text(section + 1, 0);
}
