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

// One data row of a file, with the line where it begins (the heading is line 1).
struct SheetRow {
    int line = 0;
    QStringList cells; // one per column; missing cells are empty
};

// A device file as a table of texts: headings and rows, whatever its format.
// JSON objects become rows whose columns are the dotted paths of their values.
struct DeviceSheet {
    DeviceListFormat format = DeviceListFormat::Auto;
    QStringList columns;
    QList<SheetRow> rows;

    int column(const QString& heading) const; // any case; -1 when absent
};
