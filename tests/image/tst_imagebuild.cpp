/*
 * Tests the image builder end to end: reading the ParGen and gateway project files, producing the
 * two bank images, writing them under the bin folder, and running the command-line build and
 * check. Each slot builds a fresh ProjectFixture directory, fills it from golden files, editor
 * output or generated XML, and then compares ImageBuilder results, files on disk or CLI exit codes
 * and messages. Most slots confirm a rule from both sides: a refused or failed build must leave
 * earlier images untouched. Several rows run both the build and check commands to hold them to the
 * same limits and messages.
 */
#include "CliRun.h"
#include "ProjectFixture.h"
#include "SmallTmpfs.h"

#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

// The whole build: both files read, both images emitted and written, and the
// command-line build.
class TestImageBuild : public QObject {
    Q_OBJECT

    static QString golden(const QString& name)
    {
        // Resolves a name under the golden folder of the directory named by the KX_TEST_DATA
        // environment variable, where the reference project files and expected bank images live.
        return QDir(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA"))).filePath(QStringLiteral("golden/") + name);
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // Returns an empty array when the file cannot be opened, so a missing file compares equal
        // to empty content instead of aborting the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void copyGoldenProject(const ProjectFixture& p)
    {
        // Both golden project files are copied into the fixture; the golden project builds through
        // ImageBuilder, but the CLI refuses it (see commandLine).
        QFile::copy(golden(ProjectLayout::parGenFileName()), p.parGenFile());
        QFile::copy(golden(ProjectLayout::loRaWANGatewayFileName()), p.gatewayFile());
    }

    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // Truncate matters: when a shorter text replaces a longer file, no stale tail may remain
        // for the parser to read.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // A project whose one uplink test value has `testBytes` characters.
    static void writeProjectWithTest(const ProjectFixture& p, int testBytes)
    {
        // Only the ValueTest attribute grows with testBytes, so bank2's size moves in step with
        // it; capacity relies on this to land exactly on the limit.
        const QString rule = uplinkXml(
            withAttribute(fullUplinkAttributes(), QStringLiteral("ValueTest"), QString(testBytes, QLatin1Char('t'))));
        p.writeGateway(deviceXml(fullDeviceAttributes(), rule));
    }

    // A small project that every check accepts (the golden one holds values
    // its editors refuse, so the command builds nothing from it).
    static void writeCheckedProject(const ProjectFixture& p)
    {
        // A default ParGenForm plus one device with full attributes, one uplink and one downlink
        // rule forms the smallest project the CLI accepts.
        QVERIFY(ParGenFile::write(p.parGenFile(), ParGenForm()));
        p.writeGateway(
            deviceXml(fullDeviceAttributes(), uplinkXml(fullUplinkAttributes()), uplinkXml(fullDownlinkAttributes())));
    }

private slots:
    // The build compiles ParGen.xml as the checks read it, which keeps an
    // element's text of blanks: it must count as empty, as when the builder
    // reads the file itself.
    void parGenTextsOfBlanks_data()
    {
        // Each row also names a LoRaWAN_Mode, because the end node keys are only read in End Node
        // mode, while the other rows need Gateway mode.
        QTest::addColumn<QStringList>("blanked"); // elements whose text becomes blanks
        QTest::addColumn<QString>("mode");
        QTest::newRow("host name") << QStringList{"Eth_Conn_Device_Name"} << "Gateway";
        QTest::newRow("server and port, refused") << QStringList{"LoRaWAN_Server_Address", "LoRaWAN_Server_Port_Up"}
                                         << "Gateway";
        QTest::newRow("numbers and flags")
            << QStringList{"LoRaWAN_Diagostic_Position", "Ethernet_EN_GAT", "SERIAL_BAUDRATE"} << "Gateway";
        QTest::newRow("end node keys") << QStringList{"LoRaWAN_Join_EUI", "LoRaWAN_Application_Key", "LoRaWAN_Class"}
                                       << "End Node";
    }
    void parGenTextsOfBlanks()
    {
        QFETCH(QStringList, blanked);
        QFETCH(QString, mode);
        ProjectFixture p;
        copyGoldenProject(p);
        QString text = QString::fromUtf8(readAll(p.parGenFile()));
        // The golden file is in Gateway mode; this swap rewrites it for the End Node row and
        // leaves it unchanged for the others.
        text.replace(QStringLiteral("<LoRaWAN_Mode>Gateway</LoRaWAN_Mode>"),
                     QStringLiteral("<LoRaWAN_Mode>%1</LoRaWAN_Mode>").arg(mode));
        for (const QString& name : blanked) {
            // Matches an element with any text or a self-closed one; QVERIFY2 first checks that
            // the element exists, so a misspelled name fails the test instead of passing
            // unchanged.
            const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>|<%1/>").arg(name));
            QVERIFY2(text.contains(element), qPrintable(name));
            // Tab and spaces form text that is blank yet not empty, the case the two build paths
            // must treat alike.
            text.replace(element, QStringLiteral("<%1> \t </%1>").arg(name));
        }
        writeBytes(p.parGenFile(), text.toUtf8());

        // Two paths are compared: Build(path) reads the files itself, while Build(doc, list,
        // fileDevices) takes the document as ParGenFile::readDocument parsed it and the device
        // list Load_Configuration produced.
        ImageBuilder fromFile;
        const Status read = fromFile.Build(p.path());
        pugi::xml_document doc;
        bool present = false;
        QVERIFY(ParGenFile::readDocument(p.parGenFile(), doc, present));
        QVERIFY(present);
        LoRaDeviceList list;
        int fileDevices = 0;
        // The gateway flag passed to Load_Configuration follows the mode chosen for this row, as
        // the file-reading build would.
        QVERIFY(Load_Configuration(p.gatewayFile(), list, mode == QLatin1String("Gateway"), &fileDevices));
        ImageBuilder fromDocument;
        const Status compiled = fromDocument.Build(doc, list, fileDevices);
        // The same images, or the same refusal (a port must be a number).
        QCOMPARE(compiled.ok, read.ok);
        QCOMPARE(compiled.error, read.error);
        QCOMPARE(fromDocument.bank1(), fromFile.bank1());
        QCOMPARE(fromDocument.bank2(), fromFile.bank2());
    }

    void goldenImages()
    {
        ProjectFixture p;
        copyGoldenProject(p);
        ImageBuilder b;
        const Status st = b.Build(p.path());
        // Status converts to bool for success; its error text is printed when the build fails.
        QVERIFY2(st, qPrintable(st.error));
        // Comparing hex dumps makes a mismatch report readable instead of showing raw bytes.
        QCOMPARE(b.bank1().toHex(), readAll(golden(ProjectLayout::bank1FileName())).toHex());
        QCOMPARE(b.bank2().toHex(), readAll(golden(ProjectLayout::bank2FileName())).toHex());

        QVERIFY(b.Write_Files(p.path()));
        QCOMPARE(readAll(ProjectLayout::bank1File(p.path())), b.bank1());
        QCOMPARE(readAll(ProjectLayout::bank2File(p.path())), b.bank2());
    }

    void repeatableAndIndependent()
    {
        ProjectFixture p;
        copyGoldenProject(p);
        ProjectFixture empty;

        // A build from an empty project gives the baseline that every later empty build must
        // equal.
        ImageBuilder fresh;
        QVERIFY(fresh.Build(empty.path()));
        ImageBuilder b;
        QVERIFY(b.Build(p.path()));
        const QByteArray bank2 = b.bank2();
        // Rebuilding the same project on the same builder must give the same bank2 byte for byte.
        QVERIFY(b.Build(p.path()));
        QCOMPARE(b.bank2(), bank2);
        // Nothing of the first project (band, server, public network) survives.
        QVERIFY(b.Build(empty.path()));
        QCOMPARE(b.bank1(), fresh.bank1());
        QCOMPARE(b.bank2(), fresh.bank2());
        QVERIFY(b.bank2().contains(QByteArray("\"lorawan_public\": false,")));
        QCOMPARE(b.loRaWANParGen().Server_Add, TLoRaWAN_ParGen::defaults().Server_Add);
    }

    void oneOctetChanged()
    {
        ProjectFixture p;
        copyGoldenProject(p);
        ImageBuilder b;
        QVERIFY(b.Build(p.path()));
        const QByteArray bank1 = b.bank1();
        const QByteArray bank2 = b.bank2();

        QByteArray xml = readAll(p.parGenFile());
        // Changes one octet of the IP address, 77 to 78, and leaves the rest of the file as it
        // was.
        xml.replace("<Ethernet_IP4>77</Ethernet_IP4>", "<Ethernet_IP4>78</Ethernet_IP4>");
        ProjectFixture::write(p.parGenFile(), QString::fromUtf8(xml));
        QVERIFY(b.Build(p.path()));
        QList<int> changed;
        // Walks the whole 2048-byte bank1 and records every differing offset; exactly 43 and 2044
        // may change, and bank2 must not change at all.
        for (int i = 0; i < 2048; ++i)
            if (b.bank1().at(i) != bank1.at(i))
                changed << i;
        QCOMPARE(changed, QList<int>({43, 2044}));
        QCOMPARE(b.bank2(), bank2);
    }

    // The device has 524288 bytes for the tables; one byte more is refused.
    void capacity_data()
    {
        QTest::addColumn<int>("over");
        QTest::newRow("exactly full") << 0;
        QTest::newRow("one byte over") << 1;
    }
    void capacity()
    {
        QFETCH(int, over);
        ProjectFixture p;
        writeProjectWithTest(p, 0);
        ImageBuilder b;
        QVERIFY(b.Build(p.path()));
        // Room left after a build with an empty test value; for example, a baseline bank2 of N
        // bytes leaves 524288 minus N, and a test value that long fills bank2 exactly.
        const int room = static_cast<int>(ImageBuilder::kBank2Capacity - b.bank2().size());
        const QByteArray before = b.bank2();

        writeProjectWithTest(p, room + over);
        // The same builder is reused, so on failure its banks still hold the 'before' images from
        // the first build.
        const Status st = b.Build(p.path());
        if (over == 0) {
            QVERIFY2(st, qPrintable(st.error));
            QCOMPARE(b.bank2().size(), 524288);
            return;
        }
        QVERIFY(!st);
        // The error has to name both the size reached, 524289, and the capacity, 524288.
        QVERIFY2(st.error.contains(QStringLiteral("524289")) && st.error.contains(QStringLiteral("524288")),
                 qPrintable(st.error));
        // A failed build leaves the last good images in place.
        QCOMPARE(b.bank2(), before);
    }

    void writing()
    {
        ProjectFixture p;
        ImageBuilder b;
        // An empty fixture builds and has no bin folder yet.
        QVERIFY(b.Build(p.path()));
        QVERIFY(!QFileInfo::exists(p.file(ProjectLayout::binFolderName())));
        // The bin folder is created when it is missing.
        QVERIFY(b.Write_Files(p.path()));
        QCOMPARE(readAll(ProjectLayout::bank1File(p.path())), b.bank1());

        // Existing files are replaced whole.
        ProjectFixture::write(ProjectLayout::bank2File(p.path()), QString(600000, QLatin1Char('x')));
        QVERIFY(b.Write_Files(p.path()));
        QCOMPARE(readAll(ProjectLayout::bank2File(p.path())), b.bank2());

        // A file that cannot be written is reported, and the other one is left as it was.
        ProjectFixture q;
        // A directory created where the bank2 file should go cannot be opened as a file, so the
        // write must fail and name bank2.
        QDir().mkpath(ProjectLayout::bank2File(q.path()));
        ProjectFixture::write(ProjectLayout::bank1File(q.path()), QStringLiteral("old"));
        const Status st = b.Write_Files(q.path());
        QVERIFY(!st);
        QVERIFY2(st.error.contains(ProjectLayout::bank2FileName()), qPrintable(st.error));
        // bank1 must still hold its previous content, so the failed bank2 write leaves the other
        // file as it was.
        QCOMPARE(readAll(ProjectLayout::bank1File(q.path())), QByteArray("old"));
    }

    // A project saved by the two editors builds as it should.
    void projectFromEditors()
    {
        ProjectFixture p;
        ParGenForm form;
        // The band is set first, then Change_LoRaWAN_DataRate runs, and only then is the RX2 index
        // picked, so the index is applied to the state that call leaves.
        form.field(pg::RF_Band).select(1);
        form.Change_LoRaWAN_DataRate();
        form.field(pg::RX2_Datarate).select(3); // SF9BW500
        form.field(pg::FreqSubBand).select(7);  // "8"
        // 42 in the fourth IP octet is checked below as byte 43 of bank1, 0x2A, the same offset
        // oneOctetChanged sees change.
        form.field(pg::Ethernet_IP[3]).text = QStringLiteral("42");
        form.field(pg::Device_Name).text = QStringLiteral("gw");
        QVERIFY(ParGenFile::write(p.parGenFile(), form));

        LoRaDeviceList list;
        list[0].FDeviceEUI = QStringLiteral("0102030405060708");
        list[0].FDeviceName = QStringLiteral("dev");
        list[0].FActMethod = QString::fromLatin1(kActMethodOTAA);
        list[0].FAppKey = QStringLiteral("00CF3BA3E3CC6CC2887CA4115725F521");
        list[0].FClassLoRa = QStringLiteral("C");
        list[0].FJoinEUI = QStringLiteral("0000000000000000");
        list[0].FDevAdd = QStringLiteral("26011BDA");
        list[0].FDiagTimeOut = QStringLiteral("1000");
        TRuleLoRa up;
        up.FPort = QStringLiteral("7");
        up.FStartBit = QStringLiteral("0");
        up.FNumBits = QStringLiteral("2");
        up.FPosBit = QStringLiteral("30");
        list[0].UpLinkRules << up;
        // Save_Configuration writes the list as the gateway editor would, so the CLI reads
        // editor-made files in both formats.
        QVERIFY(Save_Configuration(p.gatewayFile(), list));

        // The build runs as a separate process through the CLI, which must write both banks into
        // the project's bin folder.
        const ProcessRun r = runCli({QStringLiteral("build"), p.path()});
        QCOMPARE(r.exitCode, 0);
        const QByteArray bank1 = readAll(ProjectLayout::bank1File(p.path()));
        const QByteArray bank2 = readAll(ProjectLayout::bank2File(p.path()));
        QCOMPARE(bank1.at(43), '\x2A');
        // The device name sits at offset 1300, followed by a terminating zero byte.
        QCOMPARE(bank1.mid(1300, 3), QByteArray("gw\0", 3));
        QCOMPARE(bank2.mid(0, 8).toHex(), QByteArray("0100000001000000"));
        QCOMPARE(bank2.mid(24, 2).toHex(), QByteArray("010b"));
        QCOMPARE(bank2.at(32), '\x08');
        // The device EUI 0102030405060708 appears here with its byte order reversed.
        QCOMPARE(bank2.mid(36, 8).toHex(), QByteArray("0807060504030201"));
        QCOMPARE(bank2.mid(36 + 84, 4).toHex(), QByteArray("22010000"));
        QCOMPARE(bank2.mid(36 + 9600, 4).toHex(), QByteArray("00000700"));
        QVERIFY(bank2.contains("\"freq\": 913900000,"));
    }

    void commandLine()
    {
        // The golden project holds values its editors refuse (two stop bits with
        // a parity first): the command builds nothing from it.
        ProjectFixture golden;
        copyGoldenProject(golden);
        // Exit code 1 means the project was read but refused; nothing goes to stdout, the error
        // text goes to stderr, and no bank file is created.
        ProcessRun r = runCli({QStringLiteral("build"), golden.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err, QByteArray("Error Serial!! Two Stop Bits can be selected only with None Parity\n"));
        QVERIFY(!QFileInfo::exists(ProjectLayout::bank1File(golden.path())));
        QVERIFY(!QFileInfo::exists(ProjectLayout::bank2File(golden.path())));

        ProjectFixture p;
        QVERIFY(ParGenFile::write(p.parGenFile(), ParGenForm()));
        ImageBuilder b;
        // An in-process build of the same project gives the sizes and bytes that the CLI output
        // and files must match.
        QVERIFY(b.Build(p.path()));
        r = runCli({QStringLiteral("build"), p.path()});
        QCOMPARE(r.exitCode, 0);
        // The success line gives each bank file name with its size: 2048 for bank1, and for bank2
        // whatever the build produced.
        QCOMPARE(r.out, QStringLiteral("%1 2048 bytes, %2 %3 bytes\n")
                            .arg(ProjectLayout::bank1FileName(), ProjectLayout::bank2FileName())
                            .arg(b.bank2().size())
                            .toUtf8());
        QCOMPARE(readAll(ProjectLayout::bank1File(p.path())), b.bank1());
        QCOMPARE(readAll(ProjectLayout::bank2File(p.path())), b.bank2());

        // A broken project: error on one line, exit 1, the files keep their content.
        ProjectFixture::write(p.gatewayFile(), QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List>\n<oops"));
        r = runCli({QStringLiteral("build"), p.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // The error must be exactly one line, ending in a newline, and name the gateway file.
        QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1
                     && r.err.contains(ProjectLayout::loRaWANGatewayFileName().toUtf8()),
                 r.err.constData());
        QCOMPARE(readAll(ProjectLayout::bank2File(p.path())), b.bank2());

        r = runCli({QStringLiteral("build"), p.file(QStringLiteral("no-such-project"))});
        // Exit code 2 is for a project folder that does not exist or for a missing argument, and
        // the command must not create the folder.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!QFileInfo::exists(p.file(QStringLiteral("no-such-project"))));
        QCOMPARE(runCli({QStringLiteral("build")}).exitCode, 2);
    }

    // A folder, FIFO or device in a project file's place is an error naming
    // it, never taken for a missing file, and no command waits on it.
    void specialFilesRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        // Two commands times two project files times three kinds gives twelve rows.
        for (const char* command : {"build", "check"})
            for (const QString& file : {ProjectLayout::parGenFileName(), ProjectLayout::loRaWANGatewayFileName()})
                for (const char* kind : {"folder", "FIFO", "device"})
                    QTest::addRow("%s, %s, %s", command, qPrintable(file), kind) << command << file << kind;
    }
    void specialFilesRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, kind);
        ProjectFixture p;
        writeCheckedProject(p);
        // A first successful build leaves a bank1 to compare against after the refusal.
        QCOMPARE(runCli({QStringLiteral("build"), p.path()}).exitCode, 0);
        const QByteArray bank1 = readAll(ProjectLayout::bank1File(p.path()));
        const QString path = p.file(file);
        // The regular file is removed first so the folder, FIFO or link can take its exact path.
        QFile::remove(path);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

        QElapsedTimer clock;
        clock.start();
        const ProcessRun r = runCli({command, p.path()});
        // Twenty seconds is the bound for "no command waits on it"; a blocked open or endless read
        // would exceed it.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(r.exitCode, 1);
        // The message names the path and the kind exactly as the row spells it.
        QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("Cannot read %1: it is a %2, not a file\n").arg(path, kind));
        QCOMPARE(readAll(ProjectLayout::bank1File(p.path())), bank1);
    }

    // What the editor has no room for is refused by the build and the check,
    // naming the count and the limit; the limits themselves pass.
    void limits_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("uplinks");
        QTest::addColumn<int>("downlinks");
        // An empty error string marks a row that must pass both commands with exit code 0.
        QTest::addColumn<QString>("error"); // empty: passes
        QTest::addColumn<bool>("endNode");
        QTest::newRow("1000 devices") << 1000 << 0 << 0 << "" << false;
        QTest::newRow("1001 devices") << 1001 << 0 << 0 << "1001 devices, more than the 1000 allowed" << false;
        QTest::newRow("1024 rules each way") << 1 << 1024 << 1024 << "" << false;
        QTest::newRow("1025 uplink rules")
            << 1 << 1025 << 0 << "1025 uplink rules, more than the 1024 allowed" << false;
        QTest::newRow("1025 downlink rules")
            << 2 << 0 << 1025 << "1025 downlink rules, more than the 1024 allowed" << false;
        // An end node uses one device, but the file still has to fit the editor.
        QTest::newRow("1000 devices, end node") << 1000 << 0 << 0 << "" << true;
        QTest::newRow("1001 devices, end node") << 1001 << 0 << 0 << "1001 devices, more than the 1000 allowed" << true;
    }
    void limits()
    {
        QFETCH(int, devices);
        QFETCH(int, uplinks);
        QFETCH(int, downlinks);
        QFETCH(QString, error);
        QFETCH(bool, endNode);
        ProjectFixture p;
        if (endNode)
            p.writeParGen(element("LoRaWAN_Mode", QStringLiteral("END NODE")));
        else
            QVERIFY(ParGenFile::write(p.parGenFile(), ParGenForm()));
        QString list;
        for (int d = 0; d < devices; ++d) {
            // Only the last device carries the rules.
            const bool last = d == devices - 1;
            // Devices get no rules except the last one, so rule-limit errors must name that device
            // by its 1-based number, which equals the device count.
            list += deviceXml(fullDeviceAttributes(),
                              last ? uplinkXml(fullUplinkAttributes()).repeated(uplinks) : QString(),
                              last ? uplinkXml(fullDownlinkAttributes()).repeated(downlinks) : QString());
        }
        p.writeGateway(list);
        // Both commands run against the same files and must agree on the verdict.
        for (const char* command : {"build", "check"}) {
            const ProcessRun r = runCli({QLatin1String(command), p.path()});
            if (error.isEmpty()) {
                QVERIFY2(r.exitCode == 0, r.err.constData());
                continue;
            }
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(error.toUtf8()) && r.err.contains(ProjectLayout::loRaWANGatewayFileName().toUtf8()),
                     r.err.constData());
            if (uplinks + downlinks > 0) // the rule lists are of the last device
                QVERIFY2(r.err.contains(QStringLiteral("device %1").arg(devices).toUtf8()), r.err.constData());
            // A refused build must not create bank1, because the fixture had none before.
            QVERIFY(!QFileInfo::exists(ProjectLayout::bank1File(p.path())));
        }
    }

    // Bytes that are not UTF-8 would turn into replacement characters in the images.
    void invalidUtf8Refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("named");
        QTest::newRow("element text") << ProjectLayout::parGenFileName()
                                      << QByteArray("<Par_Gen><Device_Name>gw\xff</Device_Name></Par_Gen>")
                                      << "the element Par_Gen/Device_Name holds text that is not valid UTF-8";
        // Two devices, so the bad attribute sits in the second one and the error path must end in
        // LoRaWAN_Device[2].
        const QString devices = deviceXml(fullDeviceAttributes())
                                + deviceXml(withAttribute(fullDeviceAttributes(), QStringLiteral("DeviceName"),
                                                          QStringLiteral("MARK")));
        QTest::newRow("attribute")
            << ProjectLayout::loRaWANGatewayFileName()
            << QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List>%1</LoRaWAN_Devices_List></LoRaWAN_Gateway>")
                   .arg(devices)
                   .toUtf8()
                   .replace("MARK", "Met\xc3\x28r")
            << "the attribute \"DeviceName\" of the element LoRaWAN_Gateway/LoRaWAN_Devices_List/LoRaWAN_Device[2] holds "
               "text that is not valid UTF-8";
        // A character reference to a lone surrogate yields no valid character, so it must be
        // refused with the same message as raw bad bytes.
        QTest::newRow("character reference to a surrogate")
            << ProjectLayout::parGenFileName() << QByteArray("<Par_Gen><Device_Name>&#xD800;</Device_Name></Par_Gen>")
            << "the element Par_Gen/Device_Name holds text that is not valid UTF-8";
    }
    void invalidUtf8Refused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, named);
        ProjectFixture p;
        // When the bad file is the gateway file, a valid default ParGen is written so only the
        // gateway content is at fault.
        if (file != ProjectLayout::parGenFileName())
            QVERIFY(ParGenFile::write(p.parGenFile(), ParGenForm()));
        writeBytes(p.file(file), content);
        for (const char* command : {"build", "check"}) {
            const ProcessRun r = runCli({QLatin1String(command), p.path()});
            QCOMPARE(r.exitCode, 1);
            // The whole stderr must be the file path, then the description of the bad element or
            // attribute, then a newline.
            QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("%1: %2\n").arg(p.file(file), named));
        }
        QVERIFY(!QFileInfo::exists(ProjectLayout::bank1File(p.path())));

        // Latin-1 declared as such is text like any other.
        writeBytes(
            p.file(ProjectLayout::parGenFileName()),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Par_Gen><Device_Name>caf\xe9</Device_Name></Par_Gen>");
        // The gateway file is removed, and the build succeeds with only ParGen present.
        QFile::remove(p.gatewayFile());
        QCOMPARE(runCli({QStringLiteral("build"), p.path()}).exitCode, 0);
    }

    // A full file system under the project: the build says so and the images
    // stay. (A bin mounted from elsewhere is refused before anything is written.)
    void fullDisk()
    {
        ProjectFixture p;
        // SmallTmpfs mounts a small file system over the project folder; where that cannot be
        // done, the test is skipped with the reason.
        SmallTmpfs fs(p.path());
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.whyNot()));
        writeCheckedProject(p);
        QCOMPARE(runCli({QStringLiteral("build"), p.path()}).exitCode, 0);
        const QByteArray bank1 = readAll(ProjectLayout::bank1File(p.path()));
        const QByteArray bank2 = readAll(ProjectLayout::bank2File(p.path()));
        QByteArray parGen = readAll(p.parGenFile());
        QVERIFY(parGen.contains("<Ethernet_IP4>"));
        // The first Ethernet_IP4 element is set to 7 so the next build produces images that differ
        // from those on disk, and the write to the full disk must be attempted.
        parGen.replace(QRegularExpression(QStringLiteral("<Ethernet_IP4>\\d+<"))
                           .match(QString::fromUtf8(parGen))
                           .captured()
                           .toUtf8(),
                       "<Ethernet_IP4>7<");
        writeBytes(p.parGenFile(), parGen);
        // The file system is filled only after the project files are written, so reading still
        // works and only writing the banks fails.
        QVERIFY(fs.fill());
        const ProcessRun r = runCli({QStringLiteral("build"), p.path()});
        QCOMPARE(r.exitCode, 1);
        // The error must end with the system's no-space message, and both banks must keep their
        // earlier bytes.
        QVERIFY2(r.err.endsWith(": No space left on device\n"), r.err.constData());
        QCOMPARE(readAll(ProjectLayout::bank1File(p.path())), bank1);
        QCOMPARE(readAll(ProjectLayout::bank2File(p.path())), bank2);
    }
};

// Generates main with a QCoreApplication and no GUI, which runs every private slot with its data
// rows.
QTEST_GUILESS_MAIN(TestImageBuild)
#include "tst_imagebuild.moc"
