#pragma once

#include "core/common/Status.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParamBlock.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QByteArray>
#include <cstdint>

// Reads built images back through the layouts that wrote them. An image whose
// size, checksum or stored addresses do not hold together is refused.

// The largest images a configuration builds (bank2: every device slot and
// every rule filled, and room for the packet forwarder text). A file larger
// than its bank's bound is no image of ours and is refused before it is read.
inline constexpr qint64 kBank1MaxBytes = ParamBlock::kSize;
inline constexpr qint64 kForwarderTextMaxBytes = 64 * 1024;
inline constexpr qint64 kBank2MaxBytes = kHeaderSize + qint64(LoRaDeviceList::kSlots) * kDeviceRecordSize
                                         + qint64(LoRaDeviceList::kSlots) * 2 * TDeviceLoRa::kMaxRules * kRuleRecordSize
                                         + kForwarderTextMaxBytes;

// bank1.bin: exactly ParamBlock::kSize bytes whose checksum matches.
Status Inspect_Bank1(const QByteArray& image, ParamBlock& block);

// What bank2.bin holds, decoded.
struct InspectedTables {
    TLoRaWAN_Infos infos; // header, devices, rules with their test bytes
    QByteArray conf;      // the packet forwarder text without its closing zero
};

// bank2.bin as loaded at `base` (the tables base the parameter block names).
Status Inspect_Bank2(const QByteArray& image, uint32_t base, InspectedTables& out);
