#pragma once

#include "core/common/Status.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reads a CSV text (UTF-8 with or without BOM, CR LF or LF, RFC 4180 quoting)
// into `sheet`: the first record gives the headings. The separator is the one
// of ';', ',' and tab found most often in the heading line. Blank rows are left out.
// Plain lines are split where they lie (Quick); ParserOnly gives every line
// to the CSV parser, the reading the quick way is held to in tests.
enum class CsvSplitting { Quick, ParserOnly };
Status readCsvSheet(const QByteArray& bytes, DeviceSheet& sheet, CsvSplitting splitting = CsvSplitting::Quick);

// Records as CSV: ';' between fields, quotes only where a field needs them,
// UTF-8, CR LF after every record.
QByteArray writeCsvRecords(const QList<QStringList>& records);
