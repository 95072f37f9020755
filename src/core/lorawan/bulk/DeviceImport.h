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
inline constexpr int kMissing = 1800;
inline constexpr int kAppKeyNotPlain = 1801;
inline constexpr int kControlCharacter = 1802; // its code
inline constexpr int kNoDeviceEuiColumn = 1803;
// Notes: the row imports, changed as they say; the new value follows the text.
inline constexpr int kAddressAssigned = 1804;
inline constexpr int kAddressTaken = 1805;
inline constexpr int kAddressPadded = 1806;
inline constexpr int kNameFitted = 1807;
inline constexpr int kUnusedColumns = 1808; // the headings follow
} // namespace ImportText

// A problem of one row: the check that failed and the column it concerns (the
// file's heading, or the field's name when the value came from elsewhere).
// A note has the same form: a change the import made to a row's value.
struct ImportProblem {
    QString column;
    CheckFailure failure;
    QString detail = {}; // shown after the text: the value a note speaks of
};

// One row of the file; its device is ImportPlan::device(row).
struct ImportRow {
    int line = 0;
    int slot = -1;        // slot it goes to; -1 when left out or there is no room
    bool updates = false; // it replaces a device of the table with the same Device EUI
    bool leftOut = false; // a row with problems, left out on request
    QList<ImportProblem> problems;
    QList<ImportProblem> notes; // the row imports; the user sees what was changed
};

struct ImportRequest {
    ColumnMapping mapping;
    // Values for fields the file lacks (or leaves empty); only the fields
    // that `acceptsDefault` admits.
    QMap<DeviceField, QString> defaults;
    ImportMode mode = ImportMode::Append;
    bool skipBad = false; // leave out rows with problems instead of refusing
    // First Device Address given to OTAA devices that need one (hexadecimal);
    // empty: the one after the highest in use, or kFirstAssignedAddress.
    QString addressFrom;
};

inline constexpr quint32 kFirstAssignedAddress = 0x02000001;

// The text of a problem or note as shown: the catalogue text, then its detail.
QString importMessageText(const QString& catalogueText, const ImportProblem& problem);

bool acceptsDefault(DeviceField field);
// The value a field takes when neither the file nor the request gives one;
// empty for none. The Join EUI's is for ABP devices only.
QString documentedDefault(DeviceField field);
// The field whose value a device check's message speaks of; none for the
// checks of the device name and for any other entry.
std::optional<DeviceField> deviceFieldOfCheck(int entry);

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

// Gives the OTAA devices of `list` in the slots `which` new Device Addresses, unique
// in the list, from `from` (hexadecimal; empty: after the highest in use).
// Returns how many were changed; false in `ok` when `from` is not an address.
int assignDeviceAddresses(LoRaDeviceList& list, const QList<int>& which, const QString& from, bool& ok);

// A hexadecimal value as imported: blanks, '-', ':' and a leading "0x" removed, upper case.
QString normalizeHex(const QString& text);
