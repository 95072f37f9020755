#pragma once

#include "core/common/Status.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParamBlock.h"

#include <QByteArray>
#include <cstdint>

// Reads built images back through the layouts that wrote them. An image whose
// size, checksum or stored addresses do not hold together is refused.

// bank1.bin: exactly ParamBlock::kSize bytes whose checksum matches.
Status Inspect_Bank1(const QByteArray& image, ParamBlock& block);

// What bank2.bin holds, decoded.
struct InspectedTables {
    TLoRaWAN_Infos infos; // header, devices, rules with their test bytes
    QByteArray conf;      // the packet forwarder text without its closing zero
};

// bank2.bin as loaded at `base` (the tables base the parameter block names).
Status Inspect_Bank2(const QByteArray& image, uint32_t base, InspectedTables& out);
