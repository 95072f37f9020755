/*
 * Checks the bank2.bin image of LoRaWAN tables, first through TLoRaWAN_Infos directly
 * (Compute_Addresses and Emit), then through ImageBuilder::Build on a ProjectFixture holding a
 * parGen file and a gateway device file. build() writes whichever of the two inputs is given, runs
 * the builder and returns its status with the bank2 bytes, which the helpers slice. The expected
 * bytes show the layout: a 36-byte header with the device count, the rule count, the device-table,
 * rule-table and configuration addresses (all based at 0x80000) and then settings. After it come
 * the device table of 96-byte records, the 24-byte rule records, their test values and the
 * configuration text.
 */
#include "ProjectFixture.h"

#include "core/common/ProjectLayout.h"
#include "core/image/LoRaWANTables.h"

#include <QTest>

// bank2.bin: the device and rule tables and their addresses, read from the
// LoRaWAN gateway file.
class TestLoRaWANTables : public QObject {
    Q_OBJECT

    static constexpr int kDevTable = 36;

    // Result of one build: the builder's status and whatever bank2 it produced.
    struct Built {
        Status status;
        QByteArray bank2;
    };

    // A null string leaves that file out of the project, while an empty one writes an empty file;
    // the parGen rows "no file" and "empty file" differ only in this.
    static Built build(const QString& parGen, const QString& devices)
    {
        ProjectFixture p;
        if (!parGen.isNull())
            p.writeParGen(parGen);
        if (!devices.isNull())
            p.writeGateway(devices);
        ImageBuilder b;
        Built r;
        r.status = b.Build(p.path());
        r.bank2 = b.bank2();
        return r;
    }

    // Device i's 96-byte record; the table starts right after the 36-byte header.
    static QByteArray deviceRecord(const QByteArray& bank2, int i) { return bank2.mid(kDevTable + 96 * i, 96); }
    // The rule-table address at offset 12, less the 0x80000 base, is its byte offset in bank2:
    // with 100 device slots, 0x825A4 gives 0x25A4 = 9636 = 36 + 100 × 96.
    static int ruleTable(const QByteArray& bank2) { return static_cast<int>(u32At(bank2, 12) - 0x80000); }
    // Rule i starts 24 bytes after rule i - 1.
    static QByteArray ruleRecord(const QByteArray& bank2, int i) { return bank2.mid(ruleTable(bank2) + 24 * i, 24); }

    // A parGen element choosing the RF band by name.
    static QString gateway(const char* band) { return element("LoRaWAN_RF_Band", QString::fromLatin1(band)); }

private slots:
    void addresses()
    {
        TLoRaWAN_Infos none;
        // With no devices the table still takes 100 slots of 96 bytes: 0x80000 + 36 = 0x80024, and
        // adding 9600 gives 0x825A4, where the rule list begins and, with no rules, the
        // configuration too.
        none.Compute_Addresses(0x80000);
        QCOMPARE(none.Address_DevList, 0x80024u);
        QCOMPARE(none.Address_RuleList, 0x825A4u);
        QCOMPARE(none.Address_ConfFile, 0x825A4u);

        TLoRaWAN_Infos many;
        many.Num_Devices = 150;
        many.Devices_List.resize(150);
        // 150 devices outgrow the 100 slots, so the table takes 150 × 96 = 14400 bytes.
        many.Compute_Addresses(0x80000);
        QCOMPARE(many.Address_RuleList, 0x80024u + 14400u);
        // With no rules, imageSize(0) here is the header plus the device table.
        QCOMPARE(many.imageSize(0), qint64(36 + 14400));

        TLoRaWAN_Infos tests;
        for (int n : {4, 0, 2}) {
            TLoRaWAN_Rule r;
            r.data_test = QByteArray(n, 'x');
            tests.Rules_List.push_back(r);
        }
        tests.Num_Rules = 3;
        // Test values follow the three 24-byte rule records, packed back to back in rule order.
        tests.Compute_Addresses(0x80000);
        const quint32 a = 0x825A4u + 3 * 24;
        QCOMPARE(tests.Rules_List[0].data_test_add, a);
        QCOMPARE(tests.Rules_List[1].data_test_add, a + 4);
        // A rule with an empty test value gets the address where the next value starts: 4 + 0
        // bytes after a.
        QCOMPARE(tests.Rules_List[2].data_test_add, a + 4);
        // The configuration starts after all 4 + 0 + 2 test bytes.
        QCOMPARE(tests.Address_ConfFile, a + 6);
    }

