// A device list read as CSV: whatever the bytes, the reader ends with a sheet
// or a message, within its bounds, and every row's line lies in the text.
#include "FuzzCheck.h"

#include "core/lorawan/bulk/CsvSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DeviceSheet sheet;
    if (!readCsvSheet(text, sheet).ok)
        return 0;
    fuzzCheck(sheet.columns.size() <= SheetLimits::kMaxColumns, "more columns than allowed");
    fuzzCheck(sheet.rows.size() <= SheetLimits::kMaxRows, "more rows than allowed");
    const qsizetype lines = text.count('\n') + 1;
    int last = 0;
    for (const SheetRow& r : sheet.rows) {
        // A lone CR ends a record within its line: two records may share one.
        fuzzCheck(r.line >= last && r.line <= lines, "a row's line out of order or past the text");
        fuzzCheck(r.cells.size() <= SheetLimits::kMaxColumns, "a row wider than allowed");
        last = r.line;
    }
    return 0;
}
