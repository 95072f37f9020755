#pragma once

#include <QString>

// The device keeps a name in 16 bytes of Latin-1.
inline constexpr int kDeviceNameChars = 16;

// `name` as the device can hold it: a letter outside Latin-1 becomes its base
// letter where it has one ("ů" → "u"), any other such character "?"; then cut
// to kDeviceNameChars. Network servers' names are often longer or richer.
QString fitDeviceName(const QString& name);
