#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The formats a device list is read from and written to.
enum class DeviceListFormat {
    Auto,    // reading only: decided from the file
    Csv,     // our own list: the project file's attribute names as headings
    TtsCsv,  // a network server's device CSV
    TtsJson, // a network server's stream of end-device objects
};

// Names used on the command line: auto, csv, tts-csv, tts-json.
QString deviceListFormatName(DeviceListFormat format);
bool parseDeviceListFormat(const QString& name, DeviceListFormat& format);

// Bounds of a device file; a larger one is refused with a message. A gateway
// holds a thousand devices: these leave room for the widest real exports.
namespace SheetLimits {
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxRows = 100000;
} // namespace SheetLimits

// One data row of a file, with the line where it begins (the heading is line 1).
// Only the cells present are held: a CSV line's cells from the first column
// on, a JSON object's values with their columns in `columnOf`.
struct SheetRow {
    int line = 0;
    QStringList cells;
    QList<int> columnOf; // empty: cells[i] is column i; else ascending columns, one per cell

    // The cell of a column; empty when the row has none there.
    const QString& cell(qsizetype column) const;
};

// A device file as a table of texts: headings and rows, whatever its format.
// JSON objects become rows whose columns are the dotted paths of their values.
struct DeviceSheet {
    DeviceListFormat format = DeviceListFormat::Auto;
    QString encoding; // the character set a CSV was read in; empty for UTF-8
    QStringList columns;
    QList<SheetRow> rows;

    int column(const QString& heading) const; // any case; -1 when absent
};
