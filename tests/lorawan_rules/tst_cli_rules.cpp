/*
 * Runs the command-line rules subcommands (apply, export and import) as a separate process against
 * a temporary project, then checks the exit code, the standard output, the error text and the
 * gateway file left on disk. Each test starts from init, which rebuilds the project with default
 * general parameters and four OTAA devices, the first of which holds two uplink rules. The helpers
 * build devices and rules, and reduce a rule list to its positions so that expected layouts
 * compare as plain integer lists. Tests that must leave the project alone compare the file's raw
 * bytes from before and after the run.
 */
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/map/DataAreaMap.h"

#include "CliRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns an empty array when the file cannot be opened, so two reads of a missing file still
// compare equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TDeviceLoRa device(int n, const QString& name)
{
    TDeviceLoRa d;
    // Appends the device number as two zero-padded decimal digits; device 2 gets 70B3D57ED0000002,
    // the EUI the tests pass to --from and --to.
    d.FDeviceEUI = QStringLiteral("70B3D57ED00000%1").arg(n, 2, 10, QLatin1Char('0'));
    d.FJoinEUI = QStringLiteral("0000000000000000");
    d.FDeviceName = name;
    d.FActMethod = QString::fromLatin1(kActMethodOTAA);
    d.FAppKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    d.FDevAdd = QStringLiteral("260100%1").arg(n, 2, 10, QLatin1Char('0'));
    d.FClassLoRa = QStringLiteral("A");
    d.FDiagTimeOut = QStringLiteral("0");
    return d;
}

// The byte count goes into FNumBits. Device 1's rules at 10 (2 bytes) and 13 (1 byte) cover bytes
// 10..13, a span of 4.
TRuleLoRa uplink(int position, int bytes)
{
    TRuleLoRa r;
    r.FPort = QStringLiteral("1");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QString::number(bytes);
    r.FPosBit = QString::number(position);
    return r;
}

QList<int> positions(const QList<TRuleLoRa>& rules)
{
    QList<int> p;
    for (const TRuleLoRa& r : rules)
        p << r.FPosBit.toInt();
    return p;
}
} // namespace

// kx48r21-cli rules on a project of four devices; device 1 carries two
// uplinks at 10..13 and the diagnostic block lies at 0..3.
class TestCliRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The project lives inside the temporary directory, which lasts as long as the test object, so
    // every test function shares it and init has to reset it.
    QString project() const { return m_dir.filePath(QStringLiteral("P")); }
    QString gatewayFile() const { return ProjectLayout::loRaWANGatewayFile(project()); }

    LoRaDeviceList load() const
    {
        LoRaDeviceList list;
        // A failed load only prints a warning and returns the list as it stands, so the test's
        // later comparisons report the fault.
        const Status st = Load_Configuration(gatewayFile(), list, true);
        if (!st)
            qWarning("%s", qPrintable(st.error));
        return list;
    }

