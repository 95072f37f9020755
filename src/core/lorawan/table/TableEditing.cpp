/*
 * Turns view edits into grid changes with undo and redo. Single-cell edits go through
 * beforeCellEdit and afterCellEdit, and block clears and pastes go through clearCells and
 * pasteCells. Each records only the cells that changed, then stores the touched table into the
 * model. Row operations snapshot the whole table before delegating to GatewayEditor, and for the
 * device grid the device list too. begin drops both histories and takes the baseline that
 * changed() compares with.
 */
#include "core/lorawan/table/TableEditing.h"

#include <algorithm>

namespace {
const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");
} // namespace

TableEditing::TableEditing(GatewayEditor& editor)
    : m_editor(editor)
{
}

void TableEditing::begin()
{
    m_undo.clear();
    m_redo.clear();
    m_pending.reset();
    // Baseline for changed(), taken from the tables as they would be stored.
    m_shown = asStored();
}

LoRaDeviceList TableEditing::asStored() const
{
    LoRaDeviceList list = m_editor.DeviceList;
    for (int slot = 0; slot < list.size(); ++slot)
        m_editor.Devices.saveDevice(slot + 1, list[slot]);
    if (const int slot = m_editor.Rules_Slot(); slot >= 0) {
        list[slot].UpLinkRules = m_editor.Uplink.rules();
        list[slot].DownLinkRules = m_editor.Downlink.rules();
    }
    return list;
}

// Compares what the tables would store now with the snapshot taken by begin.
bool TableEditing::changed() const { return asStored() != m_shown; }

const QStringList* TableEditing::choices(int col) const
{
    switch (col) {
    case DeviceTable::ColActMethod: return &m_editor.Act_Meth_SL;
    case DeviceTable::ColClass: return &m_editor.Class_SL;
    case DeviceTable::ColRX2Datarate: return &m_editor.RX2_SL;
    default: return nullptr;
    }
}

bool TableEditing::isEditable(int grid, int row, int col) const
{
    const CellGrid& g = m_editor.grid(grid);
    if (row < 1 || row >= g.rowCount() || col < 1 || col >= g.colCount())
        return false;
    // In end-node mode the device table is closed to edits.
    if (grid == GatewayEditor::DeviceGrid && !m_editor.ModeMaster)
        return false;
    return !g.cell(row, col).readOnly;
}

QString TableEditing::cellValue(int grid, int row, int col) const
{
    const GridCell& cell = m_editor.grid(grid).cell(row, col);
    if (grid == GatewayEditor::DeviceGrid && col == DeviceTable::ColEnable)
        return cell.checked ? kYes : kNo;
    return cell.text;
}

bool TableEditing::setCellValue(int grid, int row, int col, const QString& value)
{
    GridCell& cell = m_editor.grid(grid).cell(row, col);
    const bool deviceBox = grid == GatewayEditor::DeviceGrid && col == DeviceTable::ColEnable;
    const bool ruleBox =
        grid != GatewayEditor::DeviceGrid && m_editor.grid(grid).colCount() > col
        && (grid == GatewayEditor::UplinkGrid ? m_editor.Uplink : m_editor.Downlink).isCheckColumn(col);
    if (deviceBox || ruleBox) {
        // Flags accept y or n in any case, with spaces around them. Anything else is refused, and
        // the cell is kept as it was.
        const QString flag = value.trimmed().toUpper();
        if (flag != kYes && flag != kNo)
            return false;
        if (deviceBox)
            cell.checked = flag == kYes;
        else
            cell.text = flag;
        return true;
    }
    // Drop-down values must match an entry of their list exactly, case included.
    if (grid == GatewayEditor::DeviceGrid) {
        // An empty value clears a drop-down, as Delete does.
        if (const QStringList* list = choices(col); list && !value.isEmpty() && !list->contains(value))
            return false;
    }
    cell.text = value;
    return true;
}

void TableEditing::store(int grid, const QList<int>& rows)
{
    // The method may have been typed or pasted, so the key-cell locks are set again before
    // storing.
    if (grid == GatewayEditor::DeviceGrid)
        for (int r : rows)
            m_editor.Devices.applyMethodLock(r);
    m_editor.Grid_Exit(grid);
}

// Switches the rule tables to the given device when needed; Select_Device_Row stores the current
// device's rules first. Nothing is switched in end-node mode, where slot 0 is always shown.
void TableEditing::showDeviceOf(int deviceRow)
{
    // Rule edits belong to the device shown at the time.
    if (m_editor.ModeMaster && m_editor.Devices.grid().Row != deviceRow)
        m_editor.Select_Device_Row(deviceRow);
}

