/*
 * Tests DataAreaMap::build, which lays the devices' rules over an area of kSize bytes, and the
 * report functions overlapLines, describeRule, summaryLine and mapToJson. build takes the device
 * list, a flag that is false in the end node test, and the diagnostic block position, where -1
 * means none. The rule and device helpers fill list slots, overlapsText flattens overlaps into one
 * comparable string, and the tests check the per-byte queries (writers, readers, inactive,
 * overlap, diagnostic) against summary and the overlap list.
 */
#include "core/map/DataAreaMap.h"
#include "core/map/DataAreaMapReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Port and start bit are fixed; position and length stay as typed text so that placement can test
// how they are parsed.
TRuleLoRa rule(const QString& pos, const QString& num, bool enabled = true, const QString& mnemonic = QString())
{
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = QStringLiteral("1");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = num;
    r.FPosBit = pos;
    r.FMnemonic = mnemonic;
    return r;
}

// The EUI ends in slot plus one, padded to two digits: slot 0 gives "0000000000000001"; the
// reference lets callers append rules.
TDeviceLoRa& device(LoRaDeviceList& list, int slot, const QString& name, bool enabled = true)
{
    TDeviceLoRa& d = list[slot];
    d.FDeviceEUI = QStringLiteral("00000000000000%1").arg(slot + 1, 2, 10, QLatin1Char('0'));
    d.FDeviceName = name;
    d.FEnable = enabled;
    return d;
}

// "first..last:r,r;..." with rules as indexes into rules().
QString overlapsText(const DataAreaMap& map)
{
    QStringList parts;
    for (const MapOverlap& o : map.overlaps()) {
        QStringList rules;
        for (int i : o.rules)
            rules << QString::number(i);
        // For example "4..7:0,1", or "100..100:0,1+diag" when the range also lies in the
        // diagnostic block.
        parts << QStringLiteral("%1..%2:%3%4")
                     .arg(o.first)
                     .arg(o.last)
                     .arg(rules.join(QLatin1Char(',')), o.diagnostic ? QStringLiteral("+diag") : QString());
    }
    return parts.join(QLatin1Char(';'));
}

// Copies a span into a QList so QCOMPARE can print and compare it.
QList<int> list(std::span<const int> v) { return QList<int>(v.begin(), v.end()); }
} // namespace

class TestDataAreaMap : public QObject {
    Q_OBJECT

private slots:
    // Uplinks given as "device:pos:num", each device's rules in order.
    void overlapRanges_data()
    {
        QTest::addColumn<QStringList>("uplinks");
        QTest::addColumn<QString>("expected");
        // Rules on 0..3 and 4..7 touch but share no byte.
        QTest::newRow("apart") << QStringList{"0:0:4", "0:4:4"} << QString();
        QTest::newRow("same device") << QStringList{"0:0:8", "0:4:6"} << QStringLiteral("4..7:0,1");
        // Rule 0 covers 0..7, rule 1 4..9 and rule 2 6..9, so the shared bytes split into 4..5
        // {0,1}, 6..7 {0,1,2} and 8..9 {1,2}.
        QTest::newRow("ranges split where the rules change")
            << QStringList{"0:0:8", "0:4:6", "1:6:4"} << QStringLiteral("4..5:0,1;6..7:0,1,2;8..9:1,2");
        QTest::newRow("one byte") << QStringList{"0:10:1", "1:10:1"} << QStringLiteral("10..10:0,1");
        QTest::newRow("copied row") << QStringList{"0:100:3", "0:100:3"} << QStringLiteral("100..102:0,1");
        // Device 0's rules are indexes 0 and 1 and device 1's are 2 and 3, so 50..51 against
        // 51..52 overlap only at 51.
        QTest::newRow("two separate overlaps")
            << QStringList{"0:0:2", "1:0:2", "0:50:2", "1:51:2"} << QStringLiteral("0..1:0,2;51..51:1,3");
        // 1530 with 10 bytes is clipped to 1530..1535, leaving byte 1535 shared.
        QTest::newRow("clipped at the end") << QStringList{"0:1530:10", "1:1535:1"} << QStringLiteral("1535..1535:0,1");
    }
    void overlapRanges()
    {
        QFETCH(QStringList, uplinks);
        QFETCH(QString, expected);
        LoRaDeviceList devices;
        for (const QString& u : uplinks) {
            const QStringList f = u.split(QLatin1Char(':'));
            const int slot = f[0].toInt();
            // Calling device() again for the same slot only resets EUI, name and flag, so rules
            // added earlier stay.
            TDeviceLoRa& d = device(devices, slot, QStringLiteral("Dev %1").arg(slot + 1));
            d.UpLinkRules << rule(f[1], f[2]);
        }
        const DataAreaMap map = DataAreaMap::build(devices, true, -1);
        // rules() lists device by device, so the indexes above follow that order.
        QCOMPARE(overlapsText(map), expected);
        // Cross-checks overlapBytes against a count of bytes with more than one writer.
        int bytes = 0;
        for (int b = 0; b < DataAreaMap::kSize; ++b)
            bytes += map.writers(b).size() > 1;
        QCOMPARE(map.overlapBytes(), bytes);
        QCOMPARE(map.summary().overlap, bytes);
    }

