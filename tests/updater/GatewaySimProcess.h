#pragma once

#include "LoopbackAddress.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Runs kx48r21-gateway-sim on a loopback address of its own (another run on
// the same machine may hold the usual ports elsewhere in 127.0.0.0/8) and
// collects its memory dump when stopped.
class GatewaySimProcess {
public:
    ~GatewaySimProcess();

    // Picks a free loopback address and waits until the emulator listens.
    bool start(const QStringList& extraArgs = {});
    // SIGTERM, wait, read the dump. False when it did not end cleanly.
    bool stop();
    // Kill without a dump: a device that vanishes mid-transfer.
    void kill();

    QString address() const { return m_address; }
    QString output() const { return m_output; }
    // Region files of the dump, keyed by file name ("0x07000.bin").
    const QMap<QString, QByteArray>& regions() const { return m_regions; }

private:
    QProcess m_process;
    QTemporaryDir m_dump;
    QString m_address;
    QString m_output;
    QMap<QString, QByteArray> m_regions;
};
