#pragma once

#include "core/comm/ParGenForm.h"
#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

// A configuration the editors' checks accept, drawn from a seed: band, sub-band,
// network, serial line, addresses, devices of both activation methods and every
// class, uplink tests in hexadecimal and in characters, downlink timers, and
// devices and rules that are off.
struct GeneratedProject {
    ParGenForm parGen;
    LoRaDeviceList devices;
    QString summary; // for the test's row name

    // `band` is the band's position (EU868, US915, KR920, AS923); `devices` how many.
    static GeneratedProject make(quint32 seed, int band, int devices);
    Status write(const QString& folder) const;
};