    // A small image written out by hand, byte by byte.
    void emission()
    {
        TLoRaWAN_Infos infos;
        infos.opzioni_funzionamento = 0x1111;
        infos.RF_Band = 1;
        infos.DataRate = 11;
        infos.position_diagnostic = 0x0102;
        infos.Freq_SubBand = 2;
        TLoRaWAN_Device d;
        d.DevEUI = {1, 2, 3, 4, 5, 6, 7, 8};
        d.DevNAME[0] = 'N';
        d.DevADDR = {0x3A, 0x1F, 0x01, 0x26};
        d.options = 0x120;
        d.timeout = 0x01020304;
        d.DL_settings = 9;
        infos.Devices_List.push_back(d);
        TLoRaWAN_Rule r;
        r.num_device = 0;
        r.port = 0x0A0B;
        r.start_test = 1;
        r.len_test = 2;
        r.data_test = QByteArray::fromHex("AABB");
        r.time_poll = 0x11223344;
        r.byte_offset_frame = 3;
        r.byte_offset_memory = 4;
        r.num_bytes = 5;
        r.options = 0x0D;
        infos.Rules_List.push_back(r);
        infos.Num_Devices = 1;
        infos.Num_Rules = 1;
        // Emit writes the addresses computed here into the header and rule records.
        infos.Compute_Addresses(0x80000);

        // Header: one device, one rule, device table at 0x80024, rule table at 0x825A4,
        // configuration at 0x825BE (0x825A4 + 24 + 2 test bytes), option word 0x1111. Then one
        // byte for band 1 and one for data rate 11, two zero bytes, and diagnostic position 0x0102
        // and sub-band 2 as 32-bit values, all little-endian.
        QByteArray expected = QByteArray::fromHex("01000000 01000000 24000800 A4250800 BE250800 11110000"
                                                  "01 0B 00 00 02010000 02 000000");
        // Device record: DevEUI as given, an empty 8-byte field, the name in 16 bytes, 48 bytes of
        // zero keys, then DevADDR as given, options 0x120, time-out 0x01020304 and DL_settings 9,
        // ending in 3 zero bytes.
        QByteArray dev = QByteArray::fromHex("0102030405060708 0000000000000000") + QByteArray("N") + QByteArray(15, 0)
                         + QByteArray(48, 0) + QByteArray::fromHex("3A1F0126 20010000 04030201 09 000000");
        QCOMPARE(dev.size(), 96);
        // The other 99 of the 100 device slots stay zero.
        expected += dev + QByteArray(99 * 96, 0);
        // Rule record: device 0, port 0x0A0B, test start 1 and length 2, test address 0x825BC
        // (just past this one record), poll time, frame and memory offsets, byte count and
        // options, all little-endian.
        expected += QByteArray::fromHex("0000 0B0A 0100 0200 BC250800 44332211 0300 0400 0500 0D00");
        expected += QByteArray::fromHex("AABB");
        // The configuration text is copied as given, trailing zero included.
        expected += QByteArray("conf\n\0", 6);

        QByteArray out;
        infos.Emit(out, QByteArray("conf\n\0", 6));
        QCOMPARE(out.toHex(), expected.toHex());
    }

    // Without a gateway file there are no devices or rules, the 100-slot table is all zero, and
    // the configuration follows it at offset 9636.
    void noGatewayFile()
    {
        const Built b = build(gateway("EU868"), QString());
        QVERIFY(b.status);
        QCOMPARE(b.bank2.left(20).toHex(' '),
                 QByteArray("00 00 00 00 00 00 00 00 24 00 08 00 a4 25 08 00 a4 25 08 00"));
        QCOMPARE(b.bank2.mid(36, 9600), QByteArray(9600, '\0'));
        QVERIFY(b.bank2.mid(9636).startsWith("{\n"));
    }

