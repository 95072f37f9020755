#pragma once

#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/table/CellGrid.h"

#include <QList>

#include <deque>
#include <optional>

// The edits of one showing of the gateway editor, newest last, so that they
// can be taken back one at a time. A cell edit keeps the old cells only; a row
// operation keeps its whole table (and, for the device table, the devices
// with their rules), since it moves every row below.
class GridUndoStack {
public:
    // Oldest steps are dropped beyond this; a whole-table step costs ~0.5 MB.
    static constexpr int kDepth = 100;

    struct CellBefore {
        int row;
        int col;
        GridCell cell;
    };
    struct Step {
        int grid = 0;
        int deviceRow = 1; // the device whose rules a rule table showed
        QList<CellBefore> cells;
        std::optional<CellGrid> table;
        std::optional<LoRaDeviceList> devices;
    };

    void push(Step step);
    bool canUndo() const { return !m_steps.empty(); }
    Step takeLast();
    void clear() { m_steps.clear(); }

private:
    std::deque<Step> m_steps;
};
