#pragma once

#include "core/common/Status.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reads a CSV text (UTF-8 with or without BOM, CR LF or LF, RFC 4180 quoting)
// into `sheet`: the first record gives the headings. The separator is the one
// of ';', ',' and tab found most often in the heading line. Blank rows are left out.
// A row holds the cells its line has; more than SheetLimits allow is refused.
Status readCsvSheet(const QByteArray& bytes, DeviceSheet& sheet);

// Records as CSV: ';' between fields, quotes only where a field needs them,
// UTF-8, CR LF after every record.
QByteArray writeCsvRecords(const QList<QStringList>& records);