    void headerFromParGen_data()
    {
        QTest::addColumn<QString>("parGen");
        QTest::addColumn<QByteArray>("header"); // bytes 20..35

        const auto e = [](const char* n, const char* t) { return element(n, QString::fromLatin1(t)); };
        // Without a parGen file the 16 header bytes stay zero; an empty file gives the defaults,
        // option word 0x1111 and sub-band 1.
        QTest::newRow("no file") << QString() << QByteArray(16, '\0');
        QTest::newRow("empty file") << QStringLiteral("") << QByteArray::fromHex("11110000 00000000 00000000 01000000");
        // End-node mode sets the option word to 0x2100 and, with these values, bytes 26 and 27 to
        // 1.
        QTest::newRow("end node") << e("LoRaWAN_Mode", "end node") + e("LoRaWAN_Adaptive_DataRate", "1")
                                         + e("LoRaWAN_Transmission_Type", "Confirmed") + e("LoRaWAN_DataRate", "3 - x")
                                  << QByteArray::fromHex("00210000 00000101 00000000 01000000");
        // The mode matches whatever its case, but lower-case "confirmed" with no adaptive data
        // rate leaves both bytes 0.
        QTest::newRow("end node, unconfirmed")
            << e("LoRaWAN_Mode", "END NODE") + e("LoRaWAN_Transmission_Type", "confirmed")
            << QByteArray::fromHex("00210000 00000000 00000000 01000000");
        // In gateway mode the end-node values are ignored and the header is the default one.
        QTest::newRow("gateway ignores end-node values")
            << e("LoRaWAN_Mode", "Gateway") + e("LoRaWAN_Adaptive_DataRate", "1")
                   + e("LoRaWAN_Transmission_Type", "Confirmed")
            << QByteArray::fromHex("11110000 00000000 00000000 01000000");
        // US915 is band 1; the RX2 name is trimmed and matched without case, giving 0x0B.
        QTest::newRow("US915 RX2") << e("LoRaWAN_RF_Band", "US915") + e("LoRaWAN_RX2_Datarate", " sf9bw500 ")
                                   << QByteArray::fromHex("11110000 010B0000 00000000 01000000");
        // A name not in the US915 table leaves the data-rate byte 0.
        QTest::newRow("US915 RX2 of another band")
            << e("LoRaWAN_RF_Band", "US915") + e("LoRaWAN_RX2_Datarate", "SF9BW125")
            << QByteArray::fromHex("11110000 01000000 00000000 01000000");
        // The band name itself must match in case, so us915 stays band 0.
        QTest::newRow("band in lower case")
            << e("LoRaWAN_RF_Band", "us915") << QByteArray::fromHex("11110000 00000000 00000000 01000000");
        // AS923 is band 3, and SF7BW125 is 5 in its table.
        QTest::newRow("AS923 RX2") << e("LoRaWAN_RF_Band", "AS923") + e("LoRaWAN_RX2_Datarate", "SF7BW125")
                                   << QByteArray::fromHex("11110000 03050000 00000000 01000000");
        QTest::newRow("EU868 SF7BW250") << e("LoRaWAN_RX2_Datarate", "SF7BW250")
                                        << QByteArray::fromHex("11110000 00060000 00000000 01000000");
        // SF7BW250 is 6 in the EU868 table and missing from the one of KR920 and AS923.
        QTest::newRow("AS923 SF7BW250") << e("LoRaWAN_RF_Band", "AS923") + e("LoRaWAN_RX2_Datarate", "SF7BW250")
                                        << QByteArray::fromHex("11110000 03000000 00000000 01000000");
        QTest::newRow("KR920 SF7BW250") << e("LoRaWAN_RF_Band", "KR920") + e("LoRaWAN_RX2_Datarate", "SF7BW250")
                                        << QByteArray::fromHex("11110000 02000000 00000000 01000000");
        // Position 1000 is stored as E8 03 00 00 at byte 28, and sub-band 8 at byte 32.
        QTest::newRow("diagnostic position and sub-band")
            << e("LoRaWAN_Diagostic_Position", "1000") + e("LoRaWAN_Frequency_Sub_Band", "8")
            << QByteArray::fromHex("11110000 00000000 E8030000 08000000");
        // A sub-band that is not a number keeps the default 1.
        QTest::newRow("sub-band not a number")
            << e("LoRaWAN_Frequency_Sub_Band", "two") << QByteArray::fromHex("11110000 00000000 00000000 01000000");
    }
    void headerFromParGen()
    {
        QFETCH(QString, parGen);
        QFETCH(QByteArray, header);
        const Built b = build(parGen, QString());
        QVERIFY2(b.status, qPrintable(b.status.error));
        QCOMPARE(b.bank2.mid(20, 16).toHex(' '), header.toHex(' '));
    }

