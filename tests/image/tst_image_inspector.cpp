/*
 * Tests the image inspector, which decodes the two built bank images back into named records, and
 * the inspect command that prints those records. Golden images are decoded and checked field by
 * field, and spoiled copies must be refused with a message that starts with the bank's file name.
 * A generated project is built, decoded, compared against the data it was made from, and then
 * re-emitted byte for byte. The text and JSON record writers are checked for exact layout and
 * escaping. Command-line tests run the tool as a separate process through runCli and check its
 * exit code and both output streams.
 */
#include "CliRun.h"
#include "ProjectFixture.h"

#include "core/common/ProjectLayout.h"
#include "core/common/TextPieces.h"
#include "core/image/ImageConversions.h"
#include "core/image/ImageInspector.h"
#include "core/image/ImageReport.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

// Built images read back through the layouts that wrote them.
class TestImageInspector : public QObject {
    Q_OBJECT

    static QString golden(const QString& name)
    {
        // Golden files sit in a golden subfolder of the directory named by the KX_TEST_DATA
        // environment variable.
        return QDir(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA"))).filePath(QStringLiteral("golden/") + name);
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A missing field yields a marker naming it rather than an empty string, so it can never pass
    // as a field whose value really is empty, such as AppKey below.
    static QString field(const NamedRecord& rec, const QString& name)
    {
        for (const NamedField& f : rec.fields)
            if (f.name == name)
                return f.value;
        return QStringLiteral("<no field %1>").arg(name);
    }
    // Brings a hex string from the project data to the inspector's form: trimmed, upper case and
    // left-padded with zeros to the field's width. For example, "a5f" with 4 digits becomes
    // "0A5F", and an empty key with 32 digits becomes 32 zeros.
    static QString padded(const QString& hex, int digits)
    {
        return hex.trimmed().toUpper().rightJustified(digits, QLatin1Char('0'));
    }

    // Every run goes through the inspect subcommand, with the test's arguments after it.
    static ProcessRun cli(const QStringList& args) { return runCli(QStringList{QStringLiteral("inspect")} + args); }

private slots:
    void goldenParameterBlock()
    {
        ParamBlock block;
        // The golden parameter block must pass every check, including the stored sum at offset
        // 2044 that the last expected field reports as matching.
        const Status st = Inspect_Bank1(readAll(golden(ProjectLayout::bank1FileName())), block);
        QVERIFY2(st, qPrintable(st.error));
        const NamedRecord rec = describeParamBlock(block);
        const struct {
            const char* name;
            const char* value;
        } expected[] = {
            {"fixed 250000", "250000"},
            {"fixed 9600", "9600"},
            {"device IP address, first octet first", "192.168.10.77"},
            {"subnet mask", "255.255.254.0"},
            {"default gateway address", "192.168.10.1"},
            {"fixed 10000", "10000"},
            {"serial baud rate, bit/s", "19200"},
            {"serial parity: 0 none, 1 odd, 2 even", "2"},
            {"serial stop bits: 0 one, 2 two", "2"},
            {"serial data bits", "8"},
            {"fixed 8 in each byte", "08080808080808"},
            {"DHCP flags, bit 0 wired DHCP", "1"},
            {"host name, zero-terminated", "plant-gw-07"},
            {"secondary DNS server", "9.9.9.9"},
            {"primary DNS server", "192.168.10.1"},
            {"serial interface: 1 RS232, 0 RS485", "0"},
            {"format version text", "1.001"},
            {"LoRaWAN tables base address", "0x80000"},
            {"sum of bytes 0..2043", "0x111D, matches"},
        };
        // The names are the inspector's own field descriptions, so rewording a description breaks
        // these lookups.
        for (const auto& e : expected)
            QCOMPARE(field(rec, QLatin1String(e.name)), QLatin1String(e.value));
        // Every reserved byte of the golden block is zero, so none is listed.
        for (const NamedField& f : rec.fields)
            QVERIFY2(!f.name.startsWith(QLatin1String("reserved")), qPrintable(f.name));
    }

    void goldenTables()
    {
        InspectedTables t;
        // 0x80000 is the tables base that the golden parameter block gives, so each record offset
        // below is its address minus this base.
        const Status st = Inspect_Bank2(readAll(golden(ProjectLayout::bank2FileName())), 0x80000, t);
        QVERIFY2(st, qPrintable(st.error));
        const TLoRaWAN_Infos& in = t.infos;
        QCOMPARE(in.Num_Devices, 2u);
        QCOMPARE(in.Num_Rules, 5u);
        // The rule table at 0x825A4 lies 0x25A4 = 9636 bytes past the base, which is the 36-byte
        // header plus 9600 bytes of device slots. The text at 0x82621 lies 9761 bytes past the
        // base, which the command-line test also expects.
        QCOMPARE(in.Address_RuleList, 0x825A4u);
        QCOMPARE(in.Address_ConfFile, 0x82621u);

        const QList<NamedRecord> recs = describeTables(t, false);
        // The records are one header, then one per device, then one per rule, in that order, so
        // the rules start at index 3.
        QCOMPARE(recs.size(), 1 + 2 + 5);
        const NamedRecord& h = recs[0];
        QCOMPARE(field(h, QStringLiteral("Address_DevList")), QStringLiteral("0x80024"));
        // Coded header values read back as the number followed by its decoded meaning in
        // parentheses.
        QCOMPARE(field(h, QStringLiteral("opzioni_funzionamento")), QStringLiteral("0x1111 (gateway)"));
        QCOMPARE(field(h, QStringLiteral("RF_Band")), QStringLiteral("1 (US915)"));
        QCOMPARE(field(h, QStringLiteral("DataRate")), QStringLiteral("10 (SF10BW500)"));
        QCOMPARE(field(h, QStringLiteral("position_diagnostic")), QStringLiteral("100"));
        QCOMPARE(field(h, QStringLiteral("Freq_SubBand")), QStringLiteral("3"));

        const NamedRecord& d1 = recs[1];
        QCOMPARE(d1.offset, 36);
        QCOMPARE(field(d1, QStringLiteral("DevEUI")), QStringLiteral("70B3D57ED0001234"));
        QCOMPARE(field(d1, QStringLiteral("JoinEUI")), QStringLiteral("0000000000000000"));
        QCOMPARE(field(d1, QStringLiteral("DevNAME")), QStringLiteral("Boiler room"));
        // describeTables was called with false, so a key that is set is masked as 32 asterisks,
        // one per hex digit.
        QCOMPARE(field(d1, QStringLiteral("NwkSKey")), QString(32, QLatin1Char('*')));
        QCOMPARE(field(d1, QStringLiteral("AppKey")), QString());
        QCOMPARE(field(d1, QStringLiteral("DevADDR")), QStringLiteral("26011F3A"));
        QCOMPARE(field(d1, QStringLiteral("options")), QStringLiteral("0x22"));
        QCOMPARE(field(d1, QStringLiteral("class")), QStringLiteral("C"));
        QCOMPARE(field(d1, QStringLiteral("activation")), QStringLiteral("ABP"));
        QCOMPARE(field(d1, QStringLiteral("timeout")), QStringLiteral("60000"));
        QCOMPARE(field(d1, QStringLiteral("DL_settings")), QStringLiteral("11 (SF9BW500)"));
        // The ranges count rules from 1: device 1 owns rules 1 to 3 and device 2 owns rules 4 and
        // 5, matching the five rule rows below.
        QCOMPARE(field(d1, QStringLiteral("rules")), QStringLiteral("1..3"));

        const NamedRecord& d2 = recs[2];
        QCOMPARE(field(d2, QStringLiteral("DevEUI")), QStringLiteral("0000000000000001"));
        QCOMPARE(field(d2, QStringLiteral("JoinEUI")), QStringLiteral("70B3D57ED0000001"));
        // The name is 16 characters, the full width of the name field.
        QCOMPARE(field(d2, QStringLiteral("DevNAME")), QStringLiteral("Pump station nor"));
        QCOMPARE(field(d2, QStringLiteral("options")), QStringLiteral("0x120"));
        QCOMPARE(field(d2, QStringLiteral("activation")), QStringLiteral("OTAA"));
        QCOMPARE(field(d2, QStringLiteral("timeout")), QStringLiteral("3000000000"));
        QCOMPARE(field(d2, QStringLiteral("DL_settings")), QStringLiteral("10 (SF10BW500)"));
        QCOMPARE(field(d2, QStringLiteral("rules")), QStringLiteral("4..5"));

        // The rules as the notes list them.
        const struct {
            const char* device;
            const char* port;
            const char* start;
            const char* len;
            const char* address;
            const char* poll;
            const char* frame;
            const char* memory;
            const char* count;
            const char* options;
            const char* test;
        } rules[] = {
            {"0 (device 1)", "2", "none", "none", "0x8261C", "0", "0", "0", "4", "0x0 (uplink)", ""},
            {"0 (device 1)", "3", "0", "2", "0x8261C", "0", "2", "4", "6", "0x0 (uplink)", "0A5F"},
            {"0 (device 1)", "10", "0", "0", "0x8261E", "60000", "0", "100", "2", "0xD (downlink, on change, on timer)",
             ""},
            {"1 (device 2)", "5", "1", "3", "0x8261E", "0", "4", "10", "2", "0x0 (uplink)", "4F4B21 \"OK!\""},
            {"1 (device 2)", "6", "0", "0", "0x82621", "0", "0", "12", "1", "0xA (downlink, on command)", ""},
        };
        // Each rule record is 24 bytes, so rule k starts at 9636 + 24k. The test bytes follow the
        // five rules at 9756 = 0x8261C. Rule 2 owns two bytes there and rule 4 owns three bytes
        // from 0x8261E. Each other rule points at the place where the next bytes start, so rule 5
        // points at 0x82621.
        for (int k = 0; k < 5; ++k) {
            const NamedRecord& r = recs[3 + k];
            QCOMPARE(r.offset, 9636 + 24 * k);
            QCOMPARE(field(r, QStringLiteral("num_device")), QLatin1String(rules[k].device));
            QCOMPARE(field(r, QStringLiteral("port")), QLatin1String(rules[k].port));
            QCOMPARE(field(r, QStringLiteral("start_test")), QLatin1String(rules[k].start));
            QCOMPARE(field(r, QStringLiteral("len_test")), QLatin1String(rules[k].len));
            QCOMPARE(field(r, QStringLiteral("data_test_add")), QLatin1String(rules[k].address));
            QCOMPARE(field(r, QStringLiteral("time_poll")), QLatin1String(rules[k].poll));
            QCOMPARE(field(r, QStringLiteral("byte_offset_frame")), QLatin1String(rules[k].frame));
            QCOMPARE(field(r, QStringLiteral("byte_offset_memory")), QLatin1String(rules[k].memory));
            QCOMPARE(field(r, QStringLiteral("num_bytes")), QLatin1String(rules[k].count));
            QCOMPARE(field(r, QStringLiteral("options")), QLatin1String(rules[k].options));
            QCOMPARE(field(r, QStringLiteral("test bytes")), QLatin1String(rules[k].test));
        }

        const QString conf = QString::fromLatin1(t.conf);
        // The configuration text is checked only by its line count, its final newline and a few
        // values.
        QCOMPARE(conf.count(QLatin1Char('\n')), 113);
        QVERIFY(conf.endsWith(QLatin1Char('\n')));
        for (const char* text : {"905900000", "906600000", "lns.example.net", "1700", "1701"})
            QVERIFY2(conf.contains(QLatin1String(text)), text);
    }

    // Each row spoils one thing in a golden image.
    void refused_data()
    {
        // Each row names the bank to spoil, an optional new length, an optional overwrite of width
        // bytes at offset, and a piece of text the error must contain.
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("size");   // new size, or -1
        QTest::addColumn<int>("offset"); // where `value` goes, or -1
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("error");
        // Setting the low byte at 2044 to 0x1E makes the stored sum read 0x111E, one more than the
        // true sum 0x111D.
        QTest::newRow("checksum") << 1 << -1 << 2044 << 1 << qint64(0x1E) << "checksum 0x111E is not the sum";
        // The message's true sum of 0x111E shows that byte 40 held 0xC0, one less than the value
        // written, while the stored sum stays 0x111D.
        QTest::newRow("byte under the checksum")
            << 1 << -1 << 40 << 1 << qint64(0xC1) << "is not the sum of the bytes before it, 0x111E";
        // Bank 1 must be exactly 2048 bytes: one byte short and one byte long are both refused,
        // and the message gives the actual size.
        QTest::newRow("short parameter block") << 1 << 2047 << -1 << 0 << qint64(0) << "2047 bytes";
        QTest::newRow("long parameter block") << 1 << 2049 << -1 << 0 << qint64(0) << "2049 bytes";
        QTest::newRow("no header") << 2 << 35 << -1 << 0 << qint64(0) << "shorter than the 36-byte header";
        // The rows place the device count at header offset 0, the rule count at 4, and the device
        // table, rule table and text addresses at 8, 12 and 16.
        QTest::newRow("too many rules") << 2 << -1 << 4 << 4 << qint64(1000) << "2 devices and 1000 rules need";
        QTest::newRow("huge device count") << 2 << -1 << 0 << 4 << qint64(0xFFFFFFFF) << "need";
        // The device table must start right after the 36-byte header, at 0x80000 + 36 = 0x80024,
        // so one byte later is refused.
        QTest::newRow("device table address") << 2 << -1 << 8 << 4 << qint64(0x80025) << "device table address 0x80025";
        QTest::newRow("rule table address") << 2 << -1 << 12 << 4 << qint64(0x825A5) << "rule table address";
        // With 101 devices the device slots would end elsewhere, so the unchanged rule table
        // address no longer fits them.
        QTest::newRow("device count off the slots") << 2 << -1 << 0 << 4 << qint64(101) << "rule table address";
        QTest::newRow("text past the end") << 2 << -1 << 16 << 4 << qint64(0x90000) << "configuration text address";
        // 0x82600 lies 9728 bytes past the base, inside the rule table, which runs from 9636 to
        // 9756.
        QTest::newRow("text inside the tables")
            << 2 << -1 << 16 << 4 << qint64(0x82600) << "configuration text address";
        // A rule's test-byte address sits 8 bytes into its record. Rule 2's address is moved to
        // 0x8261B, one byte before the test bytes start.
        QTest::newRow("test bytes out of order")
            << 2 << -1 << 9636 + 24 + 8 << 4 << qint64(0x8261B) << "test bytes of rule 2";
        // Rule 1 has no test bytes, but its address must still be where the test bytes start,
        // 0x8261C.
        QTest::newRow("first test bytes elsewhere")
            << 2 << -1 << 9636 + 8 << 4 << qint64(0x8261D) << "test bytes of rule 1";
        // The golden rules number their devices 0 and 1, so the value 2 names a device past the
        // last of the two.
        QTest::newRow("rule of an absent device") << 2 << -1 << 9636 << 2 << qint64(2) << "rule 1 names device 2 of 2";
        // The expected error shows that the shortened image's text no longer ends with its
        // terminating zero.
        QTest::newRow("text not terminated") << 2 << 14647 << -1 << 0 << qint64(0) << "does not end with a zero byte";
    }
    void refused()
    {
        QFETCH(int, bank);
        QFETCH(int, size);
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(qint64, value);
        QFETCH(QString, error);
        // Every row starts from an untouched golden image of the chosen bank.
        QByteArray image = readAll(golden(bank == 1 ? ProjectLayout::bank1FileName() : ProjectLayout::bank2FileName()));
        // Growing pads with zero bytes; shrinking drops the tail.
        if (size >= 0)
            image.resize(size, '\0');
        if (offset >= 0)
            image.replace(offset, width, le(static_cast<quint64>(value), width));
        Status st;
        if (bank == 1) {
            ParamBlock block;
            st = Inspect_Bank1(image, block);
        } else {
            InspectedTables t;
            st = Inspect_Bank2(image, 0x80000, t);
        }
        QVERIFY(!st);
        QVERIFY2(st.error.contains(error), qPrintable(st.error));
        // Whatever check fails, the message starts with the bank's file name and a colon.
        QVERIFY(st.error.startsWith((bank == 1 ? ProjectLayout::bank1FileName() : ProjectLayout::bank2FileName())
                                    + QStringLiteral(": ")));
    }

    // A varied project built, read back, and every decoded field compared with the project's files.
    void roundTrip()
    {
        ProjectFixture p;
        // Values are chosen so the expectations below can tell them apart: SERIAL_SERIAL 0 must
        // read back as interface 1, SERIAL_BAUDRATE 6 as 57600 bit/s, and DHCP_Cable 0 as DHCP
        // flags 0.
        p.writeParGen(
            element("Eth_Conn_Device_Name", QStringLiteral("field-gw"))
            + element("Eth_Conn_DHCP_Cable", QStringLiteral("0")) + element("Eth_Conn_Enable_DNS", QStringLiteral("1"))
            + element("Eth_Conn_Primary_DNS1", QStringLiteral("1"))
            + element("Eth_Conn_Primary_DNS2", QStringLiteral("1"))
            + element("Eth_Conn_Primary_DNS3", QStringLiteral("1"))
            + element("Eth_Conn_Primary_DNS4", QStringLiteral("1"))
            + element("Eth_Conn_Secondary_DNS1", QStringLiteral("8"))
            + element("Eth_Conn_Secondary_DNS2", QStringLiteral("8"))
            + element("Eth_Conn_Secondary_DNS3", QStringLiteral("4"))
            + element("Eth_Conn_Secondary_DNS4", QStringLiteral("4"))
            + element("LoRaWAN_Mode", QStringLiteral("Gateway")) + element("LoRaWAN_RF_Band", QStringLiteral("EU868"))
            + element("LoRaWAN_Server_Address", QStringLiteral("lns.test.org"))
            + element("LoRaWAN_Server_Port_Up", QStringLiteral("1710"))
            + element("LoRaWAN_Server_Port_Down", QStringLiteral("1711"))
            + element("LoRaWAN_KeepAlive_Interval", QStringLiteral("15"))
            + element("LoRaWAN_Network_Type", QStringLiteral("Private"))
            + element("LoRaWAN_Diagostic_Position", QStringLiteral("300"))
            + element("LoRaWAN_RX2_Datarate", QStringLiteral("SF9BW125"))
            + element("SERIAL_SERIAL", QStringLiteral("0")) + element("SERIAL_BAUDRATE", QStringLiteral("6"))
            + element("SERIAL_PARITY", QStringLiteral("1")) + element("SERIAL_STOPBITS", QStringLiteral("0"))
            + element("Ethernet_IP1", QStringLiteral("10")) + element("Ethernet_IP2", QStringLiteral("20"))
            + element("Ethernet_IP3", QStringLiteral("30")) + element("Ethernet_IP4", QStringLiteral("40"))
            + element("Ethernet_SM1", QStringLiteral("255")) + element("Ethernet_SM2", QStringLiteral("255"))
            + element("Ethernet_SM3", QStringLiteral("0")) + element("Ethernet_SM4", QStringLiteral("0"))
            + element("Ethernet_EN_GAT", QStringLiteral("1")) + element("Ethernet_GAT1", QStringLiteral("10"))
            + element("Ethernet_GAT2", QStringLiteral("20")) + element("Ethernet_GAT3", QStringLiteral("0"))
            + element("Ethernet_GAT4", QStringLiteral("1")));

        // More devices than the table's minimum, so the table is sized by them.
        LoRaDeviceList list;
        // An empty entry is expected to fall back to SF9BW125, and the lower-case one tests case
        // folding.
        static const char* const rx2[] = {"", "SF12BW125", "SF7BW250", "sf9bw125"};
        // Devices with i % 17 == 5 are disabled, which is eight of them (5, 22, …, 124). That
        // leaves 122 enabled devices, more than the 100 the test requires further down.
        for (int i = 0; i < 130; ++i) {
            TDeviceLoRa& d = list[i];
            d.FEnable = i % 17 != 5;
            // Every ninth device gets a short EUI such as "1" or "a" to exercise zero padding. The
            // others get "70b3d5" plus 10 hex digits, which is 16 digits.
            d.FDeviceEUI = i % 9 == 0 ? QString::number(i + 1, 16)
                                      : QStringLiteral("70b3d5%1").arg(i * 7919, 10, 16, QLatin1Char('0'));
            d.FJoinEUI = i % 2 ? QStringLiteral("00000000000000%1").arg(i % 256, 2, 16, QLatin1Char('0')) : QString();
            // Names run from 10 to 24 characters, and those longer than 16 are expected back cut
            // to 16.
            d.FDeviceName = QStringLiteral("Device number %1 of the plant").arg(i).left(10 + i % 15);
            // Devices with i % 3 == 1 use OTAA and get only an AppKey; the rest use ABP and get
            // two session keys and an address.
            const bool otaa = i % 3 == 1;
            d.FActMethod = QLatin1String(otaa ? kActMethodOTAA : kActMethodABP);
            if (otaa) {
                // 28 fixed digits plus 4 from i give a full 32-digit key. The session keys below
                // are 24 plus 8 digits, and the address is "26" plus 6 digits.
                d.FAppKey = QStringLiteral("5A6B7C8D9E0F1021324354657687%1").arg(i, 4, 16, QLatin1Char('0'));
            } else {
                d.FNetSessKey = QStringLiteral("2B7E151628AED2A6ABF71588%1").arg(i, 8, 16, QLatin1Char('0'));
                d.FAppSessKey = QStringLiteral("000102030405060708090A0B%1").arg(i * 3, 8, 16, QLatin1Char('0'));
                d.FDevAdd = QStringLiteral("26%1").arg(i, 6, 16, QLatin1Char('0'));
            }
            d.FClassLoRa = i % 4 == 0 ? QStringLiteral("C") : QStringLiteral("A");
            d.FDiagTimeOut = QString::number(i * 123457u % 4000000000u);
            d.FRX2Datarate = QLatin1String(rx2[i % 4]);
            // Each device gets i % 4 uplink rules. Rule k = 0 has no test, rule k = 1 has the hex
            // test "a5f" starting at i % 5, and rule k = 2 has the text test "OK".
            for (int k = 0; k < i % 4; ++k) {
                TRuleLoRa r;
                r.FEnable = (i + k) % 7 != 3;
                r.FPort = QString::number(1 + k + i % 200);
                if (k == 1) {
                    r.FStartTest = QString::number(i % 5);
                    r.FLenTest = QStringLiteral("3");
                    r.FHexTest = true;
                    r.FValueTest = QStringLiteral("a5f");
                } else if (k == 2) {
                    r.FStartTest = QStringLiteral("0");
                    r.FLenTest = QStringLiteral("2");
                    r.FValueTest = QStringLiteral("OK");
                }
                r.FStartBit = QString::number(k * 2);
                r.FNumBits = QString::number(1 + k);
                r.FPosBit = QString::number((i * 11 + k * 3) % 1500);
                d.UpLinkRules << r;
            }
            // Each device gets (i + 1) % 3 downlink rules, with trigger flags that vary by i and
            // k.
            for (int k = 0; k < (i + 1) % 3; ++k) {
                TRuleLoRa r;
                r.FEnable = (i + k) % 5 != 2;
                r.FPort = QString::number(50 + k);
                r.FStartBit = QString::number(k);
                r.FNumBits = QString::number(2 + k);
                r.FOnChange = (i + k) % 2;
                r.FOnCMD = (i + k) % 3 == 0;
                r.FOnTimer = k == 1;
                r.FTime = QString::number(1000 * (i + k));
                r.FPosBit = QString::number(700 + (i * 5 + k) % 800);
                d.DownLinkRules << r;
            }
        }
        // The devices go through the gateway file writer, so the build reads exactly what that
        // writer produces.
        QVERIFY(Save_Configuration(p.gatewayFile(), list));
        ImageBuilder builder;
        const Status built = builder.Build(p.path());
        QVERIFY2(built, qPrintable(built.error));

        ParamBlock block;
        QVERIFY(Inspect_Bank1(builder.bank1(), block));
        const NamedRecord pb = describeParamBlock(block);
        QCOMPARE(field(pb, QStringLiteral("device IP address, first octet first")), QStringLiteral("10.20.30.40"));
        QCOMPARE(field(pb, QStringLiteral("subnet mask")), QStringLiteral("255.255.0.0"));
        QCOMPARE(field(pb, QStringLiteral("default gateway address")), QStringLiteral("10.20.0.1"));
        QCOMPARE(field(pb, QStringLiteral("host name, zero-terminated")), QStringLiteral("field-gw"));
        QCOMPARE(field(pb, QStringLiteral("DHCP flags, bit 0 wired DHCP")), QStringLiteral("0"));
        QCOMPARE(field(pb, QStringLiteral("primary DNS server")), QStringLiteral("1.1.1.1"));
        QCOMPARE(field(pb, QStringLiteral("secondary DNS server")), QStringLiteral("8.8.4.4"));
        QCOMPARE(field(pb, QStringLiteral("serial baud rate, bit/s")), QStringLiteral("57600"));
        QCOMPARE(field(pb, QStringLiteral("serial parity: 0 none, 1 odd, 2 even")), QStringLiteral("1"));
        QCOMPARE(field(pb, QStringLiteral("serial stop bits: 0 one, 2 two")), QStringLiteral("0"));
        QCOMPARE(field(pb, QStringLiteral("serial interface: 1 RS232, 0 RS485")), QStringLiteral("1"));

        InspectedTables t;
        // The tables base is taken from the decoded parameter block rather than assumed to be
        // 0x80000.
        const Status read = Inspect_Bank2(builder.bank2(), block.number(PF_TablesBase), t);
        QVERIFY2(read, qPrintable(read.error));
        const TLoRaWAN_Infos& in = t.infos;
        QCOMPARE(in.opzioni_funzionamento, 0x1111u);
        // EU868 decodes as band 0, while the golden US915 project decoded as 1.
        QCOMPARE(in.RF_Band, uint8_t(0));
        QCOMPARE(int(in.DataRate), dataRateIndex(QStringLiteral("SF9BW125"), 0, -1));
        QCOMPARE(in.position_diagnostic, 300u);
        QVERIFY(t.conf.contains("lns.test.org"));
        QVERIFY(t.conf.contains("1710") && t.conf.contains("1711"));

        // dev counts only enabled devices, and that is the index each rule's num_device must
        // carry. rule walks the single flat rule list.
        size_t dev = 0;
        size_t rule = 0;
        for (int i = 0; i < 130; ++i) {
            const TDeviceLoRa& d = list[i];
            if (!d.FEnable)
                continue;
            QVERIFY(dev < in.Devices_List.size());
            const TLoRaWAN_Device& x = in.Devices_List[dev];
            // EUIs and the device address come back in reverse byte order, hence reversedHexText.
            // The keys are compared in the order they were written.
            QCOMPARE(reversedHexText(x.DevEUI.data(), 8), padded(d.FDeviceEUI, 16));
            QCOMPARE(reversedHexText(x.JoinEUI.data(), 8), padded(d.FJoinEUI, 16));
            QCOMPARE(zeroTerminatedText(x.DevNAME.data(), 16), d.FDeviceName.left(16));
            QCOMPARE(hexText(x.NwkSKey.data(), 16), padded(d.FNetSessKey, 32));
            QCOMPARE(hexText(x.AppSKey.data(), 16), padded(d.FAppSessKey, 32));
            QCOMPARE(hexText(x.AppKey.data(), 16), padded(d.FAppKey, 32));
            QCOMPARE(reversedHexText(x.DevADDR.data(), 4), padded(d.FDevAdd, 8));
            QCOMPARE(bool(x.options & kDeviceClassC), d.FClassLoRa == QLatin1String("C"));
            QCOMPARE(bool(x.options & kDeviceOtaa), d.FActMethod == QLatin1String(kActMethodOTAA));
            QCOMPARE(x.timeout, d.FDiagTimeOut.toUInt());
            // An empty RX2 setting is expected as SF9BW125, and a lower-case name comes back upper
            // case.
            QCOMPARE(dataRateName(x.DL_settings, 0),
                     d.FRX2Datarate.isEmpty() ? QStringLiteral("SF9BW125") : d.FRX2Datarate.toUpper());
            // For each enabled device, its enabled uplink rules come first, then its enabled
            // downlink rules. The size checks after the loop prove that no disabled rule and no
            // rule of a disabled device was emitted.
            for (const bool up : {true, false}) {
                for (const TRuleLoRa& r : up ? d.UpLinkRules : d.DownLinkRules) {
                    if (!r.FEnable)
                        continue;
                    QVERIFY(rule < in.Rules_List.size());
                    const TLoRaWAN_Rule& y = in.Rules_List[rule++];
                    QCOMPARE(y.num_device, uint16_t(dev));
                    QCOMPARE(y.port, r.FPort.toUShort());
                    QCOMPARE(y.byte_offset_frame, r.FStartBit.toUShort());
                    QCOMPARE(y.num_bytes, r.FNumBits.toUShort());
                    QCOMPARE(y.byte_offset_memory, r.FPosBit.toUShort());
                    if (up) {
                        QCOMPARE(y.options, uint16_t(0));
                        // An uplink rule without a test stores kNoTest as both its start and its
                        // length.
                        QCOMPARE(y.start_test, r.FStartTest.isEmpty() ? kNoTest : r.FStartTest.toUShort());
                        QCOMPARE(y.len_test, r.FLenTest.isEmpty() ? kNoTest : r.FLenTest.toUShort());
                        // A hex test is padded to whole bytes, so "a5f" becomes "0A5F" and then
                        // two bytes; a text test is stored as Latin-1 bytes.
                        QCOMPARE(y.data_test, r.FHexTest ? QByteArray::fromHex(padded(r.FValueTest, 4).toLatin1())
                                                         : r.FValueTest.toLatin1());
                        QCOMPARE(y.time_poll, 0u);
                    } else {
                        // A downlink rule's options are kRuleDownlink plus one flag for each
                        // trigger set.
                        const uint16_t flags = kRuleDownlink | (r.FOnChange ? kRuleOnChange : 0)
                                               | (r.FOnCMD ? kRuleOnCommand : 0) | (r.FOnTimer ? kRuleOnTimer : 0);
                        QCOMPARE(y.options, flags);
                        QCOMPARE(y.time_poll, r.FTime.toUInt());
                        QVERIFY(y.data_test.isEmpty());
                    }
                }
            }
            ++dev;
        }
        QCOMPARE(in.Devices_List.size(), dev);
        QCOMPARE(in.Num_Devices, uint32_t(dev));
        QVERIFY(dev > 100);
        QCOMPARE(in.Rules_List.size(), rule);

        // Emitting what was read gives the very same image: nothing was lost on the way.
        QByteArray again;
        // t.conf ends at its last newline, so the terminating zero is added back before emitting.
        in.Emit(again, t.conf + '\0');
        QCOMPARE(again, builder.bank2());
    }

    void commandLine()
    {
        const QString bank1 = golden(ProjectLayout::bank1FileName());
        const QString bank2 = golden(ProjectLayout::bank2FileName());
        // Given both banks, the tool prints the parameter block and the tables, with keys masked
        // by default.
        ProcessRun run = cli({bank1, bank2});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.outText().contains(QStringLiteral("[parameter block] at 0")));
        // The record offset is right-aligned before the field name.
        QVERIFY(run.outText().contains(QStringLiteral("     36 DevEUI: 70B3D57ED0001234")));
        QVERIFY(run.outText().contains(QStringLiteral("NwkSKey: ********************************")));
        // The raw key must not appear anywhere in the default output.
        QVERIFY(!run.outText().contains(QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C")));
        QVERIFY(run.outText().contains(QStringLiteral("[packet forwarder configuration] at 9761\n")));

        run = cli({bank1, bank2, QStringLiteral("--with-keys")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.outText().contains(QStringLiteral("NwkSKey: 2B7E151628AED2A6ABF7158809CF4F3C")));

        // The option may come before the image paths.
        run = cli({QStringLiteral("--json"), bank1, bank2});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
        const QJsonArray records = doc[QStringLiteral("bank2")][QStringLiteral("records")].toArray();
        // The 8 records are 1 header, 2 devices and 5 rules, so records[6] is rule 4.
        QCOMPARE(records.size(), 8);
        QCOMPARE(records[1][QStringLiteral("fields")][QStringLiteral("DevEUI")].toString(),
                 QStringLiteral("70B3D57ED0001234"));
        QCOMPARE(records[1][QStringLiteral("offset")].toInt(), 36);
        QCOMPARE(records[6][QStringLiteral("fields")][QStringLiteral("test bytes")].toString(),
                 QStringLiteral("4F4B21 \"OK!\""));
        QVERIFY(doc[QStringLiteral("bank2")][QStringLiteral("forwarderConfig")].toString().contains(
            QStringLiteral("lns.example.net")));
        // bank1 is an array of records, while bank2 is an object with records and forwarderConfig.
        QCOMPARE(doc[QStringLiteral("bank1")].toArray()[0][QStringLiteral("record")].toString(),
                 QStringLiteral("parameter block"));

        // The parameter block alone.
        run = cli({bank1});
        // With only bank 1, no device records are printed.
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.outText().contains(QStringLiteral("DevEUI")));
    }

    // A name and test bytes that are not plain ASCII, through the whole command:
    // Latin-1 comes out as UTF-8, and JSON escapes what it must.
    void commandLineOddTexts()
    {
        QByteArray image = readAll(golden(ProjectLayout::bank2FileName()));
        // Device 1's record starts at 36 and its name is 16 bytes in, at 52. Eight bytes hold a
        // Latin-1 é, a quote and a control byte, and zeros fill the rest of the 16.
        image.replace(36 + 16, 16, QByteArray("Caf\xE9 \"q\x01", 8) + QByteArray(8, '\0')); // device 1's name
        // Rule 4's three test bytes at 9758 (0x8261E) become a quote, a backslash and an x.
        image.replace(9758, 3, "\"\\x");                                                    // rule 4's test bytes
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bank2 = dir.filePath(ProjectLayout::bank2FileName());
        QFile f(bank2);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(image) == image.size());
        f.close();
        const QString bank1 = golden(ProjectLayout::bank1FileName());

        ProcessRun run = cli({bank1, bank2});
        QCOMPARE(run.exitCode, 0);
        // In the text form, é comes out as UTF-8 C3 A9, while the quote and the control byte are
        // written unchanged.
        QVERIFY(run.out.contains("\n     52 DevNAME: Caf\xC3\xA9 \"q\x01\n"));
        // The test bytes are shown as hex, 225C78, then quoted unchanged with no escaping inside
        // the quotes.
        QVERIFY(run.out.contains("\n        test bytes: 225C78 \"\"\\x\"\n"));

        run = cli({bank1, bank2, QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("\"DevNAME\":\"Caf"
                                 "\xC3\xA9"
                                 " \\\"q\\u0001\""));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        // The whole JSON output must still parse after these escapes.
        QVERIFY2(!doc.isNull(), qPrintable(error.errorString()));
        const QJsonArray records = doc[QStringLiteral("bank2")][QStringLiteral("records")].toArray();
        QCOMPARE(records[1][QStringLiteral("fields")][QStringLiteral("DevNAME")].toString(),
                 QStringLiteral("Caf\u00e9 \"q\u0001"));
        QCOMPARE(records[6][QStringLiteral("fields")][QStringLiteral("test bytes")].toString(),
                 QStringLiteral("225C78 \"\"\\x\""));
    }

    // One field of a record in both forms, exactly.
    void recordForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");   // after "[device 1] at 36\n"
        QTest::addColumn<QByteArray>("member"); // of "fields"
        // The text line is two spaces, the offset right-justified to five places, a space and the
        // name. So 5 gives "      5", 123456 runs wider as "  123456", and -1 gives blanks for a
        // field drawn from other fields.
        QTest::newRow("narrow offset") << "port" << 5 << "2" << QByteArray("      5 port: 2\n")
                                       << QByteArray("\"port\":\"2\"");
        QTest::newRow("six-digit offset")
            << "port" << 123456 << "2" << QByteArray("  123456 port: 2\n") << QByteArray("\"port\":\"2\"");
        QTest::newRow("drawn from other fields")
            << "class" << -1 << "C" << QByteArray("        class: C\n") << QByteArray("\"class\":\"C\"");
        QTest::newRow("empty") << "AppKey" << 64 << "" << QByteArray("     64 AppKey: \n")
                               << QByteArray("\"AppKey\":\"\"");
        QTest::newRow("Latin-1") << "DevNAME" << 16 << "Caf\u00e9" << QByteArray("     16 DevNAME: Caf\xC3\xA9\n")
                                 << QByteArray("\"DevNAME\":\"Caf\xC3\xA9\"");
        // The text form writes the value raw, while JSON escapes the quote and the backslash.
        QTest::newRow("quote and backslash") << "DevNAME" << 16 << "a\"b\\c" << QByteArray("     16 DevNAME: a\"b\\c\n")
                                             << QByteArray("\"DevNAME\":\"a\\\"b\\\\c\"");
        // The text form writes the embedded newline as is, so the line ends with two newlines.
        QTest::newRow("control characters")
            << "DevNAME" << 16 << "a\x01\n"
            << QByteArray("     16 DevNAME: a\x01\n\n") << QByteArray("\"DevNAME\":\"a\\u0001\\n\"");
    }
    void recordForms()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, member);
        // The record holds a title, an offset and one field of name, offset and value.
        const NamedRecord rec{QStringLiteral("device 1"), 36, {{name, offset, value}}};
        QCOMPARE(recordText(rec).toUtf8(), "[device 1] at 36\n" + line);
        // The JSON is compact, with record, offset and fields in that order.
        QCOMPARE(recordJson(rec), "{\"record\":\"device 1\",\"offset\":36,\"fields\":{" + member + "}}");
    }

