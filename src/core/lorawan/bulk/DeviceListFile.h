#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QByteArray>
#include <QString>

// Reads a device file as a sheet. With DeviceListFormat::Auto a file whose
// first character is '{' or '[' is JSON, any other CSV; which CSV is decided
// from its headings (ColumnMapping::recognise). Errors name the file.
Status readDeviceSheet(const QString& path, DeviceListFormat format, DeviceSheet& sheet);
Status readDeviceSheet(const QByteArray& bytes, DeviceListFormat format, DeviceSheet& sheet);

// The devices in use, in slot order, in `format` (not Auto). Without `withKeys`
// the key columns are written empty.
QByteArray exportDeviceList(const LoRaDeviceList& list, DeviceListFormat format, bool withKeys);
