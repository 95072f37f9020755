#pragma once

#include <QList>
#include <QString>

// The one table row copied last, shared by every table editor of the run.
struct RowClipboard {
    QList<QString> cells; // cell texts, column by column
    QList<bool> isCheck;  // per column: the cell was a check box
    bool empty() const { return cells.isEmpty(); }
    void clear()
    {
        cells.clear();
        isCheck.clear();
    }
};