void TableEditing::beforeCellEdit(int grid, int row, int col)
{
    GridUndoStack::Step step;
    step.grid = grid;
    step.deviceRow = m_editor.Devices.grid().Row;
    // The cell as it was before editing; afterCellEdit compares against it.
    step.cells.append({row, col, m_editor.grid(grid).cell(row, col)});
    m_pending = step;
}

void TableEditing::afterCellEdit(int grid, int row, int col)
{
    // Recorded only when the end names the pending start's cell and that cell actually changed.
    // Any other end leaves no step.
    if (m_pending && m_pending->grid == grid && m_pending->cells.first().row == row
        && m_pending->cells.first().col == col && m_pending->cells.first().cell != m_editor.grid(grid).cell(row, col))
        record(*m_pending);
    m_pending.reset();
    // Stored even when nothing changed.
    store(grid, {row});
}

int TableEditing::clearCells(int grid, const QList<Cell>& cells)
{
    GridUndoStack::Step step;
    step.grid = grid;
    step.deviceRow = m_editor.Devices.grid().Row;
    QList<int> rows;
    for (const Cell& c : cells) {
        if (!isEditable(grid, c.row, c.col))
            continue;
        const GridCell before = m_editor.grid(grid).cell(c.row, c.col);
        // Check columns clear to N (device Enable unticked); other cells clear to empty text.
        const bool checkColumn = (grid == GatewayEditor::DeviceGrid && c.col == DeviceTable::ColEnable)
                                 || (grid == GatewayEditor::UplinkGrid && m_editor.Uplink.isCheckColumn(c.col))
                                 || (grid == GatewayEditor::DownlinkGrid && m_editor.Downlink.isCheckColumn(c.col));
        setCellValue(grid, c.row, c.col, checkColumn ? kNo : QString());
        // Only cells that actually changed are recorded, so clearing empty cells records nothing
        // and returns 0.
        if (m_editor.grid(grid).cell(c.row, c.col) != before) {
            step.cells.append({c.row, c.col, before});
            rows.append(c.row);
        }
    }
    if (!step.cells.isEmpty()) {
        record(step);
        store(grid, rows);
    }
    return static_cast<int>(step.cells.size());
}

CellBlock TableEditing::copyCells(int grid, int top, int left, int bottom, int right) const
{
    const CellGrid& g = m_editor.grid(grid);
    // Clamped to the data area. A range starting at row 0 or column 0 begins at 1, and a bottom
    // above the top gives an empty block.
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, g.lastRow());
    right = std::min(right, g.colCount() - 1);
    CellBlock block;
    for (int r = top; r <= bottom; ++r) {
        QStringList row;
        for (int c = left; c <= right; ++c)
            row.append(cellValue(grid, r, c));
        block.append(row);
    }
    return block;
}

TableEditing::PasteResult TableEditing::pasteCells(int grid, int top, int left, const CellBlock& block)
{
    PasteResult result;
    GridUndoStack::Step step;
    step.grid = grid;
    step.deviceRow = m_editor.Devices.grid().Row;
    QList<int> rows;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const int row = top + static_cast<int>(i);
        const QStringList& values = block.at(i);
        // The method comes first: it decides which key cells of the row are open.
        QList<qsizetype> order;
        for (qsizetype j = 0; j < values.size(); ++j)
            order.append(j);
        if (grid == GatewayEditor::DeviceGrid) {
            // The method's index in the block. With left = 2, it is 5 - 2 = 3.
            const qsizetype method = DeviceTable::ColActMethod - left;
            if (method >= 0 && method < values.size()) {
                order.removeOne(method);
                order.prepend(method);
            }
        }
        for (qsizetype j : order) {
            const int col = left + static_cast<int>(j);
            // Cells outside the grid, locked cells and cells of the end-node device table count as
            // skipped.
            if (!isEditable(grid, row, col)) {
                ++result.skipped;
                continue;
            }
            const GridCell before = m_editor.grid(grid).cell(row, col);
            if (!setCellValue(grid, row, col, values.at(j))) {
                ++result.skipped;
                continue;
            }
            ++result.pasted;
            if (grid == GatewayEditor::DeviceGrid && col == DeviceTable::ColActMethod)
                m_editor.Devices.applyMethodLock(row);
            // A value equal to the old one counts as pasted but is not recorded.
            if (m_editor.grid(grid).cell(row, col) != before) {
                step.cells.append({row, col, before});
                rows.append(row);
            }
        }
    }
    if (!step.cells.isEmpty()) {
        record(step);
        store(grid, rows);
    }
    return result;
}

