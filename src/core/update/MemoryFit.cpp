/*
 * Checks where an update's files land and words the first collision. checkMemoryFit finds it,
 * while placedFileText and memoryFitReason describe it with hexadecimal addresses.
 */
#include "core/update/MemoryFit.h"

namespace {
QString hex(uint64_t address)
{
    // At least five upper-case digits: 0x7000 reads as 0x07000, and longer values are not cut.
    return QStringLiteral("0x%1").arg(QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0')));
}
} // namespace

MemoryFitFault checkMemoryFit(const QList<PlacedFile>& files)
{
    for (int i = 0; i < files.size(); ++i) {
        const PlacedFile& f = files[i];
        // Only files starting in the firmware's room are tested, so bank2, which starts at the
        // base, is not. A firmware of 0x78001 bytes ends at 0x80001 and reaches the tables.
        if (f.start >= kFirmwareStart && f.start < kTablesBase && f.end() > kTablesBase)
            return {MemoryFitFault::ReachesTables, i, -1};
    }
    for (int i = 0; i < files.size(); ++i)
        for (int j = i + 1; j < files.size(); ++j)
            if (files[i].start < files[j].end() && files[j].start < files[i].end())
                return {MemoryFitFault::Overlap, i, j};
    return {};
}

QString placedFileText(const PlacedFile& file)
{
    const uint64_t last = file.size > 0 ? file.end() - 1 : file.start;
    return QStringLiteral("%1: %2 bytes at %3-%4").arg(file.name).arg(file.size).arg(hex(file.start), hex(last));
}

QString memoryFitReason(const QList<PlacedFile>& files, const MemoryFitFault& fault)
{
    switch (fault.kind) {
    case MemoryFitFault::None: return {};
    case MemoryFitFault::ReachesTables: {
        const PlacedFile& f = files[fault.first];
        return QStringLiteral("%1 would reach the LoRaWAN tables at %2; at most %3 bytes fit from %4")
            .arg(placedFileText(f), hex(kTablesBase))
            .arg(qint64(kTablesBase) - f.start)
            .arg(hex(f.start));
    }
    case MemoryFitFault::Overlap:
        return QStringLiteral("%1 and %2 overlap in the device's memory")
            .arg(placedFileText(files[fault.first]), placedFileText(files[fault.second]));
    }
    return {};
}
