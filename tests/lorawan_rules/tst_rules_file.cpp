/*
 * Checks the rules CSV round trip: twoDevices and withRules build device lists, sheetOf parses CSV
 * text through readDeviceSheet, and each test passes a sheet made by exportRules or written by
 * hand to planRulesImport, then inspects the plan. The plan is read through result, imported,
 * skipped, rows with their problems, refusal and canApply. The tests cover the exact exported
 * layout, a lossless round trip, the Append and Replace modes, per-row problems that block the
 * import unless skipping is asked for, and file-level refusals.
 */
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/lorawan/rules/RulesFile.h"

#include <QTest>

namespace {
// Slot 0's EUI is in capitals and slot 1's in small letters; the handwritten rows below name each
// device in its own spelling, and one of them adds surrounding spaces.
LoRaDeviceList twoDevices()
{
    LoRaDeviceList list;
    list[0].FDeviceEUI = QStringLiteral("70B3D57ED0000001");
    list[1].FDeviceEUI = QStringLiteral("70b3d57ed0000002");
    return list;
}

// Rules using every field and flag of their direction, tests in hex and in characters.
LoRaDeviceList withRules()
{
    LoRaDeviceList list = twoDevices();
    TRuleLoRa hex;
    hex.FPort = QStringLiteral("2");
    hex.FStartTest = QStringLiteral("0");
    hex.FLenTest = QStringLiteral("2");
    hex.FHexTest = true;
    hex.FValueTest = QStringLiteral("0A1b");
    hex.FStartBit = QStringLiteral("2");
    hex.FNumBits = QStringLiteral("4");
    hex.FPosBit = QStringLiteral("100");
    // The mnemonic holds the field separator, quotes and leading and trailing spaces, so the round
    // trip proves the export quotes it and the import gives it back unchanged.
    hex.FMnemonic = QStringLiteral(" temp; \"outside\" ");
    // Copies every field of the hex rule and then changes only the enable flag, the hex flag, the
    // test value and the mnemonic, which is non-ASCII.
    TRuleLoRa text = hex;
    text.FEnable = false;
    text.FHexTest = false;
    text.FValueTest = QStringLiteral("ab");
    text.FMnemonic = QStringLiteral("Zähler");
    TRuleLoRa down;
    down.FPort = QStringLiteral("10");
    down.FStartBit = QStringLiteral("0");
    down.FNumBits = QStringLiteral("2");
    down.FOnChange = true;
    down.FOnTimer = true;
    down.FTime = QStringLiteral("60000");
    down.FPosBit = QStringLiteral("200");
    // Starts from the downlink rule and swaps the triggers so that OnCMD alone is set, with Time
    // left empty.
    TRuleLoRa command = down;
    command.FOnChange = false;
    command.FOnCMD = true;
    command.FOnTimer = false;
    command.FTime.clear();
    // Four rules in all, two uplinks and one downlink on slot 0 and one downlink on slot 1, which
    // is the count roundTrip expects as imported.
    list[0].UpLinkRules = {hex, text};
    list[0].DownLinkRules = {down};
    list[1].DownLinkRules = {command};
    return list;
}

// A failed read only logs a warning and returns whatever the reader left in the sheet, so the test
// goes on and fails on its own checks.
DeviceSheet sheetOf(const QByteArray& csv)
{
    DeviceSheet sheet;
    const Status read = readDeviceSheet(csv, DeviceListFormat::Csv, sheet);
    if (!read)
        qWarning("%s", qPrintable(read.error));
    return sheet;
}

// The columns in export order, separated by ';' and ended with CRLF; StartBit, NumBits and PosBit
// appear as StartByte, NumberBytes and PositionByte.
const QByteArray kHeading = "DeviceEUI;Direction;Enable;Port;StartTest;LenTest;HexTest;ValueTest;StartByte;"
                            "NumberBytes;OnChange;OnCommand;OnTimer;Time;PositionByte;Mnemonic\r\n";
} // namespace

// Lets RulesMode serve as a QTest data column type.
Q_DECLARE_METATYPE(RulesMode)

class TestRulesFile : public QObject {
    Q_OBJECT

private slots:
    // Only slot 1 has a rule, and slot 0 writes no row; the downlink row leaves the four test
    // columns, Time and the mnemonic empty and writes the flags as Y or N.
    void exportedLayout()
    {
        LoRaDeviceList list = twoDevices();
        list[1].DownLinkRules = withRules()[1].DownLinkRules;
        QCOMPARE(exportRules(list), kHeading + "70b3d57ed0000002;down;Y;10;;;;;0;2;N;Y;N;;200;\r\n");
    }

    // What export writes, import gives back: every field of both directions.
    void roundTrip()
    {
        const LoRaDeviceList original = withRules();
        const DeviceSheet sheet = sheetOf(exportRules(original));
        // Importing into devices that have no rules, in Append mode, leaves exactly the file's
        // rules in the result; the last argument false keeps rows with problems from being
        // skipped.
        const RulesImportPlan plan = planRulesImport(twoDevices(), sheet, RulesMode::Append, false);
        QVERIFY(plan.canApply());
        QCOMPARE(plan.imported, 4);
        for (int slot : {0, 1}) {
            QCOMPARE(plan.result[slot].UpLinkRules, original[slot].UpLinkRules);
            QCOMPARE(plan.result[slot].DownLinkRules, original[slot].DownLinkRules);
        }
    }

