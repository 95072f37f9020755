#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QByteArray>
#include <QString>

// Reads a device file as a sheet. With DeviceListFormat::Auto a file whose
// first character is '{' or '[' is JSON, any other CSV; which CSV is decided
// from its headings (ColumnMapping::recognise). A CSV that is not UTF-8 is
// read in `encoding`, or in the character set detected when that is empty.
// Only a regular file of at most SheetLimits::kMaxFileBytes is read. Errors
// name the file.
Status readDeviceSheet(const QString& path, DeviceListFormat format, DeviceSheet& sheet, const QString& encoding = {});
Status readDeviceSheet(const QByteArray& bytes, DeviceListFormat format, DeviceSheet& sheet,
                       const QString& encoding = {});

// What a network server needs beside the devices.
struct ExportSettings {
    bool withKeys = false;   // without: no key is written
    QString frequencyPlanId; // the server's name of the band; empty: not written
    QString macVersion = QStringLiteral("MAC_V1_0_3");
    QString phyVersion = QStringLiteral("PHY_V1_0_3_REV_A");
};

// The network server's frequency plan of a band and US915 sub-band (1-8) as
// the configuration stores them; empty for an unknown band.
QString frequencyPlanId(const QString& band, const QString& subBand);
// The same read from a configuration's ParGen.xml.
QString frequencyPlanIdOf(const QString& parGenFile);

// The devices in use, in slot order, in `format` (not Auto). A server's CSV
// takes OTAA or ABP devices, not both in one file: refused, pointing to JSON.
Status exportDeviceList(const LoRaDeviceList& list, DeviceListFormat format, const ExportSettings& settings,
                        QByteArray& out);
