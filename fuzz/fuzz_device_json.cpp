// A network server's device stream read as JSON: whatever the bytes, the
// reader ends with a sheet or an error, and no row holds cells beyond the
// columns it names (a cell without a heading would be imported nowhere).
#include "FuzzCheck.h"

#include "core/lorawan/bulk/DeviceListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DeviceSheet sheet;
    if (!readDeviceSheet(text, DeviceListFormat::TtsJson, sheet))
        return 0;
    for (const SheetRow& row : sheet.rows)
        fuzzCheck(row.cells.size() <= sheet.columns.size(), "a row has more cells than there are columns");
    return 0;
}