    void deviceRecords_data()
    {
        QTest::addColumn<QString>("parGen");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value"); // null: attribute removed
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");

        // In the US915 header SF12BW500 gives RX2 index 8, which devices without a usable RX2 of
        // their own take.
        const QString us = gateway("US915") + element("LoRaWAN_RX2_Datarate", QStringLiteral("SF12BW500"));
        // The header's RX2 index 2 is what a name missing from the band's table falls back to.
        const QString as = gateway("AS923") + element("LoRaWAN_RX2_Datarate", QStringLiteral("SF10BW125"));
        const QString kr = gateway("KR920") + element("LoRaWAN_RX2_Datarate", QStringLiteral("SF10BW125"));
        const QString none;
        // Hex identifiers are stored low byte first: 0011223344556677 becomes 77 66 … 00, and
        // shorter text is padded with zero bytes.
        QTest::newRow("EUI reversed") << none << "DeviceEUI"
                                      << "0011223344556677" << 0 << QByteArray::fromHex("7766554433221100");
        QTest::newRow("EUI padded") << none << "DeviceEUI"
                                    << "1" << 0 << QByteArray::fromHex("0100000000000000");
        // "ZZ11" yields 0x11 followed by zeros.
        QTest::newRow("EUI not hex") << none << "DeviceEUI"
                                     << "ZZ11" << 0 << QByteArray::fromHex("1100000000000000");
        QTest::newRow("join EUI") << none << "JoinEUI"
                                  << "abcdef" << 8 << QByteArray::fromHex("EFCDAB0000000000");
        QTest::newRow("name padded") << none << "DeviceName"
                                     << "Pump" << 16 << QByteArray("Pump") + QByteArray(12, 0);
        QTest::newRow("name of 16") << none << "DeviceName"
                                    << "ABCDEFGHIJKLMNOP" << 16 << QByteArray("ABCDEFGHIJKLMNOP");
        QTest::newRow("name cut to 16") << none << "DeviceName"
                                        << "ABCDEFGHIJKLMNOPQRS" << 16
                                        << QByteArray("ABCDEFGHIJKLMNOP") + QByteArray::fromHex("00");
        // Keys, unlike EUIs and addresses, keep their text order and are padded on the left: "ABC"
        // ends the 16 bytes as 0A BC.
        QTest::newRow("key in text order")
            << none << "NetworkSessionKey"
            << "000102030405060708090A0B0C0D0E0F" << 32 << QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
        QTest::newRow("key padded") << none << "ApplicationSessionKey"
                                    << "ABC" << 48 << QByteArray::fromHex("00000000000000000000000000000ABC");
        QTest::newRow("key empty") << none << "ApplicationKey"
                                   << "" << 64 << QByteArray(16, 0);
        QTest::newRow("address reversed") << none << "DeviceAddress"
                                          << "26011F3A" << 80 << QByteArray::fromHex("3A1F0126");
        // The options word at 84 is 0x20 for class A and 0x22 for class C.
        QTest::newRow("class A") << none << "Class"
                                 << "A" << 84 << QByteArray::fromHex("20000000");
        QTest::newRow("class C") << none << "Class"
                                 << "C" << 84 << QByteArray::fromHex("22000000");
        // Lower-case c is not taken as class C.
        QTest::newRow("class c") << none << "Class"
                                 << "c" << 84 << QByteArray::fromHex("20000000");
        QTest::newRow("class missing") << none << "Class" << QString() << 84 << QByteArray::fromHex("20000000");
        // OTAA, matched after trimming and without case, adds 0x100.
        QTest::newRow("OTAA") << none << "ActivationMethod"
                              << " over-the-air activation [otaa] " << 84 << QByteArray::fromHex("20010000");
        QTest::newRow("time-out") << none << "DiagTimeOut"
                                  << "5000" << 88 << le(5000, 4);
        QTest::newRow("time-out hex") << none << "DiagTimeOut"
                                      << "0x10" << 88 << le(16, 4);
        // A time-out that is missing or is not a number stores 0.
        QTest::newRow("time-out word") << none << "DiagTimeOut"
                                       << "abc" << 88 << le(0, 4);
        QTest::newRow("time-out missing") << none << "DiagTimeOut" << QString() << 88 << le(0, 4);
        QTest::newRow("time-out unsigned") << none << "DiagTimeOut"
                                           << "3000000000" << 88 << le(3000000000u, 4);
        QTest::newRow("time-out unsigned max") << none << "DiagTimeOut"
                                               << "4294967295" << 88 << le(4294967295u, 4);
        // Leading zeros are still decimal, and a long hex value with a leading zero still fits 32
        // bits: 0x0B2D05E00 is 3000000000.
        QTest::newRow("time-out unsigned, leading zeros") << none << "DiagTimeOut"
                                                          << "03000000000" << 88 << le(3000000000u, 4);
        QTest::newRow("time-out unsigned, long hex") << none << "DiagTimeOut"
                                                     << "0x0B2D05E00" << 88 << le(3000000000u, 4);
        // One past the 32-bit maximum stores 0 rather than wrapping.
        QTest::newRow("time-out too big") << none << "DiagTimeOut"
                                          << "4294967296" << 88 << le(0, 4);
        // An empty or missing RX2 takes the header's index, 8 here.
        QTest::newRow("RX2 empty takes the header's") << us << "RX2_Datarate"
                                                      << "" << 92 << QByteArray::fromHex("08");
        QTest::newRow("RX2 missing takes the header's")
            << us << "RX2_Datarate" << QString() << 92 << QByteArray::fromHex("08");
        QTest::newRow("RX2 of the band") << us << "RX2_Datarate"
                                         << "SF9BW500" << 92 << QByteArray::fromHex("0B");
        // SF9BW125 is not in the US915 table, so the header's index is used.
        QTest::newRow("RX2 of another band") << us << "RX2_Datarate"
                                             << "SF9BW125" << 92 << QByteArray::fromHex("08");
        // EU868, the default band, numbers SF9BW125 as 3 and SF7BW250 as 6.
        QTest::newRow("RX2 EU868") << none << "RX2_Datarate"
                                   << "SF9BW125" << 92 << QByteArray::fromHex("03");
        QTest::newRow("RX2 EU868 SF7BW250") << none << "RX2_Datarate"
                                            << "SF7BW250" << 92 << QByteArray::fromHex("06");
        // AS923 and KR920 have no SF7BW250, so the header's index 2 is used.
        QTest::newRow("RX2 AS923 SF7BW250 takes the header's") << as << "RX2_Datarate"
                                                               << "SF7BW250" << 92 << QByteArray::fromHex("02");
        QTest::newRow("RX2 AS923 of the band") << as << "RX2_Datarate"
                                               << "SF8BW125" << 92 << QByteArray::fromHex("04");
        QTest::newRow("RX2 KR920 SF7BW250 takes the header's") << kr << "RX2_Datarate"
                                                               << "SF7BW250" << 92 << QByteArray::fromHex("02");
    }
    // Each row builds one device from the full attribute set with one attribute changed or
    // removed, and checks the bytes at offset; bytes 93..95 must stay zero in every row.
    void deviceRecords()
    {
        QFETCH(QString, parGen);
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        const Built b = build(parGen, deviceXml(withAttribute(fullDeviceAttributes(), attribute, value)));
        QVERIFY2(b.status, qPrintable(b.status.error));
        QCOMPARE(deviceRecord(b.bank2, 0).mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
        QCOMPARE(deviceRecord(b.bank2, 0).mid(93, 3), QByteArray(3, 0));
    }

    // A disabled device takes no slot and no rules; the next one takes its index.
    void disabledDevice()
    {
        const QString rule = uplinkXml(fullUplinkAttributes());
        const QString on = fullDeviceAttributes();
        // The device flag counts only as stored: " Y" is off too.
        const QString off = withAttribute(on, QStringLiteral("Enable"), QStringLiteral("N"));
        const QString padded = withAttribute(on, QStringLiteral("Enable"), QStringLiteral(" Y"));
        // Four devices: one, off ("N"), padded (" Y"), and two, which has an uplink and a
        // downlink.
        const QString devices = deviceXml(withAttribute(on, QStringLiteral("DeviceName"), QStringLiteral("one")), rule)
                                + deviceXml(off, rule) + deviceXml(padded, rule)
                                + deviceXml(withAttribute(on, QStringLiteral("DeviceName"), QStringLiteral("two")),
                                            rule, uplinkXml(fullDownlinkAttributes()));
        const Built b = build(QString(), devices);
        QVERIFY2(b.status, qPrintable(b.status.error));
        // Only one and two count, so " Y" is off.
        QCOMPARE(u32At(b.bank2, 0), 2u);
        // Three rules remain: one's uplink, and two's uplink and downlink; the disabled devices'
        // rules are dropped.
        QCOMPARE(u32At(b.bank2, 4), 3u);
        QCOMPARE(deviceRecord(b.bank2, 1).mid(16, 4), QByteArray("two\0", 4));
        // The third slot stays zero.
        QCOMPARE(deviceRecord(b.bank2, 2), QByteArray(96, 0));
        // A rule's first field is its device's index among enabled devices, so two's rules carry
        // 1, not 3.
        QCOMPARE(ruleRecord(b.bank2, 0).left(2).toHex(), QByteArray("0000"));
        QCOMPARE(ruleRecord(b.bank2, 1).left(2).toHex(), QByteArray("0100"));
        QCOMPARE(ruleRecord(b.bank2, 2).left(2).toHex(), QByteArray("0100"));
    }

    void uplinkRules_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("record"); // 24 bytes, data_test_add left 0
        QTest::addColumn<QByteArray>("test");

        // num_device, port, start_test, len_test, add, time_poll, frame, memory, count, options
        const auto rec = [](const char* port, const char* start, const char* len) {
            return QByteArray::fromHex(QByteArray("0000") + port + start + len
                                       + "00000000 00000000 0000 0A00 0400 0000");
        };
        // A missing test start or length is stored as FFFF.
        QTest::newRow("no test") << "Port"
                                 << "2" << rec("0200", "FFFF", "FFFF") << QByteArray();
        // A port that is not a number becomes FFFF, while "$10" is read as hex 0x10.
        QTest::newRow("port word") << "Port"
                                   << "abc" << rec("FFFF", "FFFF", "FFFF") << QByteArray();
        QTest::newRow("port hex") << "Port"
                                  << "$10" << rec("1000", "FFFF", "FFFF") << QByteArray();
        QTest::newRow("start test") << "StartTest"
                                    << "3" << rec("0200", "0300", "FFFF") << QByteArray();
        QTest::newRow("start test missing") << "StartTest" << QString() << rec("0200", "FFFF", "FFFF") << QByteArray();
        QTest::newRow("len test") << "LenTest"
                                  << "2" << rec("0200", "FFFF", "0200") << QByteArray();
        QTest::newRow("len test missing") << "LenTest" << QString() << rec("0200", "FFFF", "FFFF") << QByteArray();
        QTest::newRow("characters") << "ValueTest"
                                    << "AB" << rec("0200", "FFFF", "FFFF") << QByteArray("AB");
        QTest::newRow("value missing") << "ValueTest" << QString() << rec("0200", "FFFF", "FFFF") << QByteArray();
    }
    void uplinkRules()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, test);
        const QString rule = uplinkXml(withAttribute(fullUplinkAttributes(), attribute, value));
        const Built b = build(QString(), deviceXml(fullDeviceAttributes(), rule));
        QVERIFY2(b.status, qPrintable(b.status.error));
        QByteArray got = ruleRecord(b.bank2, 0);
        // With one rule the test value starts right after its record, 24 bytes past the rule
        // table.
        QCOMPARE(u32At(got, 8), u32At(b.bank2, 12) + 24);
        // The test address is zeroed so the record compares against fixed bytes.
        got.replace(8, 4, QByteArray(4, 0));
        QCOMPARE(got.toHex(' '), record.toHex(' '));
        QCOMPARE(b.bank2.mid(ruleTable(b.bank2) + 24, test.size()), test);
        // The configuration follows the test value at rule table + 24 + its length.
        QCOMPARE(u32At(b.bank2, 16), u32At(b.bank2, 12) + 24 + test.size());
    }

    void testValues_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("bytes");
        // With HexTest set, an odd digit count is padded on the left: ABC becomes 0A BC.
        QTest::newRow("hex odd length") << "Y"
                                        << "ABC" << QByteArray::fromHex("0ABC");
        // The flag is trimmed and matched without case.
        QTest::newRow("hex padded flag") << " y "
                                         << "0102" << QByteArray::fromHex("0102");
        // A pair that is not hex becomes 00.
        QTest::newRow("hex bad pair") << "Y"
                                      << "G1FF" << QByteArray::fromHex("00FF");
        QTest::newRow("hex empty") << "Y"
                                   << "" << QByteArray();
        QTest::newRow("characters") << "N"
                                    << "AB" << QByteArray("AB");
        QTest::newRow("flag missing") << QString() << "AB" << QByteArray("AB");
        // Without hex, each character is narrowed to its low byte: U+00E9 gives E9 and U+20AC
        // gives AC.
        QTest::newRow("characters narrowed") << "N"
                                             << "\u00e9\u20ac" << QByteArray::fromHex("E9AC");
    }
    void testValues()
    {
        QFETCH(QString, hex);
        QFETCH(QString, value);
        QFETCH(QByteArray, bytes);
        const QString a = withAttribute(withAttribute(fullUplinkAttributes(), QStringLiteral("HexTest"), hex),
                                        QStringLiteral("ValueTest"), value);
        const Built b = build(QString(), deviceXml(fullDeviceAttributes(), uplinkXml(a)));
        QVERIFY2(b.status, qPrintable(b.status.error));
        // The test value's length is the configuration address less the rule table and its single
        // record.
        QCOMPARE(u32At(b.bank2, 16) - u32At(b.bank2, 12) - 24, quint32(bytes.size()));
        QCOMPARE(b.bank2.mid(ruleTable(b.bank2) + 24, bytes.size()).toHex(), bytes.toHex());
    }

    void downlinkRules_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("record");
        const auto rec = [](const char* time, const char* options) {
            // Port 3, zero test fields, then the poll time, frame 1, memory 20, count 2 and the
            // options.
            return QByteArray::fromHex(QByteArray("0000 0300 0000 0000 00000000") + time + "0100 1400 0200" + options);
        };
        // Options start at 0x08 and OnChange adds 0x01; with OnChange still on from the full set,
        // OnCommand gives 0x0B and OnTimer 0x0D.
        QTest::newRow("on change") << "OnChange"
                                   << "Y" << rec("E8030000", "0900");
        QTest::newRow("nothing") << "OnChange"
                                 << "n" << rec("E8030000", "0800");
        // Unlike the device's Enable, these flags are trimmed: " y" turns OnCommand on.
        QTest::newRow("on command") << "OnCommand"
                                    << " y" << rec("E8030000", "0B00");
        QTest::newRow("on timer") << "OnTimer"
                                  << "Y" << rec("E8030000", "0D00");
        // A time that is not a number stores 0; 100000000 is stored as 00 E1 F5 05.
        QTest::newRow("time word") << "Time"
                                   << "soon" << rec("00000000", "0900");
        QTest::newRow("time large") << "Time"
                                    << "100000000" << rec("00E1F505", "0900");
    }
    void downlinkRules()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(QByteArray, record);
        const QString rule = uplinkXml(withAttribute(fullDownlinkAttributes(), attribute, value));
        const Built b = build(QString(), deviceXml(fullDeviceAttributes(), QString(), rule));
        QVERIFY2(b.status, qPrintable(b.status.error));
        QByteArray got = ruleRecord(b.bank2, 0);
        got.replace(8, 4, QByteArray(4, 0));
        QCOMPARE(got.toHex(' '), record.toHex(' '));
    }

    // Uplinks of a device come before its downlinks; disabled rules are left out.
    void ruleOrder()
    {
        const QString up1 = uplinkXml(
            withAttribute(fullUplinkAttributes(), QStringLiteral("Port"), QStringLiteral("11")));
        const QString up2 = uplinkXml(
            withAttribute(fullUplinkAttributes(), QStringLiteral("Port"), QStringLiteral("12")));
        const QString upOff = uplinkXml(
            withAttribute(fullUplinkAttributes(), QStringLiteral("Enable"), QStringLiteral("N")));
        const QString down = uplinkXml(
            withAttribute(fullDownlinkAttributes(), QStringLiteral("Port"), QStringLiteral("21")));
        // Device 1 has uplinks on ports 11 and 12 with a disabled one between them, and a downlink
        // on 21; device 2 has one uplink on 11.
        const Built b = build(QString(), deviceXml(fullDeviceAttributes(), up1 + upOff + up2, down)
                                             + deviceXml(fullDeviceAttributes(), up1));
        QVERIFY2(b.status, qPrintable(b.status.error));
        QCOMPARE(u32At(b.bank2, 4), 4u);
        // Each entry is the device index, then the port, both 16-bit little-endian: device 0 with
        // ports 0x0b, 0x0c and 0x15, then device 1 with port 0x0b.
        const QList<QByteArray> expected = {"00000b00", "00000c00", "00001500", "01000b00"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ruleRecord(b.bank2, i).left(4).toHex(), expected[i]);
    }

    // In end-node mode the gateway's own identity fills the device record,
    // and the device counts whatever its Enable.
    void endNode()
    {
        const auto e = [](const char* n, const char* t) { return element(n, QString::fromLatin1(t)); };
        const QString otaa = e("LoRaWAN_Mode", "END NODE") + e("LoRaWAN_Join_EUI", "0102030405060708")
                             + e("LoRaWAN_Activation_Method", "Over-the-Air Activation [OTAA]")
                             + e("LoRaWAN_Application_Key", "F0E0D0C0B0A090807060504030201000")
                             + e("LoRaWAN_Device_Address", "11223344") + e("LoRaWAN_Class", " c");
        const Built b = build(
            otaa, deviceXml(withAttribute(fullDeviceAttributes(), QStringLiteral("Enable"), QStringLiteral("N"))));
        QVERIFY2(b.status, qPrintable(b.status.error));
        // The device counts although its Enable is N.
        QCOMPARE(u32At(b.bank2, 0), 1u);
        QByteArray expected(96, 0);
        // OTAA: the join EUI reversed at 8, the application key in text order at 64, and options
        // 0x122 for class C plus OTAA. Here " c" is trimmed and matched without case, and the
        // address and DevEUI stay zero.
        expected.replace(8, 8, QByteArray::fromHex("0807060504030201"));
        expected.replace(64, 16, QByteArray::fromHex("F0E0D0C0B0A090807060504030201000"));
        expected.replace(84, 4, QByteArray::fromHex("22010000"));
        QCOMPARE(deviceRecord(b.bank2, 0).toHex(' '), expected.toHex(' '));

        const QString abp = e("LoRaWAN_Mode", "END NODE") + e("LoRaWAN_Device_Address", "11223344")
                            + e("LoRaWAN_Network_Session_Key", "01") + e("LoRaWAN_Application_Session_Key", "02")
                            + e("LoRaWAN_Application_Key", "03") + e("LoRaWAN_Class", "B");
        const Built c = build(abp, deviceXml(fullDeviceAttributes()));
        QVERIFY2(c.status, qPrintable(c.status.error));
        expected.fill(0);
        // ABP: session keys are padded on the left, so 01 ends the key at 32 and 02 the one at 48;
        // the application key is not stored.
        expected.replace(47, 1, QByteArray::fromHex("01"));
        expected.replace(63, 1, QByteArray::fromHex("02"));
        // The address is reversed at 80, followed by options 0x21 for class B.
        expected.replace(80, 8, QByteArray::fromHex("44332211 21000000"));
        QCOMPARE(deviceRecord(c.bank2, 0).toHex(' '), expected.toHex(' '));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("parGen");
        QTest::addColumn<QString>("gatewayXml"); // the whole file
        QTest::addColumn<QString>("message");    // parts the error must name, '|'-separated

        const QString none;
        const auto file = [](const QString& devices) {
            // Wraps devices in the root and list elements of a gateway file.
            return QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List>%1</LoRaWAN_Devices_List></LoRaWAN_Gateway>")
                .arg(devices);
        };
        const QString dev = fullDeviceAttributes();
        const QString up = fullUplinkAttributes();
        const QString down = fullDownlinkAttributes();
        // The first device is fine, so errors must name the second.
        const QString first = deviceXml(dev);

        // Each row gives the parts the error must contain; device and rule numbers count from 1.
        QTest::newRow("malformed") << none << "<LoRaWAN_Gateway><LoRaWAN_Devices_List>"
                                   << ProjectLayout::loRaWANGatewayFileName();
        QTest::newRow("no root") << none << "<Other/>"
                                 << "LoRaWAN_Gateway";
        QTest::newRow("no device list") << none << "<LoRaWAN_Gateway/>"
                                        << "LoRaWAN_Devices_List";
        // Each required device attribute, removed from the second device, must be named along with
        // "device 2".
        for (const char* a : {"DeviceEUI", "JoinEUI", "DeviceName", "ActivationMethod", "NetworkSessionKey",
                              "ApplicationSessionKey", "ApplicationKey", "DeviceAddress"})
            QTest::newRow(qPrintable(QStringLiteral("device without %1").arg(QLatin1String(a))))
                << none << file(first + deviceXml(withAttribute(dev, QLatin1String(a), QString())))
                << QStringLiteral("device 2|%1").arg(QLatin1String(a));
        QTest::newRow("no rules element")
            << none << file(first + QStringLiteral("<LoRaWAN_Device %1/>").arg(dev)) << "device 2|LoRaWAN_Rules";
        QTest::newRow("no uplink list")
            << none
            << file(QStringLiteral("<LoRaWAN_Device %1><LoRaWAN_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules>"
                                   "</LoRaWAN_Device>")
                        .arg(dev))
            << "device 1|LoRaWAN_UpLink_Rules";
        QTest::newRow("no downlink list")
            << none
            << file(QStringLiteral("<LoRaWAN_Device %1><LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules>"
                                   "</LoRaWAN_Device>")
                        .arg(dev))
            << "device 1|LoRaWAN_DownLink_Rules";
        QTest::newRow("disabled rule without Enable")
            << none
            << file(deviceXml(dev, uplinkXml(up) + uplinkXml(withAttribute(up, QStringLiteral("Enable"), QString()))))
            << "device 1|uplink rule 2|Enable";
        for (const char* a : {"Port", "StartBit", "NumberBits", "PositionBit"})
            QTest::newRow(qPrintable(QStringLiteral("uplink without %1").arg(QLatin1String(a))))
                << none << file(deviceXml(dev, uplinkXml(withAttribute(up, QLatin1String(a), QString()))))
                << QStringLiteral("uplink rule 1|%1").arg(QLatin1String(a));
        for (const char* a :
             {"Port", "StartBit", "NumberBits", "OnChange", "OnCommand", "OnTimer", "Time", "PositionBit"})
            QTest::newRow(qPrintable(QStringLiteral("downlink without %1").arg(QLatin1String(a))))
                << none << file(deviceXml(dev, QString(), uplinkXml(withAttribute(down, QLatin1String(a), QString()))))
                << QStringLiteral("downlink rule 1|%1").arg(QLatin1String(a));
        QTest::newRow("uplink start byte empty")
            << none << file(deviceXml(dev, uplinkXml(withAttribute(up, QStringLiteral("StartBit"), QString("")))))
            << "uplink rule 1|StartBit";
        QTest::newRow("uplink position word")
            << none << file(deviceXml(dev, uplinkXml(withAttribute(up, QStringLiteral("PositionBit"), "ten"))))
            << "uplink rule 1|PositionBit";
        QTest::newRow("downlink port word")
            << none << file(deviceXml(dev, QString(), uplinkXml(withAttribute(down, QStringLiteral("Port"), "x"))))
            << "downlink rule 1|Port";
        QTest::newRow("downlink count empty")
            << none << file(deviceXml(dev, QString(), uplinkXml(withAttribute(down, QStringLiteral("NumberBits"), ""))))
            << "downlink rule 1|NumberBits";
        // Too-long values name the field and its digit limit: 16 for EUIs, 32 for keys, 8 for
        // addresses.
        QTest::newRow("EUI too long")
            << none << file(first + deviceXml(withAttribute(dev, QStringLiteral("DeviceEUI"), "00112233445566778")))
            << "device 2|DeviceEUI|16";
        QTest::newRow("key too long") << none
                                      << file(deviceXml(withAttribute(dev, QStringLiteral("ApplicationKey"),
                                                                      QString(33, QLatin1Char('1')))))
                                      << "device 1|ApplicationKey|32";
        QTest::newRow("address too long")
            << none << file(deviceXml(withAttribute(dev, QStringLiteral("DeviceAddress"), "123456789")))
            << "device 1|DeviceAddress|8";
        // End-node values from parGen are checked too, with no gateway file at all.
        QTest::newRow("end-node join EUI too long")
            << element("LoRaWAN_Mode", QStringLiteral("END NODE"))
                   + element("LoRaWAN_Join_EUI", QStringLiteral("00112233445566778"))
            << QString() << "LoRaWAN_Join_EUI";
        QTest::newRow("malformed communication settings")
            << QStringLiteral("<Ethernet_IP1>") << QString() << ProjectLayout::parGenFileName();
        QTest::newRow("port not a number")
            << element("LoRaWAN_Server_Port_Up", QStringLiteral("17 80")) << QString() << "LoRaWAN_Server_Port_Up";
        QTest::newRow("keep-alive empty")
            << element("LoRaWAN_KeepAlive_Interval", QString()) << QString() << "LoRaWAN_KeepAlive_Interval";
    }
    void errors()
    {
        QFETCH(QString, parGen);
        QFETCH(QString, gatewayXml);
        QFETCH(QString, message);
        ProjectFixture p;
        if (!parGen.isNull())
            p.writeParGen(parGen);
        if (!gatewayXml.isNull())
            ProjectFixture::write(p.gatewayFile(), gatewayXml);
        ImageBuilder b;
        const Status st = b.Build(p.path());
        QVERIFY(!st);
        // The message must stay on one line.
        QVERIFY(!st.error.contains(QLatin1Char('\n')));
        for (const QString& part : message.split(QLatin1Char('|')))
            QVERIFY2(st.error.contains(part), qPrintable(st.error));
    }
};

QTEST_GUILESS_MAIN(TestLoRaWANTables)
#include "tst_lorawantables.moc"
