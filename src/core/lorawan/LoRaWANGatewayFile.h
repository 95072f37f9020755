#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

// The Device EUI given to the one device of END NODE mode when there is no file yet.
inline constexpr const char* kEndNodePlaceholderEUI = "0001020304050607";

// Writes every device in use, in slot order, to `path` (atomically).
Status Save_Configuration(const QString& path, const LoRaDeviceList& list);

// Fills `list` from `path` when the file exists; `list` is expected to be
// cleared beforehand. In END NODE mode (modeMaster false) only the first device
// is read, and without a file device 1 receives the placeholder EUI. On error
// the text names what is missing and where; what was read stays in `list`.
// `fileDevices`, when given, receives the number of device elements read
// (0 without a file): the image takes those slots, used or not.
Status Load_Configuration(const QString& path, LoRaDeviceList& list, bool modeMaster, int* fileDevices = nullptr);
