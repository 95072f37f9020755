#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/bulk/ColumnMapping.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

enum class ImportMode {
    Append,  // new devices into the first empty slots; a known Device EUI is a problem
    Update,  // a known Device EUI updates that device (its rules stay); others are appended
    Replace, // the list becomes the file's devices; a known device keeps its rules
};

// Catalogue entries of the import's own problems and refusals.
namespace ImportText {
inline constexpr int kRepeatedInFile = 5547; // line of the first
inline constexpr int kAlreadyInTable = 5548; // device number
inline constexpr int kSameSessionAsLine = 5549;
inline constexpr int kSameSessionAsDevice = 5550;
inline constexpr int kZeroKey = 5551;
inline constexpr int kBadEnable = 5552;
inline constexpr int kBadMethod = 5553;
inline constexpr int kBadClass = 5554;
inline constexpr int kTooMany = 5555; // devices to add, free slots
} // namespace ImportText

// A problem of one row: the check that failed and the column it concerns (the
// file's heading, or the field's name when the value came from elsewhere).
struct ImportProblem {
    QString column;
    CheckFailure failure;
};

// One row of the file; its device is ImportPlan::device(row).
struct ImportRow {
    int line = 0;
    int slot = -1;        // slot it goes to; -1 when left out or there is no room
    bool updates = false; // it replaces a device of the table with the same Device EUI
    bool leftOut = false; // a row with problems, left out on request
    QList<ImportProblem> problems;
};

struct ImportRequest {
    ColumnMapping mapping;
    // Values for fields the file lacks (or leaves empty); only the fields
    // that `acceptsDefault` admits.
    QMap<DeviceField, QString> defaults;
    ImportMode mode = ImportMode::Append;
    bool skipBad = false; // leave out rows with problems instead of refusing
};

bool acceptsDefault(DeviceField field);

struct ImportPlan {
    QList<ImportRow> rows;
    std::optional<CheckFailure> refusal; // set: nothing may change, whatever the rows
    // Rows without problems that add or update a device, and rows left out.
    int imported = 0;
    int updated = 0;
    int skipped = 0;
    int removed = 0;       // devices of the table that replace drops, with their rules
    LoRaDeviceList result; // the list after the import; the current one when it may not go ahead

    // The device of rows[row], as it will be (or would be) stored, rules included.
    const TDeviceLoRa& device(qsizetype row) const;
    int problemRows() const;
    // The import may change the list: no refusal, and no problem left in it.
    bool canApply() const;

private:
    friend ImportPlan planImport(const LoRaDeviceList&, const DeviceSheet&, const ImportRequest&);
    // A row's device lives in its slot of `result` when it goes there (no second
    // copy of a thousand devices); otherwise in m_held. Per row: the slot, or
    // ~index into m_held.
    QList<int> m_home;
    QList<TDeviceLoRa> m_held;
};

// What importing `sheet` into `current` gives. Changes nothing.
ImportPlan planImport(const LoRaDeviceList& current, const DeviceSheet& sheet, const ImportRequest& request);

// A hexadecimal value as imported: blanks, '-', ':' and a leading "0x" removed, upper case.
QString normalizeHex(const QString& text);
