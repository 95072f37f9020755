/*
 * Opens configuration P1 in a fresh program folder and reads or writes its device list file, with
 * helpers that build a device and a rule the editor accepts.
 */
#include "GatewayProject.h"

#include "FileBytes.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"

#include <QDir>
#include <QTest>

GatewayProject::GatewayProject()
{
    // Runs after m_program has reset the state and set Projects_Path, from which the project path
    // is built.
    AppState& s = appState();
    s.Project_Name = QStringLiteral("P1");
    s.Project_Path = joinPath(s.Projects_Path, s.Project_Name);
    QDir().mkpath(s.Project_Path);
    // Derives the configuration's file names, LoRaWAN_Gateway_File among them, from Project_Path.
    s.Set_Files();
}

QString GatewayProject::file() const { return appState().LoRaWAN_Gateway_File; }

QByteArray GatewayProject::bytes() const { return fileBytes(file()); }

void GatewayProject::write(const QList<TDeviceLoRa>& devices) const
{
    LoRaDeviceList list;
    // Devices go to indexes 0 to n-1; the rest of the list keeps its default entries.
    for (int i = 0; i < devices.size(); ++i)
        list[i] = devices[i];
    QVERIFY(Save_Configuration(file(), list).ok);
}

LoRaDeviceList GatewayProject::read() const
{
    LoRaDeviceList list;
    // QVERIFY returns from the function it is in, which must return void, so it is wrapped in a
    // lambda; on failure the test is marked failed and the list is returned as loaded.
    [&] { QVERIFY(Load_Configuration(file(), list, true).ok); }();
    return list;
}

TDeviceLoRa abpDevice(const QString& eui, const QString& name)
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = QStringLiteral("0102030405060708");
    d.FDeviceName = name;
    d.FActMethod = QString::fromLatin1(kActMethodABP);
    d.FNetSessKey = QString(32, QLatin1Char('1'));
    d.FAppSessKey = QString(32, QLatin1Char('2'));
    d.FDevAdd = QStringLiteral("01020304");
    d.FDiagTimeOut = QStringLiteral("1000");
    return d;
}

TRuleLoRa uplinkRule(int port)
{
    TRuleLoRa up;
    up.FPort = QString::number(port);
    up.FStartBit = QStringLiteral("0");
    up.FNumBits = QStringLiteral("2");
    // At the end of the data area, away from the diagnostic block at its start.
    up.FPosBit = QStringLiteral("1534");
    return up;
}
