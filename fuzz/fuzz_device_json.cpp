// A device list read as JSON objects: whatever the bytes, the reader ends with
// a sheet or a message naming a line of the text; every row's cells lie in
// columns the sheet has, in ascending order.
#include "FuzzCheck.h"

#include "core/lorawan/bulk/JsonSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DeviceSheet sheet;
    const Status read = readJsonSheet(text, sheet);
    const qsizetype lines = text.count('\n') + 1;
    if (!read.ok) {
        fuzzCheck(read.error.startsWith(QLatin1String("line ")), "a JSON error without its line");
        return 0;
    }
    fuzzCheck(sheet.columns.size() <= SheetLimits::kMaxColumns, "more columns than allowed");
    for (const SheetRow& r : sheet.rows) {
        fuzzCheck(r.line >= 1 && r.line <= lines, "a row's line past the text");
        fuzzCheck(r.columnOf.size() == r.cells.size(), "cells and their columns differ in number");
        for (qsizetype i = 0; i < r.columnOf.size(); ++i) {
            fuzzCheck(r.columnOf[i] >= 0 && r.columnOf[i] < sheet.columns.size(), "a cell in no column");
            fuzzCheck(i == 0 || r.columnOf[i - 1] < r.columnOf[i], "cells out of column order");
        }
    }
    return 0;
}
