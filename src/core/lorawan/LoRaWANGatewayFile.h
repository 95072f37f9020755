#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

#include <functional>

// The Device EUI given to the one device of END NODE mode when there is no file yet.
inline constexpr const char* kEndNodePlaceholderEUI = "0001020304050607";

// Writes every device in use, in slot order, to `path` (atomically).
Status Save_Configuration(const QString& path, const LoRaDeviceList& list);

// Fills `list` from `path` when the file exists; `list` is expected to be
// cleared beforehand. In END NODE mode (modeMaster false) only the first device
// is read, and without a file device 1 receives the placeholder EUI. On error
// the text names what is missing and where; what was read stays in `list`.
Status Load_Configuration(const QString& path, LoRaDeviceList& list, bool modeMaster);

// Each device as it is read, with its 0-based slot.
using DeviceVisitor = std::function<void(int slot, const TDeviceLoRa& device)>;

// Reads `path` as Load_Configuration reads it into a cleared list, with the
// same errors, but hands each device read whole to `visit` and keeps none:
// a pass over every device without building the list. In END NODE mode
// device 1 is handed on as the loaded list would hold it (the placeholder
// EUI when it has none). On error some devices may already have been visited.
Status Visit_Configuration(const QString& path, bool modeMaster, const DeviceVisitor& visit);