private slots:
    void init()
    {
        // Clearing the project first gives each test the same starting file, because earlier tests
        // write to it.
        QDir(project()).removeRecursively();
        QVERIFY(QDir().mkpath(project()));
        ParGenForm form;
        ParGenFile::applyDefaults(form);
        QVERIFY(ParGenFile::write(ProjectLayout::parGenFile(project()), form).ok);
        LoRaDeviceList list;
        list[0] = device(1, QStringLiteral("boiler"));
        list[0].UpLinkRules = {uplink(10, 2), uplink(13, 1)};
        list[1] = device(2, QStringLiteral("pump north"));
        list[2] = device(3, QStringLiteral("pump south"));
        list[3] = device(4, QStringLiteral("valve"));
        QVERIFY(Save_Configuration(gatewayFile(), list).ok);
    }

    void applyToSelected_data()
    {
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QList<int>>("targets"); // 0-based slots that get the rules
        // The EUIs are given in lower case and out of order, yet they select slots 1 and 3 in
        // table order.
        QTest::newRow("--to") << QStringList{"--to", "70b3d57ed0000004,70B3D57ED0000002"} << QList<int>{1, 3};
        QTest::newRow("--to-all") << QStringList{"--to-all"} << QList<int>{1, 2, 3};
        // The upper-case pattern still picks "pump north" and "pump south", and not "boiler" or
        // "valve".
        QTest::newRow("--match") << QStringList{"--match", "PUMP"} << QList<int>{1, 2};
    }
    // The targets get the rules one span after the other, in table order, and
    // the map of the written file has no overlap.
    void applyToSelected()
    {
        QFETCH(QStringList, choice);
        QFETCH(QList<int>, targets);
        const ProcessRun r = runCli(QStringList{"rules", "apply", project(), "--from", "70B3D57ED0000001"} + choice);
        QCOMPARE(r.exitCode, 0);
        QByteArray expected;
        // The k-th target in table order gets bytes 14+4k to 17+4k. The template's rules end at 13
        // and span 4, so the first copy starts at 14; for k = 1 that gives 18-21. Device numbers
        // are the slot plus one.
        for (int k = 0; k < targets.size(); ++k)
            expected += QStringLiteral("device %1 (70B3D57ED00000%2): uplink bytes %3-%4\n")
                            .arg(targets[k] + 1)
                            .arg(targets[k] + 1, 2, 10, QLatin1Char('0'))
                            .arg(14 + 4 * k)
                            .arg(17 + 4 * k)
                            .toUtf8();
        expected += "applied to " + QByteArray::number(targets.size()) + " devices\n";
        QCOMPARE(r.out, expected);
        const LoRaDeviceList list = load();
        for (int k = 0; k < targets.size(); ++k)
            QCOMPARE(positions(list[targets[k]].UpLinkRules), (QList<int>{14 + 4 * k, 17 + 4 * k}));
        QVERIFY(DataAreaMap::build(list, true, 0).overlaps().isEmpty());
    }

    // Rules that would write into the diagnostic block are listed, and nothing is written.
    void overlapRefused()
    {
        // With first position 2, the copy's first 2-byte rule lands on bytes 2-3, inside the
        // diagnostic block at 0..3. The run must exit with 1 and leave the file byte for byte as
        // it was.
        const QByteArray before = readAll(gatewayFile());
        const ProcessRun r = runCli({"rules", "apply", project(), "--from", "70B3D57ED0000001", "--to",
                                     "70B3D57ED0000002", "--first-position", "2"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray("device 2 (70B3D57ED0000002): uplink bytes 2-5\n"
                                   "overlap: device 2 (70B3D57ED0000002) uplink rule 1, bytes 2-3: the diagnostic "
                                   "block\n"));
        QVERIFY2(r.err.contains("1 overlaps: nothing written"), r.err.constData());
        QCOMPARE(readAll(gatewayFile()), before);
    }

    void dryRunWritesNothing()
    {
        const QByteArray before = readAll(gatewayFile());
        const ProcessRun r = runCli(
            {"rules", "apply", project(), "--from", "70B3D57ED0000001", "--to-all", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        // A dry run still exits with 0 and prints its summary as "would apply", but the file stays
        // unchanged.
        QVERIFY(r.out.endsWith("would apply to 3 devices\n"));
        QCOMPARE(readAll(gatewayFile()), before);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Exit code 2 marks errors found in the arguments alone. Exit code 1 marks errors found
        // only after reading the project, such as an unknown template EUI or an area too small.
        QTest::newRow("no --from") << QStringList{"apply", "P", "--to-all"} << 2;
        QTest::newRow("two ways to choose")
            << QStringList{"apply", "P", "--from", "70B3D57ED0000001", "--to-all", "--match", "pump"} << 2;
        QTest::newRow("stride not a number")
            << QStringList{"apply", "P", "--from", "70B3D57ED0000001", "--to-all", "--stride", "x"} << 2;
        QTest::newRow("unknown template") << QStringList{"apply", "P", "--from", "70B3D57ED0000009", "--to-all"} << 1;
        QTest::newRow("area too small")
            << QStringList{"apply", "P", "--from", "70B3D57ED0000001", "--to-all", "--first-position", "1530"} << 1;
        QTest::newRow("unknown mode") << QStringList{"import", "P", "f.csv", "--mode", "merge"} << 2;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // The anchored pattern replaces only an argument that is exactly "P", so arguments such as
        // "pump" or "f.csv" keep their text.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^P$")), project());
        const QByteArray before = readAll(gatewayFile());
        const ProcessRun r = runCli(QStringList{"rules"} + args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(readAll(gatewayFile()), before);
    }

    // Exported rules imported into devices without rules give the same rules back.
    void exportThenImport()
    {
        // Applying to all targets leaves 2 rules on each of the 4 devices, which is why the import
        // below reports 8.
        QVERIFY(runCli({"rules", "apply", project(), "--from", "70B3D57ED0000001", "--to-all"}).exitCode == 0);
        const LoRaDeviceList withRules = load();
        const QString file = m_dir.filePath(QStringLiteral("rules.csv"));
        QCOMPARE(runCli({"rules", "export", project(), "--output", file}).exitCode, 0);

        LoRaDeviceList bare = withRules;
        for (TDeviceLoRa& d : bare)
            d.UpLinkRules.clear();
        QVERIFY(Save_Configuration(gatewayFile(), bare).ok);
        const ProcessRun r = runCli({"rules", "import", project(), file, "--mode", "replace"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("imported 8, skipped 0\n"));
        // Comparing the whole device list shows that the round trip restores every rule field as
        // well as the positions.
        QVERIFY(load() == withRules);
    }

    void importProblemsNamed()
    {
        const QString file = m_dir.filePath(QStringLiteral("bad.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("DeviceEUI,Direction,Port,StartByte,NumberBytes,PositionByte\n"
                "70B3D57ED0000002,up,1,0,2,40\n"
                "70B3D57ED0000002,up,70000,0,2,42\n");
        f.close();
        const QByteArray before = readAll(gatewayFile());
        const ProcessRun r = runCli({"rules", "import", project(), file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith((file
                                   + ":3: Port: Error Device 2, UpLink Rule 2!! Port must be between 0 and "
                                     "65535\n")
                                      .toUtf8()),
                 r.err.constData());
        QCOMPARE(readAll(gatewayFile()), before);
        // With --skip-bad the valid row is imported and the bad one dropped, so device 2 ends up
        // with a single rule at 40.
        const ProcessRun skipping = runCli({"rules", "import", project(), file, "--skip-bad"});
        QCOMPARE(skipping.exitCode, 0);
        QCOMPARE(positions(load()[1].UpLinkRules), QList<int>{40});
    }
};

QTEST_GUILESS_MAIN(TestCliRules)
#include "tst_cli_rules.moc"
