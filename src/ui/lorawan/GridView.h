#pragma once

#include <QTableView>

// A table view over a GridTableModel, sized for a thousand rows and more:
// fixed row heights, no measuring of contents.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Writes an open cell editor into the model and closes it, so that a
    // button acting now sees the value being typed.
    void commitOpenEditor();
    // Selects table row `row` (1-based) in column `col` without a click.
    void selectCell(int row, int col);
};
