#pragma once

#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaDeviceList.h"

// LoRaWAN_Gateway.xml as written: every device in use, in slot order, without
// declaration or indentation, UTF-8, the version comment last. A text stops at
// its first NUL character, as the file cannot hold one. Handed to `write` a
// piece at a time.
void writeGatewayFile(const LoRaDeviceList& list, const FilePieceWriter& write);
