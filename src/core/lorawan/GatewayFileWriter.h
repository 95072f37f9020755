#pragma once

#include "core/lorawan/LoRaDeviceList.h"

#include <QByteArray>

// LoRaWAN_Gateway.xml as written: every device in use, in slot order, without
// declaration or indentation, UTF-8, the version comment last. A text stops at
// its first NUL character, as the file cannot hold one.
QByteArray gatewayFileBytes(const LoRaDeviceList& list);
