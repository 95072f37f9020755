#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

#include <optional>

// 0: `text`, trimmed, has `n` characters, all hexadecimal digits (either case);
// 1: its length differs from n; 2: some character is not a hexadecimal digit.
int CheckStringHex(const QString& text, int n);

// The first fault of one device's own fields (its rules aside); `number` is
// the device number the messages give.
std::optional<CheckFailure> Check_Device(const TDeviceLoRa& device, qint64 number);

// The first fault of one device, its enabled rules included, as Check_Data
// finds it for the device in that place; nothing for an unused device.
std::optional<CheckFailure> Check_Device_And_Rules(const TDeviceLoRa& device, qint64 number, bool modeMaster = true);

// The first fault of the device list, or nothing when all passes. Unused slots
// and disabled rules are skipped. In END NODE mode (modeMaster false) the
// device fields cannot be edited, so only the rules are checked.
std::optional<CheckFailure> Check_Data(const LoRaDeviceList& list, bool modeMaster = true);
