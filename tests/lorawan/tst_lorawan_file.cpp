/*
 * Tests the writer and reader of the LoRaWAN gateway XML file: Save_Configuration turns a
 * LoRaDeviceList into a byte-exact document, and Load_Configuration parses it back in gateway mode
 * (modeMaster true, every device) or end-node mode (first device only). Helpers in the anonymous
 * namespace build filled model records and raw XML fragments that nest as
 * fileXml(deviceXml(rulesXml(...))), so a test can write a file and drop or alter single
 * attributes with replace. All slots share one QTemporaryDir owned by the test object and mostly
 * the same file path, so each test writes its own file before loading. The checks cover exact
 * output, stable round trips, lenient parsing, error texts naming file, device and rule, and the
 * limits on devices and on rules per direction.
 */
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include "core/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Fills every uplink test field, including the hex flag and a mixed-case value, so the
// exact-output test can see how StartTest, LenTest, HexTest and ValueTest are written; only port
// and mnemonic vary per call.
TRuleLoRa uplink(const QString& port, const QString& mnemonic = {})
{
    TRuleLoRa r;
    r.FPort = port;
    r.FStartTest = QStringLiteral("0");
    r.FLenTest = QStringLiteral("2");
    r.FHexTest = true;
    r.FValueTest = QStringLiteral("a1B2");
    r.FStartBit = QStringLiteral("2");
    r.FNumBits = QStringLiteral("4");
    r.FPosBit = QStringLiteral("100");
    r.FMnemonic = mnemonic;
    return r;
}

// FOnChange and FOnTimer are set while FOnCMD keeps its default, which is why the exact output
// expects OnChange="Y", OnCommand="N" and OnTimer="Y".
TRuleLoRa downlink(const QString& port)
{
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QStringLiteral("8");
    r.FOnChange = true;
    r.FOnTimer = true;
    r.FTime = QStringLiteral("60000");
    r.FPosBit = QStringLiteral("200");
    return r;
}

// Session keys are left unset; the exact-output test shows them written as empty NetworkSessionKey
// and ApplicationSessionKey attributes, and FActMethod written as the activation method text.
TDeviceLoRa device(const QString& eui)
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = QStringLiteral("70B3D57ED0000000");
    d.FDeviceName = QStringLiteral("Sensor");
    d.FActMethod = QLatin1String(kActMethodOTAA);
    d.FAppKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    d.FDevAdd = QStringLiteral("26011BDA");
    d.FClassLoRa = QStringLiteral("A");
    d.FDiagTimeOut = QStringLiteral("60000");
    d.FRX2Datarate = QStringLiteral("SF12BW125");
    return d;
}

// Returns an empty array when the file cannot be opened, so a comparison against an expected
// document fails instead of aborting.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY inside a helper only returns from the helper, so a failed write is recorded as a failure
// while the calling test carries on.
void writeText(const QString& path, const QByteArray& text) { QVERIFY(writeFileAtomically(path, text)); }

// A device element with every required attribute, plus `extra`, and `rules` as its content.
QByteArray deviceXml(const QByteArray& rules, const QByteArray& extra = {}, const QByteArray& eui = "0011223344556677")
{
    // The fixed text ends with a space after Mnemonic="", so extra needs no leading blank; tests
    // strip attributes by replacing exact texts such as "JoinEUI=\"J\" ", which relies on this
    // spacing. Class, DiagTimeOut and RX2_Datarate appear only when passed in extra.
    return "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"" + eui
           + "\" JoinEUI=\"J\" DeviceName=\"N\" ActivationMethod=\"M\" "
             "NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" DeviceAddress=\"A\" Mnemonic=\"\" "
           + extra + ">" + rules + "</LoRaWAN_Device>";
}

QByteArray rulesXml(const QByteArray& up, const QByteArray& down = {})
{
    // Both rule lists are always emitted, even empty, so a test that needs one list missing writes
    // the LoRaWAN_Rules element by hand.
    return "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + up + "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + down
           + "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules>";
}

