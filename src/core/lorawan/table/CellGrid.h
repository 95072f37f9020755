#pragma once

#include <QString>

#include <vector>

// One cell of an editor table. `checked` is the tick of a check-box cell that
// keeps its state apart from its text (the device table's Enable column).
struct GridCell {
    QString text;
    bool checked = false;
    bool readOnly = false;

    bool operator==(const GridCell&) const = default;
};

// A table of cell texts as the editor shows it: row 0 holds the headings and
// column 0 the row numbers; data start at row 1, column 1.
class CellGrid {
public:
    CellGrid(int rows, int cols);

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }
    int lastRow() const { return m_rows - 1; }

    GridCell& cell(int row, int col) { return m_cells[index(row, col)]; }
    const GridCell& cell(int row, int col) const { return m_cells[index(row, col)]; }
    const QString& text(int row, int col) const { return cell(row, col).text; }
    void setText(int row, int col, const QString& text) { cell(row, col).text = text; }

    // Data cells of rows `row`..last-1 move down by one; the last row's content is lost.
    void moveRowsDown(int row);
    // Data cells of the rows below `row` move up by one; the last row keeps a copy
    // of its old content for the caller to reset.
    void moveRowsUp(int row);

    // Same size and the same data cells; the selected row does not count.
    bool sameCells(const CellGrid& other) const { return m_cells == other.m_cells; }

    // The selected row; the row operations act on it. Starts on the first data row.
    int Row = 1;

private:
    size_t index(int row, int col) const { return static_cast<size_t>(row) * m_cols + col; }

    int m_rows;
    int m_cols;
    std::vector<GridCell> m_cells;
};