    void modes_data()
    {
        QTest::addColumn<RulesMode>("mode");
        QTest::addColumn<int>("uplinksOfFirst");
        QTest::addColumn<int>("downlinksOfSecond");
        // The file names device 1 only: device 2 keeps its rules either way.
        QTest::newRow("append") << RulesMode::Append << 3 << 1;
        QTest::newRow("replace") << RulesMode::Replace << 1 << 1;
    }
    void modes()
    {
        QFETCH(RulesMode, mode);
        QFETCH(int, uplinksOfFirst);
        QFETCH(int, downlinksOfSecond);
        // A single valid uplink row for device 1 at position 5.
        const DeviceSheet sheet = sheetOf(kHeading + "70B3D57ED0000001;up;Y;1;;;;;0;1;;;;;5;\r\n");
        const RulesImportPlan plan = planRulesImport(withRules(), sheet, mode, false);
        QVERIFY(plan.canApply());
        QCOMPARE(plan.result[0].UpLinkRules.size(), uplinksOfFirst);
        // In both modes the imported rule comes last.
        QCOMPARE(plan.result[0].UpLinkRules.last().FPosBit, QStringLiteral("5"));
        // Replace also drops device 1's downlink even though the file holds only an uplink row for
        // it.
        QCOMPARE(plan.result[0].DownLinkRules.isEmpty(), mode == RulesMode::Replace);
        QCOMPARE(plan.result[1].DownLinkRules.size(), downlinksOfSecond);
    }

    void problems_data()
    {
        // entry is the message number and args its values; column is where the problem is
        // reported.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<qint64>>("args");
        QTest::newRow("unknown device") << QByteArray("70B3D57ED00000FF;up;Y;1;;;;;0;1;;;;;5;") << "DeviceEUI"
                                        << RulesText::kUnknownDevice << QList<qint64>{};
        QTest::newRow("direction") << QByteArray("70B3D57ED0000001;sideways;Y;1;;;;;0;1;;;;;5;") << "Direction"
                                   << RulesText::kBadDirection << QList<qint64>{};
        QTest::newRow("flag") << QByteArray("70B3D57ED0000001;down;Y;1;;;;;0;1;maybe;;;;5;") << "OnChange"
                              << RulesText::kBadFlag << QList<qint64>{};
        // Numbered as the rule it would become: device 2 has no uplink yet.
        QTest::newRow("uplink check") << QByteArray(" 70b3d57ed0000002 ;UP;y;1;;;;;0;1;;;;;1536;") << "PositionByte"
                                      << 5506 << QList<qint64>{2, 1, 1535};
        // Device 1 has one downlink: the new one is rule 2.
        QTest::newRow("downlink check") << QByteArray("70B3D57ED0000001;down;Y;1;;;;;0;2;N;N;Y;-1;5;") << "Time" << 5511
                                        << QList<qint64>{1, 2};
    }
    // Each problem names the column and the message; nothing is imported
    // unless rows with problems are left out.
    void problems()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, column);
        QFETCH(int, entry);
        QFETCH(QList<qint64>, args);
        // This row is always valid, so with skipping on it is the one row imported.
        const QByteArray good = "70B3D57ED0000001;up;Y;1;;;;;0;1;;;;;5;\r\n";
        const DeviceSheet sheet = sheetOf(kHeading + good + record + "\r\n");
        const RulesImportPlan plan = planRulesImport(withRules(), sheet, RulesMode::Append, false);
        // Row problems do not refuse the file; they are listed per row.
        QVERIFY(!plan.refusal);
        QCOMPARE(plan.rows.size(), 2);
        QCOMPARE(plan.rows[1].line, 3);
        QCOMPARE(plan.rows[1].problems.size(), 1);
        QCOMPARE(plan.rows[1].problems[0].column, column);
        QCOMPARE(plan.rows[1].problems[0].failure.entry, entry);
        QCOMPARE(plan.rows[1].problems[0].failure.args, args);
        QVERIFY(!plan.canApply());

        // The same sheet with the last argument true: the bad row is left out and the import can
        // go ahead.
        const RulesImportPlan skipping = planRulesImport(withRules(), sheet, RulesMode::Append, true);
        QVERIFY(skipping.canApply());
        QCOMPARE(skipping.imported, 1);
        QCOMPARE(skipping.skipped, 1);
        // Device 1's two uplinks plus the good row.
        QCOMPARE(skipping.result[0].UpLinkRules.size(), 3);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("entry");
        // Missing key columns refuse the whole file; these sheets use LF line ends only.
        QTest::newRow("no EUI column") << QByteArray("Direction;Port\nup;1\n") << RulesText::kNoEuiColumn;
        QTest::newRow("no direction column") << QByteArray("DeviceEUI;Port\n01;1\n") << RulesText::kNoDirectionColumn;
    }
    void refusals()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, entry);
        // Skipping is on, yet a refusal still blocks the import.
        const RulesImportPlan plan = planRulesImport(withRules(), sheetOf(csv), RulesMode::Append, true);
        QVERIFY(plan.refusal);
        QCOMPARE(plan.refusal->entry, entry);
        QVERIFY(!plan.canApply());
    }
};

QTEST_GUILESS_MAIN(TestRulesFile)
#include "tst_rules_file.moc"
