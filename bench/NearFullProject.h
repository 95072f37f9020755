#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

// The project both image benchmarks measure: 1000 devices, each with 12
// uplink rules carrying 6 test bytes and 2 downlink rules, which nearly
// fills bank2.bin.
inline LoRaDeviceList makeNearFullList()
{
    LoRaDeviceList list;
    for (int i = 0; i < LoRaDeviceList::kSlots; ++i) {
        TDeviceLoRa& d = list[i];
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
        d.FClassLoRa = i % 3 == 0 ? QStringLiteral("C") : QStringLiteral("A");
        d.FDiagTimeOut = QStringLiteral("3600000");
        d.FRX2Datarate = QStringLiteral("SF12BW125");
        d.FMnemonic = QStringLiteral("Building %1, floor %2").arg(i / 50).arg(i % 50);
        for (int k = 0; k < 12; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(k + 1);
            r.FStartTest = QStringLiteral("0");
            r.FLenTest = QStringLiteral("6");
            r.FHexTest = k % 2 == 0;
            r.FValueTest = r.FHexTest ? QStringLiteral("A1B2C3D4E5%1").arg(k, 2, 16, QLatin1Char('0'))
                                      : QStringLiteral("ALARM%1").arg(k % 10);
            r.FStartBit = QString::number(6 + k);
            r.FNumBits = QStringLiteral("4");
            r.FPosBit = QString::number((i * 14 + k) % 1500);
            r.FMnemonic = QStringLiteral("Uplink value %1").arg(k + 1);
            d.UpLinkRules << r;
        }
        for (int k = 0; k < 2; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(100 + k);
            r.FStartBit = QStringLiteral("0");
            r.FNumBits = QStringLiteral("8");
            r.FOnChange = k == 0;
            r.FOnTimer = true;
            r.FTime = QStringLiteral("60000");
            r.FPosBit = QString::number((i * 8 + k) % 1500);
            r.FMnemonic = QStringLiteral("Downlink value %1").arg(k + 1);
            d.DownLinkRules << r;
        }
    }
    return list;
}
