/*
 * Maps list formats to their command-line names through one table, and finds the cells and columns
 * of a sheet that has been read.
 */
#include "core/lorawan/bulk/DeviceSheet.h"

#include <algorithm>

namespace {
struct FormatName {
    DeviceListFormat format;
    const char* name;
};
// The single table read both ways, so a name added here is both printed and parsed.
constexpr FormatName kFormatNames[] = {
    {DeviceListFormat::Auto, "auto"},
    {DeviceListFormat::Csv, "csv"},
    {DeviceListFormat::TtsCsv, "tts-csv"},
    {DeviceListFormat::TtsJson, "tts-json"},
};
} // namespace

QString deviceListFormatName(DeviceListFormat format)
{
    for (const FormatName& f : kFormatNames)
        if (f.format == format)
            return QLatin1String(f.name);
    return {};
}

// Matches exactly, with case counted. On no match `format` is left unchanged and false is
// returned.
bool parseDeviceListFormat(const QString& name, DeviceListFormat& format)
{
    for (const FormatName& f : kFormatNames)
        if (name == QLatin1String(f.name)) {
            format = f.format;
            return true;
        }
    return false;
}

// When headings repeat, the first one matching in any case wins.
int DeviceSheet::column(const QString& heading) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The empty value is a static, so the returned reference stays valid. With columnOf set, a binary
// search needs it ascending. For example, columnOf [0,3,7] with cells [a,b,c]: column 3 finds
// index 1 and gives "b", while column 4 lands on 7 and gives the empty value.
const QString& SheetRow::cell(qsizetype column) const
{
    static const QString none;
    if (columnOf.isEmpty())
        return column >= 0 && column < cells.size() ? cells.at(column) : none;
    const auto at = std::lower_bound(columnOf.begin(), columnOf.end(), column);
    return at != columnOf.end() && *at == column ? cells.at(at - columnOf.begin()) : none;
}
