#pragma once

#include "TempProgramFolder.h"

#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A throw-away program folder with one configuration, P1, open: the shared
// state points at its files, as the gateway editor finds them. Failed steps
// fail the running test.
class GatewayProject {
public:
    GatewayProject();

    QString programPath() const { return m_program.path(); }
    // The configuration's device list file.
    QString file() const;
    QByteArray bytes() const;

    // Saves `devices` (the first n entries) as the device list.
    void write(const QList<TDeviceLoRa>& devices) const;
    LoRaDeviceList read() const;

private:
    TempProgramFolder m_program;
};

// A device the editor's checks accept: ABP with both session keys, address
// 01020304, Join EUI 0102030405060708, no rules.
TDeviceLoRa abpDevice(const QString& eui, const QString& name);
// An uplink rule the checks accept: two bytes from frame byte 0 into the last
// two bytes of the data area.
TRuleLoRa uplinkRule(int port);
