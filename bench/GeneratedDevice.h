#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <QString>

// Device `i` (0-based) of the generated 1000-device projects, rules aside:
// OTAA and ABP in turn, every EUI, key and address its own.
inline void fillGeneratedDevice(TDeviceLoRa& d, int i)
{
    d.FDeviceEUI = QStringLiteral("70B3D5%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
    d.FJoinEUI = QStringLiteral("0000000000000001");
    d.FDeviceName = QStringLiteral("Meter %1").arg(i + 1);
    const bool otaa = i % 2 == 0;
    d.FActMethod = QLatin1String(otaa ? kActMethodOTAA : kActMethodABP);
    const QString key = QStringLiteral("2B7E151628AED2A6ABF7158809CF%1").arg(i, 4, 16, QLatin1Char('0'));
    (otaa ? d.FAppKey : d.FNetSessKey) = key;
    if (!otaa)
        d.FAppSessKey = key;
    d.FDevAdd = QStringLiteral("2601%1").arg(i, 4, 16, QLatin1Char('0'));
    d.FClassLoRa = QStringLiteral("A");
    d.FDiagTimeOut = QStringLiteral("3600000");
    d.FRX2Datarate = QStringLiteral("SF12BW125");
    d.FMnemonic = QStringLiteral("Building %1, floor %2").arg(i / 50).arg(i % 50);
}
