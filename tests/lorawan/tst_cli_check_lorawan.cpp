/*
 * Runs the command-line tool's check subcommand as a separate process on a temporary project and
 * judges it only by its exit code and its standard error. Each test writes a gateway file, either
 * with Save_Configuration or by hand, and sometimes a hand-written ParGen.xml. It then compares
 * the error output with the catalogue's default text for the expected failure followed by one
 * newline. The project folder is shared by all tests, and init resets it before each one, so no
 * test depends on files an earlier one left behind.
 */
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/AtomicFile.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/texts/Catalogue.h"

#include "CliRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
ProcessRun check(const QString& projectDir) { return runCli({QStringLiteral("check"), projectDir}); }

// An OTAA device with every field filled and one identical rule on each of the uplink and downlink
// sides; the tests copy it and spoil a single value.
TDeviceLoRa validDevice()
{
    TDeviceLoRa d;
    d.FDeviceEUI = QStringLiteral("0011223344556677");
    d.FJoinEUI = QStringLiteral("0000000000000000");
    d.FActMethod = QLatin1String(kActMethodOTAA);
    d.FAppKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    d.FDevAdd = QStringLiteral("26011BDA");
    d.FDiagTimeOut = QStringLiteral("1000");
    TRuleLoRa r;
    r.FPort = QStringLiteral("1");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QStringLiteral("2");
    r.FPosBit = QStringLiteral("10");
    d.UpLinkRules << r;
    d.DownLinkRules << r;
    return d;
}
} // namespace

class TestCliCheckLoRaWAN : public QObject {
    Q_OBJECT

    QTemporaryDir m_project;
    QString path(const QString& name) const { return m_project.filePath(name); }
    // A fresh Catalogue filled with default texts gives the expected wording, so the tool must
    // print its default texts, and the appended newline means the message takes exactly one line.
    QString formatted(const CheckFailure& f) const
    {
        Catalogue texts;
        texts.Fill_Default_Texts();
        return texts.format(f) + QLatin1Char('\n');
    }

private slots:
    // Runs before every test function; removing the gateway file means a test that writes none
    // starts without one.
    void init()
    {
        // Set Communication saved as it comes, so that the device list decides.
        QVERIFY(ParGenFile::write(path(ProjectLayout::parGenFileName()), ParGenForm()).ok);
        QFile::remove(path(ProjectLayout::loRaWANGatewayFileName()));
    }

    void noFilePasses()
    {
        // A project with no gateway file at all counts as passing, with nothing written to
        // standard error.
        const ProcessRun r = check(m_project.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
    }

    void validFilePasses()
    {
        LoRaDeviceList list;
        // Slots 0 and 4 are filled and slots 1 to 3 stay empty, so gaps between devices must not
        // fail the check.
        list[0] = validDevice();
        list[4] = validDevice();
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));
        const ProcessRun r = check(m_project.path());
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);
    }

    void failingCheckPrintsItsMessage()
    {
        LoRaDeviceList list;
        list[0] = validDevice();
        list[1] = validDevice();
        // The copied downlink rule is moved to bit 1535; the first two expected arguments name the
        // second device and its second downlink rule, counted from one as in the "device 1"
        // wording below.
        list[1].DownLinkRules << list[1].DownLinkRules[0];
        list[1].DownLinkRules[1].FPosBit = QStringLiteral("1535");
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));
        const ProcessRun r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), formatted(CheckFailure{5513, {2, 2, 1536}}));
    }

    void readingErrorOnOneLine()
    {
        // The XML spans several lines and its only device has no DeviceEUI, yet the tool must
        // report the reading error on a single line that ends in a newline.
        QVERIFY(writeFileAtomically(path(ProjectLayout::loRaWANGatewayFileName()),
                                    "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>\n<LoRaWAN_Device Enable=\"Y\"/>\n"
                                    "</LoRaWAN_Devices_List></LoRaWAN_Gateway>"));
        const ProcessRun r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.endsWith('\n'));
        QVERIFY2(r.err.contains("device 1") && r.err.contains("DeviceEUI"), r.err.constData());
    }

    // The mode comes from ParGen.xml: an end node has its device fields hidden,
    // so only its rules are checked.
    void modeFromCommunicationSettings()
    {
        LoRaDeviceList list;
        list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
        list[0].UpLinkRules = validDevice().UpLinkRules;
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));

        // With the settings written by init, the placeholder device fails a check for device 1.
        ProcessRun r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), formatted(CheckFailure{5487, {1}}));

        QVERIFY(writeFileAtomically(path(ProjectLayout::parGenFileName()),
                                    "<ParGen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></ParGen>"));
        r = check(m_project.path());
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);

        // Emptying the rule's bit count brings back a failure in end node mode, so device 1's
        // rules are still checked there.
        list[0].UpLinkRules[0].FNumBits.clear();
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));
        r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), formatted(CheckFailure{5505, {1, 1, 1536}}));
    }

    // The file is read whole before any fault is told: a device that cannot be
    // read is reported though an earlier device fails its check.
    void readingErrorBeforeAnEarlierFault()
    {
        LoRaDeviceList list;
        list[0] = validDevice();
        // A two-digit join EUI makes device 1 fail its check; the device element added below has
        // no DeviceEUI and cannot be read.
        list[0].FJoinEUI = QStringLiteral("00");
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));
        QFile f(path(ProjectLayout::loRaWANGatewayFileName()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll().replace("</LoRaWAN_Devices_List>",
                                                   "<LoRaWAN_Device Enable=\"Y\"/></LoRaWAN_Devices_List>");
        f.close();
        QVERIFY(writeFileAtomically(path(ProjectLayout::loRaWANGatewayFileName()), xml));
        const ProcessRun r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        // The report must be the reading error for device 2, not device 1's check failure.
        QVERIFY2(r.err.contains("device 2") && r.err.contains("DeviceEUI"), r.err.constData());
    }

    // An end node's device 1 is checked even when the file gives it no EUI
    // (the editor shows it with one); in gateway mode it is an unused slot.
    void endNodeDeviceWithoutEui()
    {
        LoRaDeviceList list;
        // The marker EUI is saved and then blanked in the text, so the file ends up holding an
        // empty DeviceEUI attribute.
        list[0].FDeviceEUI = QStringLiteral("X");
        list[0].UpLinkRules = validDevice().UpLinkRules;
        list[0].UpLinkRules[0].FNumBits.clear();
        QVERIFY(Save_Configuration(path(ProjectLayout::loRaWANGatewayFileName()), list));
        QFile f(path(ProjectLayout::loRaWANGatewayFileName()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll().replace("DeviceEUI=\"X\"", "DeviceEUI=\"\"");
        f.close();
        QVERIFY(writeFileAtomically(path(ProjectLayout::loRaWANGatewayFileName()), xml));

        // With init's settings, the device without an EUI is skipped, so its empty bit count goes
        // unchecked.
        ProcessRun r = check(m_project.path());
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);

        // The mode written in capitals must still select end node, since the same device now
        // fails.
        QVERIFY(writeFileAtomically(path(ProjectLayout::parGenFileName()),
                                    "<ParGen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode></ParGen>"));
        r = check(m_project.path());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), formatted(CheckFailure{5505, {1, 1, 1536}}));
    }
};

QTEST_GUILESS_MAIN(TestCliCheckLoRaWAN)
#include "tst_cli_check_lorawan.moc"
