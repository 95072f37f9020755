/*
 * Runs the command-line tool's "devices" command through runCli and checks its exit code, standard
 * output, standard error and the gateway file it leaves in a project folder "P" under a temporary
 * directory. init() empties that folder and rewrites in.csv with the two-row server CSV before
 * every test, so each test starts with no gateway file. Expected files are made through the same
 * library calls the tool uses (Save_Configuration, exportDeviceList) and compared byte for byte.
 * Exit code 0 means success, 1 a refused import or export, and 2 a usage error.
 */
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include "CliRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns an empty array when the file can't be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates or creates the file. QVERIFY records a test failure when it can't be opened.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The name "n " plus the EUI's last two characters gives "n 01" for "70B3D57ED0000001", as in
// kServerCsv. Class "A" and Diag. TimeOut "1000" are the values the tests pass as defaults, so a
// device built here equals an imported one.
TDeviceLoRa device(const QString& eui, const QString& address)
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = "0000000000000000";
    d.FDeviceName = "n " + eui.right(2);
    d.FActMethod = QString::fromLatin1(kActMethodOTAA);
    d.FAppKey = "00112233445566778899AABBCCDDEEFF";
    d.FDevAdd = address;
    d.FClassLoRa = "A";
    d.FDiagTimeOut = "1000";
    return d;
}

// A server CSV of two devices, the second one's address too short.
const QByteArray kServerCsv = "dev_eui,join_eui,name,app_key,dev_addr\n"
                              "70b3d57ed0000001,0000000000000000,n 01,00112233445566778899aabbccddeeff,26011BDA\n"
                              "70B3D57ED0000002,0000000000000000,n 02,00112233445566778899AABBCCDDEEFF,26011BDA01\n";
} // namespace

class TestCliDevices : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The project folder; init() recreates it before every test.
    QString project() const { return m_dir.filePath("P"); }
    QString gatewayFile() const { return ProjectLayout::loRaWANGatewayFile(project()); }
    QString input() const { return m_dir.filePath("in.csv"); }

