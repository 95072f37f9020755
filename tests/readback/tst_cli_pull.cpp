// kx48r21-cli pull and diff against the gateway emulator started from known
// memory, and diff against images on disk.
#include "CliRun.h"
#include "FileBytes.h"
#include "GatewaySimProcess.h"
#include "GeneratedProject.h"
#include "core/comm/ParGenFields.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParamBlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// True only if the file opened, was emptied and took every byte; a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Lower-case hex digest, the form the update log is checked against.
QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A configuration and the images it builds, and an emulator's memory folder holding them.
struct Fixture {
    QTemporaryDir dir;
    // Seed 11, band position 1, six devices: the same project on every run, which the device
    // searches in later tests rely on.
    GeneratedProject project = GeneratedProject::make(11, 1, 6);
    QByteArray bank1;
    QByteArray bank2;

    // Order matters: the configuration is written, then built from disk into both bank images, and
    // only then is the memory folder made; any step that fails gives false and leaves the rest
    // undone.
    bool make()
    {
        if (!project.write(configuration()))
            return false;
        ImageBuilder builder;
        if (!builder.Build(configuration()))
            return false;
        bank1 = builder.bank1();
        bank2 = builder.bank2();
        return QDir().mkpath(memory());
    }
    // All three folders sit inside dir, which QTemporaryDir removes along with the fixture.
    QString configuration() const { return dir.filePath(QStringLiteral("configuration")); }
    QString memory() const { return dir.filePath(QStringLiteral("memory")); }
    QString pulled() const { return dir.filePath(QStringLiteral("pulled")); }
    // The images as two files, as inspect and diff take them.
    QStringList imageFiles() const
    {
        const QStringList files{dir.filePath(QStringLiteral("bank1.bin")), dir.filePath(QStringLiteral("bank2.bin"))};
        // Gives an empty list if either write fails, which callers test for.
        return writeAll(files[0], bank1) && writeAll(files[1], bank2) ? files : QStringList();
    }
    // The files as the emulator's --dump names them.
    bool load(const QByteArray& b1, const QByteArray& b2) const
    {
        // bank1 goes to 0x07000.bin and bank2 to 0x80000.bin; the second write is tried only if
        // the first succeeded.
        return writeAll(QDir(memory()).filePath(QStringLiteral("0x07000.bin")), b1)
               && writeAll(QDir(memory()).filePath(QStringLiteral("0x80000.bin")), b2);
    }
};

void putHeader(QByteArray& bank2, HeaderField field, uint32_t value)
{
    // Writes value in place into bank2 at the position kHeaderLayout gives for field; bank2 must
    // be long enough to hold it.
    putNumber(reinterpret_cast<uint8_t*>(bank2.data()), kHeaderLayout[field], value);
}
} // namespace

class TestCliPull : public QObject {
    Q_OBJECT
private slots:
    void pullFromDevice()
    {
        Fixture f;
        QVERIFY(f.make());
        QVERIFY(f.load(f.bank1, f.bank2));
        GatewaySimProcess sim;
        // The emulator starts from memory holding exactly the fixture's images.
        QVERIFY(sim.start({QStringLiteral("--load"), f.memory()}));

        const ProcessRun pull = runCli(
            {QStringLiteral("pull"), f.pulled(), QStringLiteral("--address"), sim.address()});
        QVERIFY2(pull.exitCode == 0, pull.err.constData());
        // The pull reports something the device does not hold, yet must not warn that the pulled
        // configuration builds different images.
        QVERIFY2(pull.outText().contains(QLatin1String("Not held by the device")), pull.out.constData());
        QVERIFY2(!pull.outText().contains(QLatin1String("do not build the same images")), pull.out.constData());
        // The pulled images equal the originals byte for byte, and rebuilding from the pulled
        // configuration gives them again.
        QCOMPARE(fileBytes(ProjectLayout::bank1File(f.pulled())), f.bank1);
        QCOMPARE(fileBytes(ProjectLayout::bank2File(f.pulled())), f.bank2);
        ImageBuilder rebuilt;
        QVERIFY(rebuilt.Build(f.pulled()));
        QCOMPARE(rebuilt.bank1(), f.bank1);
        QCOMPARE(rebuilt.bank2(), f.bank2);
        const QStringList log = QString::fromUtf8(fileBytes(ProjectLayout::updateLogFile(f.pulled())))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly one non-empty log line, naming the pull, the address and the SHA-256 of each
        // bank file.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].contains(QStringLiteral("\tpull\taddress=%1\t").arg(sim.address())), qPrintable(log[0]));
        QVERIFY(log[0].contains(QStringLiteral("bank1.bin=sha256:") + sha256(f.bank1)));
        QVERIFY(log[0].contains(QStringLiteral("bank2.bin=sha256:") + sha256(f.bank2)));

        // The device, asked again, holds what the pulled configuration builds.
        const ProcessRun diff = runCli(
            {QStringLiteral("diff"), f.pulled(), QStringLiteral("--address"), sim.address()});
        QVERIFY2(diff.exitCode == 0, diff.err.constData() + diff.out);

        // Reading changes nothing on the device, and what --load took is what --dump gives.
        QVERIFY(sim.stop());
        QCOMPARE(sim.regions().value(QStringLiteral("0x07000.bin")), f.bank1);
        QCOMPARE(sim.regions().value(QStringLiteral("0x80000.bin")), f.bank2);
    }

