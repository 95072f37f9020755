#pragma once

#include "core/common/Status.h"
#include "core/common/TabSeparated.h"
#include "core/lorawan/table/GatewayEditor.h"
#include "core/lorawan/table/GridUndoStack.h"

#include <QList>

#include <optional>

// Editing the gateway editor's tables as in a spreadsheet: cell edits and row
// operations that can be taken back, clearing, copying and pasting blocks of
// cells, and whether anything changed since the showing began.
class TableEditing {
public:
    struct Cell {
        int row;
        int col;
    };
    struct PasteResult {
        int pasted = 0;
        int skipped = 0; // read-only, outside the table, or not one of the choices
    };

    explicit TableEditing(GatewayEditor& editor);

    // A fresh showing: forgets the edits and remembers the tables as shown.
    void begin();
    // Whether the tables hold anything else than when the showing began.
    bool changed() const;

    // The user is about to change one cell, and has changed it.
    void beforeCellEdit(int grid, int row, int col);
    void afterCellEdit(int grid, int row, int col);

    bool isEditable(int grid, int row, int col) const;
    // Empties the editable ones of `cells` (a check box is unticked); returns how many changed.
    int clearCells(int grid, const QList<Cell>& cells);
    // The cell texts of rows top..bottom, columns left..right; a tick reads "Y" or "N".
    CellBlock copyCells(int grid, int top, int left, int bottom, int right) const;
    // Writes `block` with its first cell at (top, left).
    PasteResult pasteCells(int grid, int top, int left, const CellBlock& block);

    // The row buttons, recorded when they changed the table.
    std::optional<CheckFailure> pasteRow(const GatewayEditor::Confirm& confirm);
    void insertRow();
    void deleteRow(const GatewayEditor::Confirm& confirm);

    bool canUndo() const { return m_undo.canUndo(); }
    bool canRedo() const { return m_redo.canUndo(); }
    // The drop-down texts of a device table column; null for a column typed into.
    const QStringList* choices(int col) const;
    // Takes back the newest edit; returns where it was (table, device, row, column).
    std::optional<CheckPlace> undo();
    // Makes again the newest edit taken back, until a new edit is made.
    std::optional<CheckPlace> redo();

private:
    // What the model would hold if the tables were stored now.
    LoRaDeviceList asStored() const;
    QString cellValue(int grid, int row, int col) const;
    // Sets one cell from a pasted text; false when the text is not allowed there.
    bool setCellValue(int grid, int row, int col, const QString& value);
    GridUndoStack::Step wholeTable(int grid);
    void recordIfChanged(GridUndoStack::Step step);
    // A new edit: it can be taken back, and what was taken back can no longer be made again.
    void record(GridUndoStack::Step step);
    // Puts `step` into the tables; returns the step that takes it back out.
    GridUndoStack::Step restore(GridUndoStack::Step step);
    std::optional<CheckPlace> takeBack(GridUndoStack& from, GridUndoStack& to);
    void showDeviceOf(int deviceRow);
    void store(int grid, const QList<int>& rows);

    GatewayEditor& m_editor;
    GridUndoStack m_undo;
    GridUndoStack m_redo;
    LoRaDeviceList m_shown;
    std::optional<GridUndoStack::Step> m_pending;
};
