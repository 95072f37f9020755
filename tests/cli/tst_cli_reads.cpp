// What the tool reads is bounded and read the one way: an image larger than
// any its bank can be is refused unread, and ParGen.xml is refused by map and
// devices where check refuses it, not taken for gateway mode.
#include "core/common/ProjectLayout.h"
#include "core/image/ImageInspector.h"

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds a path into the golden folder of the image tests, relative to the folder in KX_TEST_DATA.
QString goldenFile(const QString& name)
{
    return QDir(qEnvironmentVariable("KX_TEST_DATA")).filePath(QStringLiteral("../image/golden/") + name);
}

// A file of `size` bytes that takes no room on the disk.
bool sparseFile(const QString& path, qint64 size)
{
    QFile f(path);
    // Resizing extends the file without writing its bytes, so even the 3 GB and 20 GB rows cost
    // almost no disk. Both the open and the resize must succeed.
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}
} // namespace

// Runs the built tool through runCli against images that are too large and against unusable
// ParGen.xml files. Everything is created in one temporary folder.
class TestCliReads : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void oversizedImage_data()
    {
        QTest::addColumn<bool>("asBank2");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        // A single byte over the limit must be refused just as surely as a huge file.
        QTest::newRow("bank1, one byte too many") << false << kBank1MaxBytes + 1 << kBank1MaxBytes;
        // The shift is done in 64 bits: 3 << 30 is 3221225472 bytes, which does not fit in an int.
        QTest::newRow("bank1, 3 GB") << false << (qint64(3) << 30) << kBank1MaxBytes;
        QTest::newRow("bank2, one byte too many") << true << kBank2MaxBytes + 1 << kBank2MaxBytes;
        // 20 << 30 is 21474836480 bytes.
        QTest::newRow("bank2, 20 GB") << true << (qint64(20) << 30) << kBank2MaxBytes;
    }
    void oversizedImage()
    {
        QFETCH(bool, asBank2);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        const QString big = m_dir.filePath(QStringLiteral("big.bin"));
        QVERIFY(sparseFile(big, size));
        // Bank 2 is the second inspect argument, so a real bank 1 image goes first.
        const QStringList args = asBank2 ? QStringList{"inspect", goldenFile(ProjectLayout::bank1FileName()), big}
                                         : QStringList{"inspect", big};
        const ProcessRun r = runCli(args);
        // The file is removed before the checks, so a failing QCOMPARE, which returns at once,
        // cannot leave it behind.
        QFile::remove(big);
        QCOMPARE(r.exitCode, 1);
        // Nothing reaches stdout, because the file is refused before anything is printed.
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.errText(), QStringLiteral("Cannot read %1: it has %2 bytes, more than the %3 allowed\n")
                                  .arg(QDir::toNativeSeparators(big))
                                  .arg(size)
                                  .arg(limit));
    }

    // The largest image of each bank is still read (and judged on its content).
    void imageAtItsLimit()
    {
        const QString image = m_dir.filePath(QStringLiteral("bank2.bin"));
        // Exactly kBank2MaxBytes passes the size check.
        QVERIFY(sparseFile(image, kBank2MaxBytes));
        const ProcessRun r = runCli({"inspect", goldenFile(ProjectLayout::bank1FileName()), image});
        QFile::remove(image);
        QCOMPARE(r.exitCode, 1);
        // The error begins with the file name, not the "Cannot read" size message, so the content
        // was read and judged.
        QVERIFY2(r.errText().startsWith(QStringLiteral("bank2.bin: ")), qPrintable(r.errText()));
    }

    void unreadableParGen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("command");
        // PROJECT and LIST stand for the project folder and a device list.
        const QList<QStringList> commands = {{"map", "PROJECT"},
                                             {"map", "--json", "PROJECT"},
                                             {"devices", "export", "PROJECT"},
                                             {"devices", "import", "PROJECT", "LIST", "--dry-run"}};
        // Four kinds times four commands gives 16 rows. The first two words of the command go into
        // the tag, for example "FIFO, map --json" and "folder, map PROJECT".
        for (const char* kind : {"FIFO", "/dev/zero", "not XML", "folder"})
            for (const QStringList& command : commands)
                QTest::addRow("%s, %s", kind, qPrintable(command.mid(0, 2).join(QLatin1Char(' ')))) << kind << command;
    }
    void unreadableParGen()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, command);
        // Each row gets its own project folder, named from its tag with / replaced by _.
        // "P/dev/zero, map PROJECT" becomes "P_dev_zero, map PROJECT", a single path component.
        const QString project = m_dir.filePath(QStringLiteral("P%1").arg(QTest::currentDataTag()).replace('/', '_'));
        QVERIFY(QDir().mkpath(project));
        const QString list = m_dir.filePath(QStringLiteral("list.csv"));
        QFile csv(list);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The device list read by the import rows is written fresh for each row.
        csv.write("DeviceEUI;JoinEUI;ActivationMethod;ApplicationKey;DeviceAddress;Class;DiagTimeOut\n"
                  "70B3D57ED0000001;70B3D57ED0000000;otaa;00112233445566778899AABBCCDDEEFF;26011BDA;A;0\n");
        csv.close();
        QStringList args = command;
        // The placeholders are replaced by the real project folder and list path.
        args.replaceInStrings(QStringLiteral("PROJECT"), project).replaceInStrings(QStringLiteral("LIST"), list);
        // Without ParGen.xml the project is a gateway and every command works.
        QCOMPARE(runCli(args).exitCode, 0);

        const QString parGen = ProjectLayout::parGenFile(project);
        const QByteArray name = QFile::encodeName(parGen);
        // Four bad ParGen.xml files: a FIFO, which has no writer; a link to /dev/zero, which never
        // ends; a folder; and text that is not XML.
        if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == QLatin1String("/dev/zero"))
            QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(parGen));
        else {
            QFile f(parGen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Eth_Conn_Device_Name=plant\n");
        }
        // The error from check is the reference, and it must name the ParGen.xml path.
        const ProcessRun check = runCli({"check", project});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.errText().contains(QDir::toNativeSeparators(parGen)), qPrintable(check.errText()));

        const ProcessRun r = runCli(args, 10000);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        // The command's error must contain check's error, trimmed, so map and devices report the
        // file just as check does.
        QVERIFY2(r.errText().contains(check.errText().trimmed()), qPrintable(r.errText()));
    }
};

QTEST_GUILESS_MAIN(TestCliReads)
#include "tst_cli_reads.moc"
