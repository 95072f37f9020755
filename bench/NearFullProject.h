/*
 * Fills every slot of a LoRaDeviceList with a generated device, then sets its class and appends
 * its rules; the list is returned by value and nothing touches the disk. The uplink rules differ
 * by device and index in port, start bit, test value and position, so each rule in the file is
 * distinct.
 */
#pragma once

#include "GeneratedDevice.h"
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
        fillGeneratedDevice(d, i);
        // Every third device (indices 0, 3, 6, …) becomes class C, overriding the "A" that
        // fillGeneratedDevice set.
        d.FClassLoRa = i % 3 == 0 ? QStringLiteral("C") : QStringLiteral("A");
        for (int k = 0; k < 12; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(k + 1);
            r.FStartTest = QStringLiteral("0");
            r.FLenTest = QStringLiteral("6");
            r.FHexTest = k % 2 == 0;
            // Both test values are 6 bytes, matching FLenTest: hex is 12 digits (k = 10 gives
            // "A1B2C3D4E50a", since arg in base 16 writes lower case), and text is "ALARM" plus
            // one digit.
            r.FValueTest = r.FHexTest ? QStringLiteral("A1B2C3D4E5%1").arg(k, 2, 16, QLatin1Char('0'))
                                      : QStringLiteral("ALARM%1").arg(k % 10);
            r.FStartBit = QString::number(6 + k);
            r.FNumBits = QStringLiteral("4");
            // Positions wrap at 1500, e.g. device 107, rule 3: (1498 + 3) % 1500 = 1.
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
