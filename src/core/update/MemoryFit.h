#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// Where an update's files land in the gateway's memory. The firmware runs
// from 0x08000 up to the LoRaWAN tables; a longer file would overwrite them.
inline constexpr uint32_t kFirmwareStart = 0x08000;
inline constexpr uint32_t kTablesBase = 0x80000;
inline constexpr qint64 kFirmwareRoom = kTablesBase - kFirmwareStart;

struct PlacedFile {
    QString name; // as shown to the user
    uint32_t start = 0;
    qint64 size = 0;

    uint64_t end() const { return uint64_t(start) + uint64_t(size); } // one past the last byte
};

struct MemoryFitFault {
    enum Kind { None, ReachesTables, Overlap };
    Kind kind = None;
    int first = -1;  // the file at fault (the earlier one of an overlap)
    int second = -1; // the file it overlaps

    explicit operator bool() const { return kind != None; }
};

// The first fault of `files` written into one device: a file starting in the
// firmware's room that reaches the tables' base, or two files sharing a byte.
MemoryFitFault checkMemoryFit(const QList<PlacedFile>& files);
// "name: N bytes at 0xSSSSS-0xEEEEE", the same in every language.
QString placedFileText(const PlacedFile& file);
// The fault in English, naming the sizes and addresses (update log, updater).
QString memoryFitReason(const QList<PlacedFile>& files, const MemoryFitFault& fault);
