#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

class CellGrid;

// Presents an editor table to a view. Model row r is table row r + 1 (row 0
// of the table holds the headings); model columns are the table's columns,
// column 0 holding the row numbers. The table itself lives in the core.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind {
        Text,      // edited as text (or through a drop-down the view provides)
        Number,    // the row number, never edited
        Check,     // check box with its own tick (GridCell::checked)
        CheckText, // check box whose cell text is "Y" or "N"
    };

    GridTableModel(CellGrid& grid, QList<Kind> kinds, QObject* parent = nullptr);

    void setHeadings(const QStringList& headings);
    // Called after the user changed a cell, with table coordinates.
    void setEditHandler(std::function<void(int row, int col)> handler) { m_onEdited = std::move(handler); }
    // Called just before the user changes a cell, with table coordinates.
    void setBeforeEditHandler(std::function<void(int row, int col)> handler) { m_beforeEdit = std::move(handler); }
    // Tells which rows are in use; a check box of an unused row shows unticked and grey.
    void setRowInUse(std::function<bool(int row)> inUse) { m_rowInUse = std::move(inUse); }
    Kind kind(int col) const { return m_kinds.value(col, Kind::Text); }

    // The table changed behind the model's back: repaint what is visible.
    void refresh();
    void refreshRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool rowInUse(int row) const;

    CellGrid& m_grid;
    QList<Kind> m_kinds;
    QStringList m_headings;
    std::function<void(int, int)> m_onEdited;
    std::function<void(int, int)> m_beforeEdit;
    std::function<bool(int)> m_rowInUse;
};