QByteArray fileXml(const QByteArray& devices)
{
    // No XML declaration or trailing comment is added; the loading tests show the reader accepts a
    // document without them.
    return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices + "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}

// Carries only the uplink attributes the reader requires; StartTest, LenTest, HexTest and
// ValueTest are absent and read back empty or off.
const QByteArray kUpRule =
    "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
// Time is present though empty: the "downlink time" row shows that leaving the attribute out is an
// error.
const QByteArray kDownRule =
    "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" OnCommand=\"N\" "
    "OnTimer=\"N\" Time=\"\" PositionBit=\"0\" Mnemonic=\"\"/>";
} // namespace

class TestLoRaWANFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths default to the project's gateway file name inside the shared temporary folder; other
    // names give separate files in the same folder.
    QString file(const QString& name = ProjectLayout::loRaWANGatewayFileName()) const { return m_dir.filePath(name); }

private slots:
    // Pins the whole output: attribute order, no whitespace between elements, Y/N flags, escaping
    // of <, & and " in attribute text, and the trailing comment after the root element.
    void writesTheDocumentExactly()
    {
        LoRaDeviceList list;
        TDeviceLoRa d = device(QStringLiteral("0011223344556677"));
        d.FMnemonic = QStringLiteral("a<b & \"c\"");
        d.UpLinkRules << uplink(QStringLiteral("10"), QStringLiteral("up"));
        d.DownLinkRules << downlink(QStringLiteral("20"));
        list[0] = d;
        QVERIFY(Save_Configuration(file(), list));

        const QByteArray expected =
            "<LoRaWAN_Gateway><LoRaWAN_Devices_List>"
            "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"70B3D57ED0000000\" "
            "DeviceName=\"Sensor\" ActivationMethod=\"Over-the-Air Activation [OTAA]\" NetworkSessionKey=\"\" "
            "ApplicationSessionKey=\"\" ApplicationKey=\"00112233445566778899AABBCCDDEEFF\" DeviceAddress=\"26011BDA\" "
            "Class=\"A\" DiagTimeOut=\"60000\" RX2_Datarate=\"SF12BW125\" Mnemonic=\"a&lt;b &amp; &quot;c&quot;\">"
            "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
            "<Rule Enable=\"Y\" Port=\"10\" StartTest=\"0\" LenTest=\"2\" HexTest=\"Y\" ValueTest=\"a1B2\" StartBit=\"2\" "
            "NumberBits=\"4\" PositionBit=\"100\" Mnemonic=\"up\"/>"
            "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>"
            "<Rule Enable=\"Y\" Port=\"20\" StartBit=\"0\" NumberBits=\"8\" OnChange=\"Y\" OnCommand=\"N\" OnTimer=\"Y\" "
            "Time=\"60000\" PositionBit=\"200\" Mnemonic=\"\"/>"
            "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>"
            "</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.001-->";
        // Compared byte for byte, so any change in order, quoting or spacing of the writer fails
        // here.
        QCOMPARE(readAll(file()), expected);
    }

    // Leading and trailing blanks, non-hex keys, non-ASCII text, newline, tab, carriage return,
    // apostrophe and markup characters must all survive a save and load unchanged, and a duplicate
    // EUI is accepted.
    void roundTripIsStable()
    {
        LoRaDeviceList list;
        TDeviceLoRa a = device(QStringLiteral(" 0011223344556677 ")); // blanks kept as typed
        a.FActMethod = QLatin1String(kActMethodABP);
        a.FNetSessKey = QStringLiteral("aabbccddeeff00112233445566778899");
        a.FAppSessKey = QStringLiteral("  not hex ");
        a.FMnemonic = QStringLiteral("Zähler \u00b0C \u20ac");
        a.FDeviceName = QStringLiteral("two\nlines\tand a tab \r&<>'\"");
        // Five uplink rules with ports 0 to 4 and mnemonics u0 to u4; rules 1 to 4 are then
        // altered one field each.
        for (int k = 0; k < 5; ++k)
            a.UpLinkRules << uplink(QString::number(k), QStringLiteral("u%1").arg(k));
        a.UpLinkRules[1].FEnable = false;
        a.UpLinkRules[2].FStartTest.clear();
        a.UpLinkRules[2].FHexTest = false;
        a.UpLinkRules[3].FMnemonic = QStringLiteral("Temp \u00b0C");
        a.UpLinkRules[4].FMnemonic = QStringLiteral("a mnemonic longer than any short value");
        a.DownLinkRules << downlink(QStringLiteral("7"));
        a.DownLinkRules[0].FOnCMD = true;
        a.DownLinkRules[0].FEnable = false;
        TDeviceLoRa b = device(QStringLiteral("0011223344556677")); // same EUI twice: no complaint
        b.FEnable = false;
        b.FClassLoRa.clear();
        TDeviceLoRa c = device(QStringLiteral("FFFFFFFFFFFFFFFF")); // no rules at all
        list[0] = a;
        list[1] = b;
        list[2] = c;

        QVERIFY(Save_Configuration(file(), list));
        const QByteArray first = readAll(file());
        // Device c has no rules, so both of its lists are written as self-closing elements.
        QVERIFY(first.contains("<LoRaWAN_UpLink_Rules/><LoRaWAN_DownLink_Rules/>"));

        LoRaDeviceList read;
        QVERIFY(Load_Configuration(file(), read, true));
        // Compares whole lists, unused slots included, so the load must leave every untouched slot
        // equal to a fresh one.
        QCOMPARE(read, list);

        QVERIFY(Save_Configuration(file("second.xml"), read));
        // Saving the loaded model under a second name must give the same bytes as the first save.
        QCOMPARE(readAll(file("second.xml")), first);
    }

    // Many distinct rule values, and repeated values edited afterwards: each
    // field keeps its own text.
    void manyRuleValues()
    {
        // Three devices each get kMaxRules rules per direction; uplink ports are all distinct
        // (device 2, rule 3 gives 2*5000+3 = "10003"), while downlink ports repeat every seven
        // rules (k % 7), so rules 0, 7, 14 and so on all hold "0".
        LoRaDeviceList list;
        for (int i = 0; i < 3; ++i) {
            TDeviceLoRa& d = list[i];
            d = device(QStringLiteral("000000000000000%1").arg(i));
            for (int k = 0; k < TDeviceLoRa::kMaxRules; ++k) {
                d.UpLinkRules << uplink(QString::number(i * 5000 + k), QStringLiteral("m%1").arg(k));
                d.DownLinkRules << downlink(QString::number(k % 7));
            }
        }
        QVERIFY(Save_Configuration(file(), list));
        LoRaDeviceList read;
        QVERIFY(Load_Configuration(file(), read, true));
        QCOMPARE(read, list);

        // Writes one character into a loaded port; rule 7 of the same device and rule 0 of device
        // 1 held the same text "0" and must still read "0" afterwards.
        read[0].DownLinkRules[0].FPort[0] = QLatin1Char('9');
        QCOMPARE(read[0].DownLinkRules[7].FPort, QStringLiteral("0"));
        QCOMPARE(read[1].DownLinkRules[0].FPort, QStringLiteral("0"));
    }

    // Slot 2 has an EUI of blanks only, and slots 4 to 998 are never set; after a save and load
    // the in-use devices come back in order in consecutive slots 0 to 3.
    void gapDoesNotLoseLaterDevices()
    {
        LoRaDeviceList list;
        list[0] = device(QStringLiteral("0000000000000001"));
        list[1] = device(QStringLiteral("0000000000000002"));
        list[2] = device(QStringLiteral("   ")); // blank EUI: slot not in use
        list[2].UpLinkRules << uplink(QStringLiteral("1"));
        list[3] = device(QStringLiteral("0000000000000004"));
        list[999] = device(QStringLiteral("0000000000001000"));
        QVERIFY(Save_Configuration(file(), list));

        LoRaDeviceList read;
        QVERIFY(Load_Configuration(file(), read, true));
        QCOMPARE(read[0].FDeviceEUI, QStringLiteral("0000000000000001"));
        QCOMPARE(read[1].FDeviceEUI, QStringLiteral("0000000000000002"));
        QCOMPARE(read[2].FDeviceEUI, QStringLiteral("0000000000000004"));
        QCOMPARE(read[3].FDeviceEUI, QStringLiteral("0000000000001000"));
        QVERIFY(!read[4].inUse());
        // Read slot 2 now holds the device from slot 3, which had no rules, so the uplink rule of
        // the blank-EUI slot was not carried over to it.
        QVERIFY(read[2].UpLinkRules.isEmpty());
    }

    // An empty list still writes the root, a self-closing device list and the trailing comment.
    void emptyListWritesNoDevice()
    {
        QVERIFY(Save_Configuration(file(), LoRaDeviceList()));
        QCOMPARE(readAll(file()),
                 QByteArray("<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway><!--SW_VERSION = 1.001-->"));
    }

    // Saving into a folder that does not exist must fail with a non-empty message rather than
    // report success.
    void saveFailureIsReported()
    {
        const Status s = Save_Configuration(m_dir.filePath(QStringLiteral("missing/folder/x.xml")), LoRaDeviceList());
        QVERIFY(!s.ok);
        QVERIFY(!s.error.isEmpty());
    }

    // Rule flags are read loosely: " y " counts as set, "n" as clear, a Y wrapped in a no-break
    // space and a tab as set, but "YES" as clear. The second device uses another element name and
    // a padded device Enable.
    void readsLenientInput()
    {
        // Declaration, indentation, a comment among the devices, a foreign element
        // name, optional attributes left out, padded flags.
        writeText(file(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!-- exported -->\n"
                  "<LoRaWAN_Gateway>\n  <LoRaWAN_Devices_List>\n"
                  "    <!-- first -->\n"
                  "    "
                      + deviceXml(rulesXml("\n      <Rule Enable=\" y \" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" "
                                           "PositionBit=\"0\" Mnemonic=\"\"/>\n",
                                           "<Rule Enable=\"n\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" "
                                           "OnChange=\"y\" OnCommand=\"\u00a0Y\t\" OnTimer=\"YES\" Time=\"\" "
                                           "PositionBit=\"0\" Mnemonic=\"\"/>"))
                      + "\n    "
                      + deviceXml(rulesXml(""), {}, "0000000000000002")
                            .replace("<LoRaWAN_Device ", "<Other ")
                            .replace("</LoRaWAN_Device>", "</Other>")
                            .replace("Enable=\"Y\"", "Enable=\" Y\"")
                      + "\n  </LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>\n<!--SW_VERSION = 1.001-->\n");
        LoRaDeviceList list;
        const Status s = Load_Configuration(file(), list, true);
        QVERIFY2(s.ok, qPrintable(s.error));

        // The optional device attributes Class, DiagTimeOut and RX2_Datarate were left out and
        // read back as empty strings, not as errors.
        const TDeviceLoRa& d = list[0];
        QVERIFY(d.FEnable);
        QCOMPARE(d.FClassLoRa, QString());
        QCOMPARE(d.FDiagTimeOut, QString());
        QCOMPARE(d.FRX2Datarate, QString());
        QCOMPARE(d.UpLinkRules.size(), 1);
        const TRuleLoRa& up = d.UpLinkRules[0];
        QVERIFY(up.FEnable);
        QVERIFY(!up.FHexTest);
        // Without StartTest, LenTest and ValueTest the uplink rule reads them as empty and HexTest
        // as off.
        QVERIFY(up.FStartTest.isEmpty() && up.FLenTest.isEmpty() && up.FValueTest.isEmpty());
        QCOMPARE(d.DownLinkRules.size(), 1);
        const TRuleLoRa& down = d.DownLinkRules[0];
        QVERIFY(!down.FEnable);
        QVERIFY(down.FOnChange);
        QVERIFY(down.FOnCMD);
        // "YES" is not accepted as a set flag, though padded and lowercase single letters are.
        QVERIFY(!down.FOnTimer);

        // The device flag is taken as stored: " Y" is not set.
        QCOMPARE(list[1].FDeviceEUI, QStringLiteral("0000000000000002"));
        QVERIFY(!list[1].FEnable);
        // Only two device elements are in the file, so slot 2 stays unused.
        QVERIFY(!list[2].inUse());
    }

    // A missing device Enable is not an error and reads as disabled, unlike a missing rule Enable,
    // which the "uplink enable" row shows is refused.
    void missingDeviceEnableReadsDisabled()
    {
        writeText(file(), fileXml(deviceXml(rulesXml("")).replace("Enable=\"Y\" ", "")));
        LoRaDeviceList list;
        QVERIFY(Load_Configuration(file(), list, true));
        QVERIFY(!list[0].FEnable);
    }

    // A missing file is not an error: gateway mode leaves the list as a fresh one, while end-node
    // mode puts device 1 in use with a fixed default EUI and leaves the other slots unused.
    void noFile()
    {
        LoRaDeviceList gateway;
        QVERIFY(Load_Configuration(file("absent.xml"), gateway, true));
        QCOMPARE(gateway, LoRaDeviceList());

        LoRaDeviceList endNode;
        QVERIFY(Load_Configuration(file("absent.xml"), endNode, false));
        QCOMPARE(endNode[0].FDeviceEUI, QStringLiteral("0001020304050607"));
        QVERIFY(!endNode[1].inUse());
    }

    // With three devices in the file, end-node mode keeps device 1 with its one uplink rule and
    // leaves slot 1 unused.
    void endNodeReadsOnlyTheFirstDevice()
    {
        QByteArray devices;
        for (int i = 0; i < 3; ++i)
            devices += deviceXml(rulesXml(kUpRule), {}, "000000000000000" + QByteArray::number(i + 1));
        writeText(file(), fileXml(devices));
        LoRaDeviceList list;
        QVERIFY(Load_Configuration(file(), list, false));
        QCOMPARE(list[0].FDeviceEUI, QStringLiteral("0000000000000001"));
        QCOMPARE(list[0].UpLinkRules.size(), 1);
        QVERIFY(!list[1].inUse());

        // Gateway mode reads an empty list as empty.
        writeText(file(), fileXml(""));
        LoRaDeviceList gateway;
        QVERIFY(Load_Configuration(file(), gateway, true));
        QVERIFY(!gateway[0].inUse());
    }

    // A file without devices (saved in gateway mode, say) must not swallow the
    // rules typed in END NODE mode: device 1 is put in use as for a missing file.
    void endNodeRulesSurviveAFileWithoutDevices_data()
    {
        // Two file shapes end-node mode must treat as having no device: an empty device list, and
        // a first device whose EUI is empty.
        QTest::addColumn<QByteArray>("devices");
        QTest::newRow("no device") << QByteArray();
        QTest::newRow("first device without EUI") << deviceXml(rulesXml(""), {}, "");
    }
    // After the default device is put in use, a rule added to it must be saved and read back as
    // device 1, so the rules typed in end-node mode are not lost on the next load.
    void endNodeRulesSurviveAFileWithoutDevices()
    {
        QFETCH(QByteArray, devices);
        writeText(file(), fileXml(devices));
        LoRaDeviceList list;
        QVERIFY(Load_Configuration(file(), list, false));
        QCOMPARE(list[0].FDeviceEUI, QStringLiteral("0001020304050607"));

        list[0].UpLinkRules << uplink(QStringLiteral("5"));
        QVERIFY(Save_Configuration(file(), list));
        LoRaDeviceList again;
        QVERIFY(Load_Configuration(file(), again, false));
        QCOMPARE(again[0].UpLinkRules.size(), 1);
        QCOMPARE(again[0].UpLinkRules[0].FPort, QStringLiteral("5"));
    }

    // Each row gives a file that must fail to load, fragments the error text must contain, and how
    // many leading devices must have been read fully before the failure, each with the one uplink
    // and one downlink rule of ok.
    void readingErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("inError");
        QTest::addColumn<int>("devicesRead");

        const QByteArray ok = deviceXml(rulesXml(kUpRule, kDownRule));
        // Unclosed elements; no particular fragment is required in the message.
        QTest::newRow("malformed") << QByteArray("<LoRaWAN_Gateway><LoRaWAN_Devices_List>") << QStringList{} << 0;
        // Unlike a missing file, a present but empty file is an error.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << 0;
        QTest::newRow("no root") << QByteArray("<Other/>") << QStringList{"\"LoRaWAN_Gateway\""} << 0;
        QTest::newRow("no device list") << QByteArray("<LoRaWAN_Gateway/>") << QStringList{"\"LoRaWAN_Devices_List\""}
                                        << 0;
        QTest::newRow("device attribute") << fileXml(ok + deviceXml(rulesXml("")).replace("JoinEUI=\"J\" ", ""))
                                          << QStringList{"device 2", "\"JoinEUI\""} << 1;
        // The device Mnemonic is required; the bad device is the first, so no device counts as
        // read.
        QTest::newRow("device mnemonic") << fileXml(deviceXml(rulesXml("")).replace("Mnemonic=\"\" ", ""))
                                         << QStringList{"device 1", "\"Mnemonic\""} << 0;
        // Devices are numbered from 1 in messages: the third device lacks LoRaWAN_Rules, and the
        // two before it stay in the list.
        QTest::newRow("no rules element")
            << fileXml(ok + ok + deviceXml("")) << QStringList{"device 3", "\"LoRaWAN_Rules\""} << 2;
        QTest::newRow("no uplink list") << fileXml(
            deviceXml("<LoRaWAN_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules>"))
                                        << QStringList{"device 1", "\"LoRaWAN_UpLink_Rules\""} << 0;
        QTest::newRow("no downlink list")
            << fileXml(deviceXml("<LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules>"))
            << QStringList{"device 1", "\"LoRaWAN_DownLink_Rules\""} << 0;
        QTest::newRow("uplink attribute")
            << fileXml(ok + deviceXml(rulesXml(kUpRule + QByteArray(kUpRule).replace("PositionBit=\"0\" ", ""))))
            << QStringList{"device 2", "uplink rule 2", "\"PositionBit\""} << 1;
        // The rule Enable attribute is required, unlike the device Enable.
        QTest::newRow("uplink enable") << fileXml(deviceXml(rulesXml(QByteArray(kUpRule).replace("Enable=\"Y\" ", ""))))
                                       << QStringList{"device 1", "uplink rule 1", "\"Enable\""} << 0;
        // Rules are numbered from 1 per direction, so the third downlink rule is reported as
        // "downlink rule 3".
        QTest::newRow("downlink flag") << fileXml(
            deviceXml(rulesXml(kUpRule, kDownRule + kDownRule + QByteArray(kDownRule).replace("OnCommand=\"N\" ", ""))))
                                       << QStringList{"device 1", "downlink rule 3", "\"OnCommand\""} << 0;
        QTest::newRow("downlink time") << fileXml(
            deviceXml(rulesXml("", QByteArray(kDownRule).replace("Time=\"\" ", ""))))
                                       << QStringList{"device 1", "downlink rule 1", "\"Time\""} << 0;
        // The tables have 1024 rows per direction: more would be lost on the next save.
        QTest::newRow("too many uplink rules")
            << fileXml(ok + deviceXml(rulesXml(kUpRule.repeated(1025))))
            << QStringList{"device 2: 1025 uplink rules, more than the 1024 allowed"} << 1;
        // Same limit for downlink rules; one valid uplink rule precedes the 1025 downlink rules.
        QTest::newRow("too many downlink rules")
            << fileXml(ok + deviceXml(rulesXml(kUpRule, kDownRule.repeated(1025))))
            << QStringList{"device 2: 1025 downlink rules, more than the 1024 allowed"} << 1;
        // Two 0xff bytes in the second device's EUI; this message names the element by path with a
        // 1-based index rather than as "device 2", and with devicesRead 0 no device is checked
        // afterwards.
        QTest::newRow("not UTF-8")
            << fileXml(ok + deviceXml(rulesXml(""), "", "00112233445566\xff\xff"))
            << QStringList{"the attribute \"DeviceEUI\" of the element LoRaWAN_Gateway/LoRaWAN_Devices_List/"
                           "LoRaWAN_Device[2] holds text that is not valid UTF-8"}
            << 0;
    }
    // Every error message must also name the gateway file, so the user can tell which file failed.
    void readingErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, inError);
        QFETCH(int, devicesRead);

        writeText(file(), xml);
        LoRaDeviceList list;
        const Status s = Load_Configuration(file(), list, true);
        QVERIFY(!s.ok);
        QVERIFY(s.error.contains(ProjectLayout::loRaWANGatewayFileName()));
        for (const QString& part : inError)
            QVERIFY2(s.error.contains(part), qPrintable(s.error));
        // The devices read before the failure must stay in their slots with the rules read for
        // them.
        for (int i = 0; i < devicesRead; ++i) {
            QVERIFY(list[i].inUse());
            QCOMPARE(list[i].UpLinkRules.size(), 1);
            QCOMPARE(list[i].DownLinkRules.size(), 1);
        }
    }

    // The image takes the file's device elements, used or not: the reader
    // says how many it read, also when a later one fails.
    void countsTheFileDevices_data()
    {
        QTest::addColumn<QByteArray>("xml"); // empty: no file
        QTest::addColumn<bool>("modeMaster");
        // fileDevices is the count the loader reports through its optional last argument; readable
        // is the expected ok flag.
        QTest::addColumn<int>("fileDevices");
        QTest::addColumn<bool>("readable");

        // Two uplink rules, one downlink rule and all optional attributes, so the count does not
        // depend on how much a device holds.
        const QByteArray rich = deviceXml(rulesXml(kUpRule + kUpRule, kDownRule),
                                          "Class=\"C\" DiagTimeOut=\"5\" RX2_Datarate=\"SF9BW125\"",
                                          "0000000000000001");
        const QByteArray plain = deviceXml(rulesXml(kUpRule), {}, "0000000000000002");
        // A device with an empty EUI; gateway mode still counts it, giving 4 for rich, plain,
        // unused and rich.
        const QByteArray unused = deviceXml(rulesXml("", kDownRule), {}, "");
        const QByteArray devices = rich + plain + unused + rich;
        QTest::newRow("gateway") << fileXml(devices) << true << 4 << true;
        QTest::newRow("end node") << fileXml(devices) << false << 1 << true;
        // End-node mode reports 1 even when its first device has no EUI.
        QTest::newRow("end node, no EUI") << fileXml(unused + rich) << false << 1 << true;
        QTest::newRow("end node, no device") << fileXml("") << false << 0 << true;
        QTest::newRow("gateway, no file") << QByteArray() << true << 0 << true;
        QTest::newRow("end node, no file") << QByteArray() << false << 0 << true;
        // Device 3 has a downlink rule with no attributes, so loading fails and only the two
        // devices before it are counted.
        QTest::newRow("error in device 3")
            << fileXml(rich + plain + deviceXml(rulesXml(kUpRule, "<Rule/>"))) << true << 2 << false;
        QTest::newRow("malformed") << QByteArray("<LoRaWAN_Gateway>") << true << 0 << false;
    }
    void countsTheFileDevices()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, modeMaster);
        QFETCH(int, fileDevices);
        QFETCH(bool, readable);
        // Earlier rows leave a file behind; removing it lets an empty xml row test the
        // missing-file case.
        QFile::remove(file());
        if (!xml.isEmpty())
            writeText(file(), xml);

        LoRaDeviceList list;
        // Starts at -1 so a loader that never writes the count fails the comparison, even where 0
        // is expected.
        int read = -1;
        const Status loaded = Load_Configuration(file(), list, modeMaster, &read);
        QCOMPARE(loaded.ok, readable);
        QCOMPARE(read, fileDevices);
    }

    // A device whose downlink rule fails keeps its EUI and the two uplink rules read before it,
    // while its downlink list stays empty.
    void failingDeviceKeepsWhatWasRead()
    {
        // The uplink rules read before a bad downlink rule stay in the model.
        writeText(file(), fileXml(deviceXml(rulesXml(kUpRule + kUpRule, "<Rule/>"))));
        LoRaDeviceList list;
        QVERIFY(!Load_Configuration(file(), list, true).ok);
        QCOMPARE(list[0].FDeviceEUI, QStringLiteral("0011223344556677"));
        QCOMPARE(list[0].UpLinkRules.size(), 2);
        QVERIFY(list[0].DownLinkRules.isEmpty());
    }

    // An end node reads one device, yet a file with more than the editor holds
    // is refused in both modes, as the build refuses it.
    void moreThanAThousandDevices_data()
    {
        QTest::addColumn<bool>("modeMaster");
        QTest::newRow("gateway") << true;
        QTest::newRow("end node") << false;
    }
    // A file with exactly kSlots devices loads; gateway mode fills slot 999, end-node mode only
    // slot 0. One device more is refused in both modes with a message ending in the count, yet the
    // devices read stay in the list.
    void moreThanAThousandDevices()
    {
        QFETCH(bool, modeMaster);
        const QByteArray one = deviceXml(rulesXml(""));
        QByteArray devices;
        for (int i = 0; i < LoRaDeviceList::kSlots; ++i)
            devices += one;
        writeText(file(), fileXml(devices));
        LoRaDeviceList full;
        QVERIFY(Load_Configuration(file(), full, modeMaster));
        QCOMPARE(full[999].inUse(), modeMaster);

        writeText(file(), fileXml(devices + one));
        LoRaDeviceList list;
        const Status s = Load_Configuration(file(), list, modeMaster);
        QVERIFY(!s.ok);
        QVERIFY2(s.error.endsWith(QStringLiteral(": 1001 devices, more than the 1000 allowed")), qPrintable(s.error));
        QVERIFY(list[0].inUse());
        QCOMPARE(list[999].inUse(), modeMaster);
    }

    // Exactly 1024 rules per direction are accepted, the boundary just below the 1025 rows that
    // are refused.
    void exactlyTheRuleLimit()
    {
        writeText(file(), fileXml(deviceXml(rulesXml(kUpRule.repeated(1024), kDownRule.repeated(1024)))));
        LoRaDeviceList list;
        QVERIFY(Load_Configuration(file(), list, true));
        QCOMPARE(list[0].UpLinkRules.size(), 1024);
        QCOMPARE(list[0].DownLinkRules.size(), 1024);
    }

    // A folder or FIFO in the file's place is an error (the editor shows it),
    // not a missing file, and reading it does not wait.
    void specialFileIsAnError_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("folder") << false;
        QTest::newRow("fifo") << true;
    }
    // Uses its own temporary folder so the folder or FIFO does not take the shared file's place.
    // The error text names the path and the kind of entry, and unlike a missing file in end-node
    // mode, slot 0 is not given the default device.
    void specialFileIsAnError()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::loRaWANGatewayFileName());
        // mkfifo makes a named pipe readable and writable only by the owner; it must return 0 for
        // the case to be tested.
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        LoRaDeviceList list;
        const Status s = Load_Configuration(path, list, false);
        QVERIFY(!s.ok);
        QCOMPARE(s.error, QStringLiteral("Cannot read %1: it is a %2, not a file")
                              .arg(path, fifo ? QStringLiteral("FIFO") : QStringLiteral("folder")));
        QVERIFY(!list[0].inUse());
    }
};

// Runs the test object without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestLoRaWANFile)
#include "tst_lorawan_file.moc"