private slots:
    void init()
    {
        // Clears anything an earlier test left in the project, including the gateway file.
        QDir(project()).removeRecursively();
        QVERIFY(QDir().mkpath(project()));
        writeAll(input(), kServerCsv);
    }

    // The good row goes in, written exactly as the editor's OK writes the list.
    void importLeavingOutBadRows()
    {
        // The two defaults use the two option forms, "--default VALUE" and "--default=VALUE"; both
        // must be accepted.
        const ProcessRun r = runCli({"devices", "import", project(), input(), "--skip-bad", "--default",
                                     "DiagTimeOut=1000", "--default=Class=A"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("imported 1, updated 0, skipped 1\n"));
        QCOMPARE(
            r.err,
            (input() + ":3: dev_addr: Error Device 2!! Device Address must have 4 bytes (8 characters)\n").toUtf8());
        // The first CSV row holds lower-case hex. The expected device has it upper-cased and sits
        // in slot 0, the first free slot.
        LoRaDeviceList expected;
        expected[0] = device("70B3D57ED0000001", "26011BDA");
        const QString reference = m_dir.filePath("reference.xml");
        // Save_Configuration writes the reference, so the import must produce exactly the bytes
        // the editor would save.
        QVERIFY(Save_Configuration(reference, expected).ok);
        QCOMPARE(readAll(gatewayFile()), readAll(reference));
    }

    // A spreadsheet's Windows-1250 CSV with Czech names: read in its character
    // set (detected, or given), unused columns named on one line, OTAA devices
    // given addresses from the one asked for, each shown as a note.
    void czechSpreadsheetCsv_data()
    {
        QTest::addColumn<QStringList>("options");
        // Without --encoding the character set must be detected from the bytes; the second row
        // names it explicitly. Both must give the same result.
        QTest::newRow("detected") << QStringList{"--address-from", "26000010"};
        QTest::newRow("given") << QStringList{"--address-from", "26000010", "--encoding", "windows-1250"};
    }
    void czechSpreadsheetCsv()
    {
        QFETCH(QStringList, options);
        // "Šárka Černá" and "Žluťoučký kůň" in Windows-1250.
        writeAll(input(), "dev_eui;app_eui;app_key;name;room\n"
                          "70B3D57ED0000001;0000000000000000;00112233445566778899AABBCCDDEEFF;\x8A\xE1"
                          "rka \xC8"
                          "ern\xE1;1\n"
                          "70B3D57ED0000002;0000000000000000;00112233445566778899AABBCCDDEEFF;\x8Elu\x9Dou\xE8"
                          "k\xFD k\xF9\xF2;2\n");
        // Options of the row are appended after the positional project and input arguments.
        const ProcessRun r = runCli(QStringList{"devices", "import", project(), input()} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("imported 2, updated 0, skipped 0\n"));
        const QString in = input();
        // '@' stands for the input path and is replaced before comparing. The addresses count up
        // from the one given: 26000010 for row 2, then 26000011 for row 3.
        const QString expected = QString::fromUtf8("@: Unused columns: room\n"
                                                   "@:2: name: Name fitted to what the device holds: Sárka Cerná\n"
                                                   "@:2: DeviceAddress: Device Address assigned: 26000010\n"
                                                   "@:3: name: Name fitted to what the device holds: Zlutoucký kun\n"
                                                   "@:3: DeviceAddress: Device Address assigned: 26000011\n");
        QCOMPARE(QString::fromUtf8(r.err), QString(expected).replace("@", in));
        LoRaDeviceList read;
        QVERIFY(Load_Configuration(gatewayFile(), read, true).ok);
        // The mnemonic keeps the full name as read in its character set, while the device name
        // carries the fitted text shown in the notes.
        QCOMPARE(read[0].FMnemonic, QString::fromUtf8("Šárka Černá"));
        QCOMPARE(read[1].FMnemonic, QString::fromUtf8("Žluťoučký kůň"));
        QCOMPARE(read[1].FDevAdd, QString("26000011"));
    }

    // Every problem of a row, one line each.
    void everyProblemOfARow()
    {
        // The row has a 4-character Device EUI, the Join EUI "1" and the Diag. TimeOut "x"; its
        // address and key are valid.
        writeAll(input(), "DeviceEUI;JoinEUI;ActivationMethod;ApplicationKey;DeviceAddress;DiagTimeOut\n"
                          "70B3;1;OTAA;00112233445566778899AABBCCDDEEFF;26011BDA;x\n");
        const ProcessRun r = runCli({"devices", "import", project(), input()});
        QCOMPARE(r.exitCode, 1);
        // Three problem lines are expected, plus one more line after them. Only the first three
        // are checked here.
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].contains(":2: DeviceEUI: "), lines[0].constData());
        QVERIFY2(lines[1].contains(":2: JoinEUI: "), lines[1].constData());
        QVERIFY2(lines[2].contains(":2: DiagTimeOut: "), lines[2].constData());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("lastError");
        // Without --skip-bad, the bad second row of kServerCsv stops the whole import, and the
        // last line points to the option.
        QTest::newRow("a row with problems")
            << QStringList{"--default", "DiagTimeOut=1000"} << kServerCsv
            << QByteArray("kx48r21-cli devices: 1 rows with problems: nothing imported (--skip-bad leaves them out)\n");
        // 1001 rows with consecutive EUIs written as lower-case hex from 70b3d57ed0000000, all
        // sharing one address, against an empty list of 1000 slots.
        QByteArray many = "DeviceEUI;JoinEUI;ApplicationKey;DeviceAddress;DiagTimeOut\n";
        for (int i = 0; i < 1001; ++i)
            many += QByteArray::number(0x70B3D57ED0000000LL + i, 16)
                    + ";0000000000000000;00112233445566778899AABBCCDDEEFF;26011BDA;0\n";
        // Even with --skip-bad the count check refuses the import; the message starts with the
        // input's file name.
        QTest::newRow("more devices than slots")
            << QStringList{"--skip-bad"} << many
            << QByteArray("in.csv: Import refused!! 1001 devices to add, but only 1000 device slots are free\n");
        QTest::newRow("a file that is not CSV")
            << QStringList() << QByteArray("DeviceEUI\n\"x\n") << QByteArray("in.csv: line 2: not valid CSV");
        // Neither heading is recognised as the Device EUI, so the message suggests a --map option.
        QTest::newRow("no Device EUI column")
            << QStringList() << QByteArray("serial;name\n1;a\n")
            << QByteArray("in.csv: No column holds the Device EUI: choose the column that holds it in the list of "
                          "columns (command line: --map HEADING=DeviceEUI)");
    }
    // Nothing is written and the exit code is 1.
    void refusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, lastError);
        // Replaces the CSV that init() wrote with this row's file.
        writeAll(input(), file);
        const ProcessRun r = runCli(QStringList{"devices", "import", project(), input()} + options);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        // Only the last line of standard error is checked, and only for containing the expected
        // text with its trailing newline trimmed.
        QVERIFY2(lines.last().contains(lastError.trimmed()), r.err.constData());
        // A refused import must not create the gateway file.
        QVERIFY(!QFile::exists(gatewayFile()));
    }

    void dryRunWritesNothing()
    {
        // Same arguments as a real import with --skip-bad, plus --dry-run.
        const ProcessRun r = runCli(
            {"devices", "import", project(), input(), "--skip-bad", "--dry-run", "--default", "DiagTimeOut=1000"});
        QCOMPARE(r.exitCode, 0);
        // The summary line is printed as for a real import, but no file may be written.
        QCOMPARE(r.out, QByteArray("imported 1, updated 0, skipped 1\n"));
        QVERIFY(!QFile::exists(gatewayFile()));
    }

    // A device of the file with broken rules fails the editor's checks: the import is refused.
    void existingFaultRefused()
    {
        LoRaDeviceList list;
        list[0] = device("70B3D57ED00000AA", "11111111");
        // A default rule fails the editor's port check. The whole resulting list is checked, so a
        // fault in a device already in the file refuses the import as well.
        list[0].UpLinkRules = {TRuleLoRa{}};
        QVERIFY(Save_Configuration(gatewayFile(), list).ok);
        const QByteArray before = readAll(gatewayFile());
        const ProcessRun r = runCli(
            {"devices", "import", project(), input(), "--skip-bad", "--default", "DiagTimeOut=1000"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Error Device 1, UpLink Rule 1!! Port must be between 0 and 65535"), r.err.constData());
        // A refused import leaves the existing file byte for byte as it was.
        QCOMPARE(readAll(gatewayFile()), before);
    }

    void updateByMappedColumn()
    {
        LoRaDeviceList list;
        list[0] = device("70B3D57ED0000001", "26011BDA");
        QVERIFY(Save_Configuration(gatewayFile(), list).ok);
        // The EUI is written with dashes and must still match the saved device.
        writeAll(input(), "Serial;Label\n70-B3-D5-7E-D0-00-00-01;renamed\n");
        // The first --map names the heading as written, the second in lower case, so headings are
        // matched without regard to case. In update mode only the mapped name column changes the
        // known device.
        const ProcessRun r = runCli({"devices", "import", project(), input(), "--map", "Serial=DeviceEUI", "--map",
                                     "label=DeviceName", "--mode", "update"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("imported 0, updated 1, skipped 0\n"));
        LoRaDeviceList read;
        QVERIFY(Load_Configuration(gatewayFile(), read, true).ok);
        list[0].FDeviceName = "renamed";
        // Only the name differs from the saved list; the EUI is set again in its normalised form.
        list[0].FDeviceEUI = "70B3D57ED0000001";
        QCOMPARE(read, list);
    }

    void exportFormats_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("keys");
        // With no options, the export writes the tool's own CSV without keys.
        QTest::newRow("default") << QStringList() << int(DeviceListFormat::Csv) << false;
        QTest::newRow("own CSV with keys") << QStringList{"--with-keys"} << int(DeviceListFormat::Csv) << true;
        QTest::newRow("server CSV") << QStringList{"--format", "tts-csv"} << int(DeviceListFormat::TtsCsv) << false;
        // Options may be given as "--format=VALUE" as well as "--format VALUE".
        QTest::newRow("server JSON with keys")
            << QStringList{"--format=tts-json", "--with-keys"} << int(DeviceListFormat::TtsJson) << true;
    }
    void exportFormats()
    {
        QFETCH(QStringList, options);
        QFETCH(int, format);
        QFETCH(bool, keys);
        LoRaDeviceList list;
        // The device sits in slot 2 with empty slots before it, so the export must skip gaps.
        list[2] = device("70B3D57ED0000001", "26011BDA");
        QVERIFY(Save_Configuration(gatewayFile(), list).ok);
        ExportSettings settings;
        settings.withKeys = keys;
        QByteArray expected;
        // The expected bytes come from exportDeviceList with the same format and key setting as
        // the row's options.
        QVERIFY(exportDeviceList(list, DeviceListFormat(format), settings, expected).ok);

        const ProcessRun r = runCli(QStringList{"devices", "export", project()} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, expected);

        const QString output = m_dir.filePath("out.txt");
        // With --output the data goes to the file and nothing goes to standard output.
        const ProcessRun toFile = runCli(QStringList{"devices", "export", project(), "--output", output} + options);
        QCOMPARE(toFile.exitCode, 0);
        QCOMPARE(toFile.out, QByteArray());
        QCOMPARE(readAll(output), expected);
    }

    void endNodeRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        // "@P" and "@in" are replaced by the project and input paths in endNodeRefused.
        QTest::newRow("import") << QStringList{"import", "@P", "@in"};
        QTest::newRow("export") << QStringList{"export", "@P"};
    }
    void endNodeRefused()
    {
        QFETCH(QStringList, args);
        args.replaceInStrings("@P", project()).replaceInStrings("@in", input());
        // The ParGen file puts the project in end node mode, so both import and export are refused
        // before any device work.
        writeAll(ProjectLayout::parGenFile(project()), "<ParGen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></ParGen>");
        const ProcessRun r = runCli(QStringList{"devices"} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, QByteArray("kx48r21-cli devices: the project is in END NODE mode: it has no device list to "
                                   "import or export\n"));
        QVERIFY(!QFile::exists(gatewayFile()));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no action") << QStringList();
        QTest::newRow("unknown action") << QStringList{"merge", "@P"};
        QTest::newRow("import without file") << QStringList{"import", "@P"};
        // The rows that follow cover an unknown option, a missing option value, unknown mode and
        // format values, a field without a default, an unknown column in a map, a missing project
        // folder and an invalid start address.
        QTest::newRow("unknown option") << QStringList{"import", "@P", "@in", "--force"};
        QTest::newRow("option without value") << QStringList{"import", "@P", "@in", "--mode"};
        QTest::newRow("unknown mode") << QStringList{"import", "@P", "@in", "--mode", "merge"};
        QTest::newRow("unknown format") << QStringList{"import", "@P", "@in", "--format", "xls"};
        QTest::newRow("default of a field without one")
            << QStringList{"import", "@P", "@in", "--default", "DeviceEUI=1"};
        QTest::newRow("map of a missing column") << QStringList{"import", "@P", "@in", "--map", "nope=DeviceEUI"};
        QTest::newRow("no project folder") << QStringList{"export", "@P/missing"};
        QTest::newRow("address-from not an address") << QStringList{"import", "@P", "@in", "--address-from", "xyz"};
        // Export accepts no --default for this field, and "auto" is not an export format.
        QTest::newRow("export default of another field")
            << QStringList{"export", "@P", "--default", "frequency_plan_id=X"};
        QTest::newRow("export auto") << QStringList{"export", "@P", "--format", "auto"};
    }
    // Exit code 2 with one line naming the command; nothing written.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        args.replaceInStrings("@P", project()).replaceInStrings("@in", input());
        const ProcessRun r = runCli(QStringList{"devices"} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("kx48r21-cli devices: "), r.err.constData());
        // Exactly one line of standard error, so the usage error stops before any other output.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(gatewayFile()));
    }
};

QTEST_GUILESS_MAIN(TestCliDevices)
#include "tst_cli_devices.moc"
