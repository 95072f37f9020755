/*
 * Runs the tool's map subcommand as a separate process against temporary project folders.
 * writeProject puts a gateway file and a general parameters file at the ProjectLayout paths, and
 * cli prefixes "map" to the arguments. The tests check the text report and the JSON form for the
 * same project, the result for an empty folder, and that failures write nothing to standard
 * output, one line to standard error, and exit with 1 or 2.
 */
#include "core/common/ProjectLayout.h"

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// kx48r21-cli map on project folders.
class TestCliMap : public QObject {
    Q_OBJECT

    static ProcessRun cli(const QStringList& args) { return runCli(QStringList{QStringLiteral("map")} + args); }

    // A failed QVERIFY here returns only from this helper, but the test is still marked failed.
    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // %1 is the enable flag, %2 the number of bits and %3 the position, matching the order of the
    // arg calls.
    static QString uplink(int pos, int num, const char* enable = "Y")
    {
        return QStringLiteral("<Rule Enable=\"%1\" Port=\"1\" StartBit=\"0\" NumberBits=\"%2\" PositionBit=\"%3\" "
                              "Mnemonic=\"\"/>")
            .arg(QLatin1String(enable))
            .arg(num)
            .arg(pos);
    }

    // Two devices whose uplinks overlap on bytes 4..5, and a diagnostic position of 100.
    static void writeProject(const QString& dir)
    {
        // %1 is the EUI, %2 the name and %3 the uplink rules; the downlink list is always empty.
        const QString device = QStringLiteral(
            "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"%1\" JoinEUI=\"\" DeviceName=\"%2\" ActivationMethod=\"\" "
            "NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" DeviceAddress=\"\" Mnemonic=\"\">"
            "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>%3</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules>"
            "</LoRaWAN_Device>");
        // Device 1 writes bytes 0..5 and device 2 writes 4..5, plus a disabled rule on byte 5 that
        // must not count as an overlap.
        write(ProjectLayout::loRaWANGatewayFile(dir),
              QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List>%1%2</LoRaWAN_Devices_List></LoRaWAN_Gateway>")
                  .arg(device.arg(QStringLiteral("01"), QStringLiteral("Boiler \u00FC"), uplink(0, 6)),
                       device.arg(QStringLiteral("02"), QStringLiteral("Pump"), uplink(4, 2) + uplink(5, 1, "N"))));
        write(ProjectLayout::parGenFile(dir),
              QStringLiteral("<Par_Gen><LoRaWAN_Diagostic_Position>100</LoRaWAN_Diagostic_Position></Par_Gen>"));
    }

private slots:
    void overlapsAndSummary()
    {
        QTemporaryDir dir;
        writeProject(dir.path());
        const ProcessRun run = cli({dir.path()});
        QCOMPARE(run.exitCode, 0);
        // 8 bytes used are the 6 written bytes 0..5 plus diagnostic bytes 100..101; byte 5 counts
        // once despite the disabled rule, and the non-ASCII name survives the process output.
        QCOMPARE(
            run.outText(),
            QStringLiteral("bytes 4..5: device 1 \"Boiler \u00FC\" uplink rule 1, device 2 \"Pump\" uplink rule 1\n"
                           "8 of 1536 bytes used: 6 written, 0 read, 0 both, 2 overlap, 2 diagnostic\n"));
    }

    void jsonIsTheWholeMap()
    {
        QTemporaryDir dir;
        writeProject(dir.path());
        const ProcessRun run = cli({QStringLiteral("--json"), dir.path()});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonObject map = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray rules = map[QStringLiteral("rules")].toArray();
        // All three rules are listed, including the disabled one, which is device 2's second rule.
        QCOMPARE(rules.size(), 3);
        QCOMPARE(rules[2][QStringLiteral("enabled")].toBool(), false);
        QCOMPARE(rules[0][QStringLiteral("deviceName")].toString(), QStringLiteral("Boiler \u00FC"));
        QCOMPARE(map[QStringLiteral("overlaps")].toArray().size(), 1);
        QCOMPARE(map[QStringLiteral("diagnostic")][QStringLiteral("first")].toInt(), 100);
    }

    // A folder with no gateway file is not an error; it maps as empty.
    void projectWithoutRulesFile()
    {
        QTemporaryDir dir;
        const ProcessRun run = cli({dir.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.outText().startsWith(QStringLiteral("0 of 1536 bytes used")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("gatewayFile"); // empty: no project folder at all
        QTest::addColumn<bool>("extraArgument");
        QTest::addColumn<int>("exitCode");
        // Unreadable XML and a device missing its attributes exit with 1; a folder that does not
        // exist, or two folders, exit with 2.
        QTest::newRow("unreadable file") << QStringLiteral("<LoRaWAN_Gateway><oops") << false << 1;
        QTest::newRow("missing attribute")
            << QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable=\"Y\"/>"
                              "</LoRaWAN_Devices_List></LoRaWAN_Gateway>")
            << false << 1;
        QTest::newRow("no folder") << QString() << false << 2;
        QTest::newRow("two folders") << QStringLiteral("<LoRaWAN_Gateway/>") << true << 2;
    }
    void failures()
    {
        QFETCH(QString, gatewayFile);
        QFETCH(bool, extraArgument);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        // This subfolder is never created and stays the project only in the "no folder" case.
        QString project = dir.filePath(QStringLiteral("missing"));
        if (!gatewayFile.isEmpty()) {
            project = dir.path();
            // Writes the gateway file by its bare name straight into the temporary folder.
            write(dir.filePath(ProjectLayout::loRaWANGatewayFileName()), gatewayFile);
        }
        QStringList args{project};
        if (extraArgument)
            args << project;
        const ProcessRun run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        // Every failure writes nothing to standard output and exactly one line to standard error.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliMap)
#include "tst_cli_map.moc"
