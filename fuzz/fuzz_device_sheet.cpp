// A device list read as CSV, its plain lines split where they lie, against the
// same text given line by line to the CSV parser: both must give the same
// headings, cells and lines, or the same error. A difference would import
// other devices than the file holds.
#include "FuzzCheck.h"

#include "core/lorawan/bulk/CsvSheet.h"

namespace {
bool same(const DeviceSheet& a, const DeviceSheet& b)
{
    if (a.columns != b.columns || a.rows.size() != b.rows.size())
        return false;
    for (qsizetype i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].line != b.rows[i].line || a.rows[i].cells != b.rows[i].cells)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DeviceSheet quick;
    DeviceSheet parsed;
    const Status a = readCsvSheet(text, quick, CsvSplitting::Quick);
    const Status b = readCsvSheet(text, parsed, CsvSplitting::ParserOnly);
    fuzzCheck(a.ok == b.ok && a.error == b.error, "the quick split and the parser end differently");
    fuzzCheck(!a.ok || same(quick, parsed), "the quick split and the parser give different cells");
    return 0;
}