    // The gateway writes its diagnostic block itself: an uplink writing there
    // is an overlap, a downlink reading it is what the block is for. Rules as
    // "device:pos:num[:down|:off]"; two devices on, so the block is 100..101.
    void diagnosticBlockOverlaps_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("bytes");
        // 101..104 reaches only byte 101 of the block 100..101; 99..102 covers both of its bytes.
        QTest::newRow("into the block") << QStringList{"0:101:4"} << QStringLiteral("101..101:0+diag") << 1;
        QTest::newRow("over the whole block") << QStringList{"0:99:4"} << QStringLiteral("100..101:0+diag") << 2;
        QTest::newRow("just after it") << QStringList{"0:102:2"} << QString() << 0;
        QTest::newRow("just before it") << QStringList{"0:98:2"} << QString() << 0;
        QTest::newRow("disabled rule") << QStringList{"0:100:2:off"} << QString() << 0;
        QTest::newRow("downlink reading it") << QStringList{"1:100:2:down"} << QString() << 0;
        QTest::newRow("two rules and the block")
            << QStringList{"0:100:2", "1:100:1"} << QStringLiteral("100..100:0,1+diag;101..101:0+diag") << 2;
    }
    void diagnosticBlockOverlaps()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, expected);
        QFETCH(int, bytes);
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("A"));
        device(devices, 1, QStringLiteral("B"));
        for (const QString& u : rules) {
            const QStringList f = u.split(QLatin1Char(':'));
            TDeviceLoRa& d = devices[f[0].toInt()];
            // A missing fourth field gives an empty kind, which makes an enabled uplink.
            const QString kind = f.value(3);
            (kind == QLatin1String("down") ? d.DownLinkRules : d.UpLinkRules)
                << rule(f[1], f[2], kind != QLatin1String("off"));
        }
        const DataAreaMap map = DataAreaMap::build(devices, true, 100);
        QCOMPARE(overlapsText(map), expected);
        QCOMPARE(map.overlapBytes(), bytes);
        QCOMPARE(map.summary().overlap, bytes);
        // The per-byte overlap test must agree with overlapBytes.
        int counted = 0;
        for (int b = 0; b < DataAreaMap::kSize; ++b)
            counted += map.overlap(b);
        QCOMPARE(counted, bytes);
    }

    void diagnosticOverlapReported()
    {
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("Boiler")).UpLinkRules << rule(QStringLiteral("10"), QStringLiteral("2"));
        // With one enabled device the block is the single byte 11, and the rule on 10..11 reaches
        // it there; the report says "byte" for a one-byte range.
        const DataAreaMap map = DataAreaMap::build(devices, true, 11);
        QCOMPARE(overlapLines(map),
                 QStringList{QStringLiteral("byte 11: device 1 \"Boiler\" uplink rule 1, diagnostic block")});
        const QJsonObject json = QJsonDocument::fromJson(mapToJson(map)).object();
        const QJsonArray overlaps = json[QStringLiteral("overlaps")].toArray();
        QCOMPARE(overlaps.size(), 1);
        QCOMPARE(overlaps[0][QStringLiteral("first")].toInt(), 11);
        QCOMPARE(overlaps[0][QStringLiteral("diagnostic")].toBool(), true);
        QCOMPARE(json[QStringLiteral("summary")][QStringLiteral("overlap")].toInt(), 1);
    }

    // Where a rule lands, from the texts as typed.
    void placement_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("num");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        // "0x10" is read as 16, a run past the end is clipped to 6 bytes, and every unusable
        // position or length gives first 0 and count 0.
        QTest::newRow("plain") << "12"
                               << "3" << 12 << 3;
        QTest::newRow("hexadecimal spelling") << "0x10"
                                              << "2" << 16 << 2;
        QTest::newRow("runs past the end") << "1530"
                                           << "10" << 1530 << 6;
        QTest::newRow("last byte") << "1535"
                                   << "1" << 1535 << 1;
        QTest::newRow("position past the end") << "1536"
                                               << "1" << 0 << 0;
        QTest::newRow("negative position") << "-1"
                                           << "4" << 0 << 0;
        QTest::newRow("no bytes") << "5"
                                  << "0" << 0 << 0;
        QTest::newRow("position not a number") << "abc"
                                               << "2" << 0 << 0;
        QTest::newRow("empty length") << "5"
                                      << "" << 0 << 0;
    }
    void placement()
    {
        QFETCH(QString, pos);
        QFETCH(QString, num);
        QFETCH(int, first);
        QFETCH(int, count);
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("A")).UpLinkRules << rule(pos, num);
        const DataAreaMap map = DataAreaMap::build(devices, true, -1);
        // The rule is still listed even when it lands on no byte.
        QCOMPARE(map.rules().size(), 1);
        QCOMPARE(map.rules()[0].first, first);
        QCOMPARE(map.rules()[0].count, count);
        // The bytes written must equal the placed count, so a zero count marks no byte.
        int written = 0;
        for (int b = 0; b < DataAreaMap::kSize; ++b)
            written += !map.writers(b).empty();
        QCOMPARE(written, count);
    }

    void disabledRulesAreApart()
    {
        LoRaDeviceList devices;
        TDeviceLoRa& on = device(devices, 0, QStringLiteral("On"));
        on.UpLinkRules << rule(QStringLiteral("0"), QStringLiteral("4"))
                       << rule(QStringLiteral("0"), QStringLiteral("4"), false);
        TDeviceLoRa& off = device(devices, 1, QStringLiteral("Off"), false);
        off.UpLinkRules << rule(QStringLiteral("2"), QStringLiteral("4"));
        off.DownLinkRules << rule(QStringLiteral("2"), QStringLiteral("1"));

        const DataAreaMap map = DataAreaMap::build(devices, true, -1);
        QVERIFY(map.overlaps().isEmpty());
        QCOMPARE(list(map.writers(2)), QList<int>{0});
        // Byte 2 is held inactive by the disabled rule, the enabled uplink of the disabled device
        // and that device's downlink.
        QCOMPARE(list(map.inactive(2)), (QList<int>{1, 2, 3}));
        QVERIFY(map.readers(2).empty());
        QVERIFY(!map.rules()[1].active);
        QVERIFY(!map.rules()[2].active); // enabled rule of a disabled device
        // Only the active rule's bytes 0..3 count as written.
        QCOMPARE(map.summary().written, 4);
    }

    void endNodeModeTakesDeviceOneWhateverItsFlag()
    {
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("Self"), false).UpLinkRules << rule(QStringLiteral("0"), QStringLiteral("2"));
        device(devices, 1, QStringLiteral("Other")).UpLinkRules << rule(QStringLiteral("0"), QStringLiteral("2"));

        // With the flag false only slot 0 is mapped, and it counts as active though disabled; the
        // block is one byte.
        const DataAreaMap map = DataAreaMap::build(devices, false, 10);
        QCOMPARE(map.rules().size(), 1);
        QVERIFY(map.rules()[0].active);
        QVERIFY(map.overlaps().isEmpty());
        QCOMPARE(map.diagnosticCount(), 1);
    }

    void downlinksRead()
    {
        LoRaDeviceList devices;
        TDeviceLoRa& d = device(devices, 0, QStringLiteral("Pump"));
        d.UpLinkRules << rule(QStringLiteral("20"), QStringLiteral("2"));
        d.DownLinkRules << rule(QStringLiteral("21"), QStringLiteral("2"), true, QStringLiteral("set point"));
        device(devices, 1, QStringLiteral("Valve")).DownLinkRules << rule(QStringLiteral("21"), QStringLiteral("1"));

        // Rule 0 is Pump's uplink on 20..21, rule 1 its downlink on 21..22 and rule 2 Valve's
        // downlink on 21.
        const DataAreaMap map = DataAreaMap::build(devices, true, -1);
        // Several readers of one byte, or a reader of a written byte, are no fault.
        QVERIFY(map.overlaps().isEmpty());
        QCOMPARE(list(map.readers(21)), (QList<int>{1, 2}));
        QCOMPARE(list(map.writers(21)), QList<int>{0});
        QCOMPARE(list(map.readers(22)), QList<int>{1});
        QVERIFY(!map.rules()[1].uplink);
        QCOMPARE(map.rules()[1].mnemonic, QStringLiteral("set point"));
        const DataAreaMap::Summary s = map.summary();
        QCOMPARE(s.written, 2);
        QCOMPARE(s.read, 2);
        QCOMPARE(s.both, 1);
        // Written covers 20..21 and read covers 21..22, so byte 21 is both and 20..22 make 3 used.
        QCOMPARE(s.used, 3);
    }

    // One status byte per device of the image: enabled devices in use.
    void diagnosticBlock_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        // Slots 0 and 2 are enabled and slot 1 is not, so the block is two bytes; at 1535 it is
        // clipped to one, and at 1536 nothing is left.
        QTest::newRow("inside") << 100 << 100 << 2;
        QTest::newRow("clipped at the end") << 1535 << 1535 << 1;
        QTest::newRow("at the very end") << 1536 << 0 << 0;
        QTest::newRow("none") << -1 << 0 << 0;
    }
    void diagnosticBlock()
    {
        QFETCH(int, position);
        QFETCH(int, first);
        QFETCH(int, count);
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("A"));
        device(devices, 1, QStringLiteral("B"), false);
        device(devices, 2, QStringLiteral("C"));
        const DataAreaMap map = DataAreaMap::build(devices, true, position);
        QCOMPARE(map.diagnosticCount(), count);
        // diagnosticFirst is compared only when the block exists.
        if (count)
            QCOMPARE(map.diagnosticFirst(), first);
        QCOMPARE(map.summary().diagnostic, count);
        // The byte after the block is never diagnostic; with no block this checks byte 0.
        QCOMPARE(map.diagnostic(first + count), false);
    }

    void reportNamesTheRules()
    {
        LoRaDeviceList devices;
        device(devices, 0, QStringLiteral("Boiler")).UpLinkRules
            << rule(QStringLiteral("4"), QStringLiteral("4"))
            << rule(QStringLiteral("6"), QStringLiteral("4"), true, QStringLiteral("alarm"));
        // A device with an empty name is described without quotes, as the describeRule check below
        // shows.
        device(devices, 2, QString()).DownLinkRules << rule(QStringLiteral("0"), QStringLiteral("1"));
        // Boiler's rules cover 4..7 and 6..9, sharing 6..7; the downlink reads byte 0 and the
        // block sits at 200..201.
        const DataAreaMap map = DataAreaMap::build(devices, true, 200);

        QCOMPARE(overlapLines(map),
                 QStringList{QStringLiteral(
                     "bytes 6..7: device 1 \"Boiler\" uplink rule 1, device 1 \"Boiler\" uplink rule 2 \"alarm\"")});
        QCOMPARE(describeRule(map.rules()[2]), QStringLiteral("device 3 downlink rule 1"));
        QCOMPARE(summaryLine(map),
                 QStringLiteral("9 of 1536 bytes used: 6 written, 1 read, 0 both, 2 overlap, 2 diagnostic"));

        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(mapToJson(map), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json[QStringLiteral("size")].toInt(), 1536);
        QCOMPARE(json[QStringLiteral("summary")][QStringLiteral("overlap")].toInt(), 2);
        QCOMPARE(json[QStringLiteral("rules")][1][QStringLiteral("mnemonic")].toString(), QStringLiteral("alarm"));
        QCOMPARE(json[QStringLiteral("rules")].toArray().size(), 3);
        const QJsonArray overlaps = json[QStringLiteral("overlaps")].toArray();
        QCOMPARE(overlaps.size(), 1);
        QCOMPARE(overlaps[0][QStringLiteral("first")].toInt(), 6);
        QCOMPARE(overlaps[0][QStringLiteral("last")].toInt(), 7);
        // Bytes 0, 4..9 and the diagnostic bytes 200..201 are listed; the free ones are not.
        const QJsonArray bytes = json[QStringLiteral("bytes")].toArray();
        QCOMPARE(bytes.size(), 9);
        // The third entry is byte 5, after bytes 0 and 4, and only Boiler's first rule writes it.
        QCOMPARE(bytes[2][QStringLiteral("writers")].toArray(), (QJsonArray{0}));
        // The last listed byte is 201, the end of the diagnostic block.
        QCOMPARE(bytes.last()[QStringLiteral("diagnostic")].toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestDataAreaMap)
#include "tst_data_area_map.moc"
