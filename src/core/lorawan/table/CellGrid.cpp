/*
 * Holds the editor's cells row-major in one vector and shifts the data columns of rows, leaving
 * the row-number column in place.
 */
#include "core/lorawan/table/CellGrid.h"

#include <algorithm>

CellGrid::CellGrid(int rows, int cols)
    : m_rows(rows)
    , m_cols(cols)
    , m_cells(static_cast<size_t>(rows) * cols)
{
    // Row 0 stays blank for headings; rows 1 and on carry their number.
    for (int r = 1; r < rows; ++r)
        setText(r, 0, QString::number(r));
}

void CellGrid::moveRowsDown(int row)
{
    if (row < 1 || row >= m_rows)
        return;
    // Column 0 keeps the row numbers, so move only the data cells of each row.
    for (int r = lastRow(); r > row; --r)
        std::move(m_cells.begin() + index(r - 1, 1), m_cells.begin() + index(r, 0), m_cells.begin() + index(r, 1));
}

void CellGrid::moveRowsUp(int row)
{
    if (row < 1 || row >= m_rows)
        return;
    for (int r = row; r < lastRow(); ++r)
        std::copy(m_cells.begin() + index(r + 1, 1), m_cells.begin() + index(r + 2, 0), m_cells.begin() + index(r, 1));
}