GridUndoStack::Step TableEditing::wholeTable(int grid)
{
    // Everything stored first, so that the copy and the devices agree.
    m_editor.Save_Device_List();
    m_editor.Save_UpLink_Rules_List();
    m_editor.Save_DownLink_Rules_List();
    GridUndoStack::Step step;
    step.grid = grid;
    step.deviceRow = m_editor.Devices.grid().Row;
    // Names the row acted on, for showing where the undo took place.
    step.cells.append({m_editor.grid(grid).Row, 1, {}});
    // Copy of the grid before the operation; restore puts it back whole.
    step.table = m_editor.grid(grid);
    if (grid == GatewayEditor::DeviceGrid)
        step.devices = m_editor.DeviceList;
    return step;
}

void TableEditing::recordIfChanged(GridUndoStack::Step step)
{
    // An operation that changes no cell, such as a declined confirmation or a refused paste,
    // leaves no step.
    if (!m_editor.grid(step.grid).sameCells(*step.table))
        record(std::move(step));
}

std::optional<CheckFailure> TableEditing::pasteRow(const GatewayEditor::Confirm& confirm)
{
    // The snapshot is taken before the operation, since the operation stores and changes the
    // table.
    GridUndoStack::Step step = wholeTable(m_editor.Last_Grid);
    auto error = m_editor.Paste_Row(confirm);
    recordIfChanged(std::move(step));
    return error;
}

void TableEditing::insertRow()
{
    GridUndoStack::Step step = wholeTable(m_editor.Last_Grid);
    m_editor.Insert_Row();
    recordIfChanged(std::move(step));
}

void TableEditing::deleteRow(const GatewayEditor::Confirm& confirm)
{
    GridUndoStack::Step step = wholeTable(m_editor.Last_Grid);
    m_editor.Delete_Row(confirm);
    recordIfChanged(std::move(step));
}

void TableEditing::record(GridUndoStack::Step step)
{
    m_undo.push(std::move(step));
    // A new edit makes the redo history void.
    m_redo.clear();
}

GridUndoStack::Step TableEditing::restore(GridUndoStack::Step step)
{
    const int grid = step.grid;
    // A rule step goes back to the device it was taken on, so the restored cells are stored into
    // that device's rules.
    if (grid != GatewayEditor::DeviceGrid)
        showDeviceOf(step.deviceRow);
    CellGrid& g = m_editor.grid(grid);
    GridUndoStack::Step back;
    if (step.table) {
        // The current state becomes the opposite step, so redo can reapply what undo removes.
        back = wholeTable(grid);
        back.cells = step.cells; // the row acted on, both ways
        const int selected = g.Row;
        g = *step.table;
        // The selection is kept rather than taken from the snapshot.
        g.Row = selected;
        if (step.devices) {
            m_editor.DeviceList = *step.devices;
            // Rule tables are refilled from the restored list.
            m_editor.Show_Rules_Data();
        } else {
            // A restored rule table is stored into its device.
            m_editor.Grid_Exit(grid);
        }
    } else {
        back.grid = grid;
        back.deviceRow = step.deviceRow;
        // Current values of the same cells, for the opposite step.
        for (const GridUndoStack::CellBefore& c : std::as_const(step.cells))
            back.cells.append({c.row, c.col, g.cell(c.row, c.col)});
        // Newest first, so that a cell met twice ends as it was first.
        QList<int> rows;
        for (auto it = step.cells.crbegin(); it != step.cells.crend(); ++it) {
            g.cell(it->row, it->col) = it->cell;
            rows.append(it->row);
        }
        store(grid, rows);
    }
    return back;
}

std::optional<CheckPlace> TableEditing::takeBack(GridUndoStack& from, GridUndoStack& to)
{
    if (!from.canUndo())
        return std::nullopt;
    // An edit in progress is dropped, so its end cannot record against the changed cells.
    m_pending.reset();
    GridUndoStack::Step step = from.takeLast();
    const int grid = step.grid;
    const int deviceRow = step.deviceRow;
    // Every recorded step has at least one cell: edits record only with changed cells, and
    // wholeTable adds the acted-on row.
    const GridUndoStack::CellBefore first = step.cells.first();
    // What restore returns goes onto the other stack, so undo feeds redo and redo feeds undo.
    to.push(restore(std::move(step)));
    // Tells the caller which table, device and cell to show.
    return CheckPlace{{}, grid, deviceRow, first.row, first.col};
}

std::optional<CheckPlace> TableEditing::undo() { return takeBack(m_undo, m_redo); }

std::optional<CheckPlace> TableEditing::redo() { return takeBack(m_redo, m_undo); }
