#pragma once

#include <QTableView>

class QAbstractButton;

// A table view over a GridTableModel, sized for a thousand rows and more:
// fixed row heights, no measuring of contents. The row numbers of column 0
// are shown in the row heading, and that column's heading in the corner.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Writes an open cell editor into the model and closes it, so that a
    // button acting now sees the value being typed.
    void commitOpenEditor();
    // Selects table row `row` (1-based) in column `col` without a click.
    void selectCell(int row, int col);
    // Widens every column that is narrower than its heading.
    void fitHeadings();
    // The heading shown in the corner above the row numbers.
    QString cornerText() const;

    // Enter commits the cell and moves on to the next editable cell of the
    // row, then of the next rows; off, Enter does what a table view does.
    void setJumpOnEnter(bool on) { m_jumpOnEnter = on; }
    bool jumpOnEnter() const { return m_jumpOnEnter; }
    // A double click on a column heading's border fits the column to its content.
    void setAutoSizeOnDoubleClick(bool on);
    // Makes the next editable cell after the current one current; false at the end.
    bool moveToNextEditable();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QAbstractButton* m_corner = nullptr;
    bool m_jumpOnEnter = false;
    bool m_autoSize = true;
};
