#pragma once

#include "core/lorawan/RuleLoRa.h"
#include "core/lorawan/table/CellGrid.h"

#include <QList>

struct RowClipboard;

// An uplink or downlink rule table: rule k of a device in row k+1, no gaps.
// Check-box cells hold the text "Y" or "N".
class RuleTable {
public:
    enum class Direction { Uplink, Downlink };
    static constexpr int kRows = 1025;
    static constexpr int kCols = 11;
    static constexpr int kDataCols = kCols - 1;
    static constexpr int ColEnable = 1;
    static constexpr int ColPort = 2;
    static constexpr int ColStartTest = 3; // uplink only

    explicit RuleTable(Direction direction);

    Direction direction() const { return m_direction; }
    CellGrid& grid() { return m_grid; }
    const CellGrid& grid() const { return m_grid; }
    bool isCheckColumn(int col) const;

    // Row numbers, "Y" in Enable, "N" in the other check boxes, empty texts.
    void clear();
    void showRules(const QList<TRuleLoRa>& rules);
    // The rules of the table from row 1 down to the first stop row.
    QList<TRuleLoRa> rules() const;
    // A row that ends the list: uplink when Port and Start Test are both blank,
    // downlink when Port is blank.
    bool isStopRow(int row) const;

    bool rowUsed(int row) const;
    void copyRow(int row, RowClipboard& clip) const;
    void pasteRow(int row, const RowClipboard& clip);
    // A new row at `row` with "Y" in Enable and every other cell empty.
    void insertRow(int row);
    // Rows below `row` move up; the last row becomes entirely empty.
    void deleteRow(int row);

private:
    Direction m_direction;
    CellGrid m_grid;
};