    // Every ASCII character in a JSON value comes out as the JSON classes write
    // it, wherever it stands: plain runs are copied eight bytes at a time.
    void jsonEscapes()
    {
        // These positions put the tested character before, at and after the 8-byte run boundaries
        // at 8 and 16.
        for (const int at : {1, 5, 7, 8, 12, 16}) {
            for (char16_t c = 0; c < 0x80; ++c) {
                const QString value = QString(at, QLatin1Char('x')) + QChar(c) + QString(20 - at, QLatin1Char('y'));
                // The shortened value ends right on the character, which tests the tail after the
                // last full run.
                for (const QString& v : {value.left(at + 1), value}) {
                    const NamedRecord rec{QStringLiteral("r"), 0, {{QStringLiteral("v"), 0, v}}};
                    const QByteArray object =
                        QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact);
                    // Qt's compact JSON writer, given the same value, supplies the expected text.
                    QCOMPARE(recordJson(rec), "{\"record\":\"r\",\"offset\":0,\"fields\":" + object + "}");
                }
            }
        }
        // A non-ASCII character right after a full 8-byte run must still come out as UTF-8.
        const QString longLatin1 = QStringLiteral("abcdefgh\u00e9ijklmnop");
        const NamedRecord rec{QStringLiteral("r"), 0, {{QStringLiteral("v"), 0, longLatin1}}};
        QCOMPARE(recordJson(rec),
                 QByteArray("{\"record\":\"r\",\"offset\":0,\"fields\":{\"v\":\"abcdefgh\xC3\xA9ijklmnop\"}}"));
    }

    // Names are written as they come, whatever the records before had in the
    // same place, and a name is renamed only when it repeats in its own record.
    void jsonNamesFromRecordToRecord()
    {
        QByteArray out;
        // Pieces collect into out only once flushed, which is why flush comes before the
        // comparison.
        TextPieces pieces([&out](QByteArrayView piece) { out += piece; });
        RecordJsonWriter writer(pieces);
        const std::vector<std::vector<std::string>> records{
            {"a", "b"},   {"a", "c"},      {"\xC3\xA9", "b"}, {"\xC3\xA9", "b"}, {"a", "a"},
            {"a\"", "b"}, {"a", "b", "a"}, {"c", "b"},        {"c", "b", "a"},   {"a", "b", "a"}};
        for (const std::vector<std::string>& names : records) {
            writer.begin("r", 0);
            for (std::size_t i = 0; i < names.size(); ++i)
                writer.field(names[i], int(4 * i), std::to_string(i + 1));
            writer.end();
        }
        pieces.flush();
        const QByteArray r = "{\"record\":\"r\",\"offset\":0,\"fields\":";
        // Records are joined by commas with no enclosing array. The two identical é records are
        // both written in full, and "c", "b", "a" keeps its "a" because no name repeats within
        // that record.
        QCOMPARE(out, r + "{\"a\":\"1\",\"b\":\"2\"}}," + r + "{\"a\":\"1\",\"c\":\"2\"}}," + r
                          + "{\"\xC3\xA9\":\"1\",\"b\":\"2\"}}," + r + "{\"\xC3\xA9\":\"1\",\"b\":\"2\"}}," + r
                          + "{\"a\":\"1\",\"a 4\":\"2\"}}," + r + "{\"a\\\"\":\"1\",\"b\":\"2\"}}," + r
                          + "{\"a\":\"1\",\"b\":\"2\",\"a 8\":\"3\"}}," + r + "{\"c\":\"1\",\"b\":\"2\"}}," + r
                          + "{\"c\":\"1\",\"b\":\"2\",\"a\":\"3\"}}," + r + "{\"a\":\"1\",\"b\":\"2\",\"a 8\":\"3\"}}");
    }

    void commandLineRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Exit code 1 marks an image that cannot be read or accepted; 2 marks a wrong command
        // line.
        QTest::newRow("images swapped") << QStringList{ProjectLayout::bank2FileName(), ProjectLayout::bank1FileName()}
                                        << 1;
        QTest::newRow("missing file") << QStringList{QStringLiteral("nothing.bin")} << 1;
        QTest::newRow("no image") << QStringList{QStringLiteral("--json")} << 2;
        QTest::newRow("three images") << QStringList{ProjectLayout::bank1FileName(), ProjectLayout::bank2FileName(),
                                                     ProjectLayout::bank2FileName()}
                                      << 2;
        QTest::newRow("unknown option") << QStringList{ProjectLayout::bank1FileName(), QStringLiteral("--keys")} << 2;
    }
    void commandLineRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // Bare names become golden paths, while options pass through unchanged.
        for (QString& a : args)
            if (!a.startsWith(QLatin1String("--")))
                a = golden(a);
        const ProcessRun run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        // Each refusal writes exactly one line to stderr and nothing to stdout.
        QCOMPARE(run.err.count('\n'), 1);
    }

    // Something other than a file in an image's place is refused at once: a
    // FIFO would otherwise keep the command waiting for a writer.
    void commandLineRefusesSpecialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asBank2");
        // Three kinds times two places give six rows.
        for (const char* kind : {"folder", "FIFO", "device"})
            for (const bool asBank2 : {false, true})
                QTest::addRow("%s as %s", kind, asBank2 ? "bank2" : "bank1") << kind << asBank2;
    }
    void commandLineRefusesSpecialFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, asBank2);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("image.bin"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

        // As bank 2, the path follows the golden bank 1, so only the second image is special.
        const QStringList args = asBank2 ? QStringList{golden(QStringLiteral("bank1.bin")), path} : QStringList{path};
        QElapsedTimer clock;
        clock.start();
        const ProcessRun run = cli(args);
        // The 20-second bound catches a run that waits on the FIFO instead of refusing it.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        // The message names both the path and the kind of thing found there.
        QCOMPARE(run.errText(), QStringLiteral("Cannot read %1: it is a %2, not a file\n").arg(path, kind));
    }
};

QTEST_GUILESS_MAIN(TestImageInspector)
#include "tst_image_inspector.moc"