    void imagesOnly()
    {
        Fixture f;
        QVERIFY(f.make());
        QVERIFY(f.load(f.bank1, f.bank2));
        GatewaySimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--load"), f.memory()}));
        const ProcessRun pull = runCli({QStringLiteral("pull"), f.pulled(), QStringLiteral("--address"), sim.address(),
                                        QStringLiteral("--images-only")});
        QVERIFY2(pull.exitCode == 0, pull.err.constData());
        // With --images-only the bank files are written but neither configuration file.
        QCOMPARE(fileBytes(ProjectLayout::bank2File(f.pulled())), f.bank2);
        QVERIFY(!QFile::exists(ProjectLayout::parGenFile(f.pulled())));
        QVERIFY(!QFile::exists(ProjectLayout::loRaWANGatewayFile(f.pulled())));
    }

    // Images that do not hold together are refused and nothing is written.
    void refused_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bank1 checksum") << 0 << QStringLiteral("bank1.bin: the checksum");
        QTest::newRow("text past the region") << 1 << QStringLiteral("points outside");
        QTest::newRow("tables past the region") << 2 << QStringLiteral("points outside");
        QTest::newRow("rule table address") << 3 << QStringLiteral("the rule table address");
    }

    void refused()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        Fixture f;
        QVERIFY(f.make());
        QByteArray b1 = f.bank1;
        QByteArray b2 = f.bank2;
        switch (fault) {
        // Flipping the lowest bit of the first byte of the device IP field makes bank1 disagree
        // with its checksum.
        case 0: b1[kParamBlockLayout[PF_DeviceIp].offset] = char(b1[kParamBlockLayout[PF_DeviceIp].offset] ^ 1); break;
        case 1:
            // Points the ConfFile address 16 bytes past the end of bank2's capacity.
            putHeader(b2, HF_Address_ConfFile, ImageBuilder::kTablesBase + ImageBuilder::kBank2Capacity + 16);
            break;
        // 6000 devices make the tables run past the region.
        case 2: putHeader(b2, HF_Num_Devices, 6000); break;
        // Points the rule table at kTablesBase + 40, which must be refused with a rule table
        // message.
        case 3: putHeader(b2, HF_Address_RuleList, ImageBuilder::kTablesBase + 40); break;
        }
        // Only the emulator's memory holds the faulty images; the configuration on disk is left as
        // built.
        QVERIFY(f.load(b1, b2));
        GatewaySimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--load"), f.memory()}));
        const ProcessRun pull = runCli(
            {QStringLiteral("pull"), f.pulled(), QStringLiteral("--address"), sim.address()});
        // Exit code 1 with the reason on stderr, and the pulled folder is never created.
        QCOMPARE(pull.exitCode, 1);
        QVERIFY2(pull.errText().contains(reason), pull.err.constData());
        QVERIFY(!QFileInfo::exists(f.pulled()));
    }

    void folderInUseRefused()
    {
        QTemporaryDir dir;
        // A target folder that is not empty refuses the pull, and its file keeps its contents.
        QVERIFY(writeAll(dir.filePath(QStringLiteral("keep.txt")), "mine"));
        // Refused before any device is asked: no emulator runs here.
        const ProcessRun pull = runCli(
            {QStringLiteral("pull"), dir.path(), QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
        QCOMPARE(pull.exitCode, 1);
        QVERIFY2(pull.errText().contains(QLatin1String("is not empty")), pull.err.constData());
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("keep.txt"))), QByteArray("mine"));
    }

    void diffAgainstImages()
    {
        Fixture f;
        QVERIFY(f.make());
        const QStringList images = f.imageFiles();
        QVERIFY(!images.isEmpty());
        // The image files are written once from the original configuration; the same arguments are
        // used again after the configuration changes.
        const QStringList args = QStringList{QStringLiteral("diff"), f.configuration()} + images;
        const ProcessRun equal = runCli(args);
        QVERIFY2(equal.exitCode == 0, equal.err.constData());
        // Matching images exit with 0 and report that they hold the configuration.
        QVERIFY(equal.outText().contains(QLatin1String("holds the configuration")));

        // Three fields changed in the configuration: the address, a device's RX2 rate, a rule's port.
        GeneratedProject changed = f.project;
        int dev = 0;
        // Finds the first enabled device that has a first uplink rule and whose rule is enabled;
        // the seed-11 project is relied on to contain one.
        while (!changed.devices[dev].FEnable || changed.devices[dev].UpLinkRules.isEmpty()
               || !changed.devices[dev].UpLinkRules[0].FEnable)
            ++dev;
        // Ethernet_IP[3] is the fourth octet, so the reported address ends in .77.
        changed.parGen.field(pg::Ethernet_IP[3]).text = QStringLiteral("77");
        changed.devices[dev].FRX2Datarate = QStringLiteral("SF12BW500");
        changed.devices[dev].UpLinkRules[0].FPort = QStringLiteral("4242");
        QVERIFY(changed.write(f.configuration()));
        const ProcessRun differ = runCli(args);
        QCOMPARE(differ.exitCode, 1);
        const QString out = differ.outText();
        // Each change counts as one field, three in all.
        QVERIFY2(out.contains(QLatin1String("3 field(s) differ")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("parameter block: device IP address, first octet first: ")),
                 qPrintable(out));
        QVERIFY2(out.contains(QLatin1String(".77")), qPrintable(out));
        // Device lines name the device by its EUI in upper case, and the arrow separates the old
        // value from the new one.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("device \\d+ \\(%1\\): DL_settings: .* → .*SF12BW500")
                                                     .arg(changed.devices[dev].FDeviceEUI.toUpper()))),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("rule \\d+: port: \\d+ → 4242"))), qPrintable(out));
    }

    // Keys differ all the same when masked; --with-keys shows them.
    void diffKeys()
    {
        Fixture f;
        QVERIFY(f.make());
        const QStringList images = f.imageFiles();
        QVERIFY(!images.isEmpty());
        int dev = 0;
        // Finds the first enabled device that holds a network session key, so replacing it makes a
        // real difference.
        while (!f.project.devices[dev].FEnable || f.project.devices[dev].FNetSessKey.isEmpty())
            ++dev;
        GeneratedProject changed = f.project;
        const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        changed.devices[dev].FNetSessKey = key;
        QVERIFY(changed.write(f.configuration()));

        const ProcessRun masked = runCli(QStringList{QStringLiteral("diff"), f.configuration()} + images);
        QCOMPARE(masked.exitCode, 1);
        // Without --with-keys the key shows as 32 asterisks marked as differing, and the new key
        // appears nowhere in the output.
        QVERIFY2(masked.outText().contains(QLatin1String("NwkSKey: ******************************** (differs)")),
                 masked.out.constData());
        QVERIFY(!masked.outText().contains(key));
        const ProcessRun shown = runCli(
            QStringList{QStringLiteral("diff"), f.configuration(), QStringLiteral("--with-keys")} + images);
        QCOMPARE(shown.exitCode, 1);
        // With --with-keys the new key follows the arrow.
        QVERIFY2(shown.outText().contains(QStringLiteral("→ ") + key), shown.out.constData());
    }

    // The emulator starts only from memory it can hold.
    void loadRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("reason");
        // An empty file name means the memory folder is not created at all.
        QTest::newRow("no folder") << QString() << 0 << QStringLiteral("no folder");
        // A 4096-byte file at 0x07000 crosses out of its region, and a file at 0x00000 lies inside
        // no region the emulator takes.
        QTest::newRow("past its region") << QStringLiteral("0x07000.bin") << 4096
                                         << QStringLiteral("do not lie inside one memory region");
        QTest::newRow("boot loader") << QStringLiteral("0x00000.bin") << 16
                                     << QStringLiteral("do not lie inside one memory region");
        QTest::newRow("not an address") << QStringLiteral("0xZZ.bin") << 16
                                        << QStringLiteral("not named by an address");
    }

    void loadRefused()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString memory = dir.filePath(QStringLiteral("memory"));
        if (!file.isEmpty()) {
            QVERIFY(QDir().mkpath(memory));
            QVERIFY(writeAll(QDir(memory).filePath(file), QByteArray(size, '\x5A')));
        }
        // The emulator is run directly; a refused --load ends it with exit code 2 and the reason
        // on stderr.
        const ProcessRun run = runProcess(QStringLiteral(KX_GATEWAYSIM_EXE),
                                          {QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("--dump"), dir.filePath(QStringLiteral("dump")),
                                           QStringLiteral("--load"), memory});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errText().contains(reason), run.err.constData());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        // Missing operands, one image instead of two, an address that is not one, and an unknown
        // option each give exit code 2 and the usage line.
        QTest::newRow("diff alone") << QStringList{QStringLiteral("diff")};
        QTest::newRow("diff without device") << QStringList{QStringLiteral("diff"), QStringLiteral(".")};
        QTest::newRow("diff with one image")
            << QStringList{QStringLiteral("diff"), QStringLiteral("."), QStringLiteral("bank1.bin")};
        QTest::newRow("diff bad address") << QStringList{QStringLiteral("diff"), QStringLiteral("."),
                                                         QStringLiteral("--address"), QStringLiteral("x")};
        QTest::newRow("pull without address") << QStringList{QStringLiteral("pull"), QStringLiteral("new")};
        QTest::newRow("pull unknown option")
            << QStringList{QStringLiteral("pull"), QStringLiteral("new"), QStringLiteral("--address"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("--force")};
    }

    void usage()
    {
        QFETCH(QStringList, args);
        const ProcessRun run = runCli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errText().contains(QLatin1String("usage: kx48r21-cli ")), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliPull)
#include "tst_cli_pull.moc"
