// Standard output of every command is checked: a failed or short write is
// an error with the system's reason, never exit 0 with the output cut.
#include "core/common/ProjectLayout.h"

#include "CliRun.h"
#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The golden project of the image tests: a gateway with devices and rules
// (which the checks refuse: not built here), and its images.
QString goldenFile(const QString& name)
{
    return QDir(qEnvironmentVariable("KX_TEST_DATA")).filePath(QStringLiteral("../image/golden/") + name);
}

bool copyProject(const QString& project)
{
    return QDir().mkpath(project)
           && QFile::copy(goldenFile(ProjectLayout::parGenFileName()), ProjectLayout::parGenFile(project))
           && QFile::copy(goldenFile(ProjectLayout::loRaWANGatewayFileName()),
                          ProjectLayout::loRaWANGatewayFile(project));
}

// The tool with its standard output sent to `outFile`.
ProcessRun runCliInto(const QStringList& args, const QString& outFile)
{
    QProcess p;
    p.setStandardOutputFile(outFile);
    p.start(QStringLiteral(KX_CLI), args);
    ProcessRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.err = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}
} // namespace

class TestCliOutput : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_project;
    QString m_empty; // builds with the defaults
    QString m_language;

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral("/dev/full")));
        m_project = m_dir.filePath(QStringLiteral("Plant"));
        QVERIFY(copyProject(m_project));
        m_empty = m_dir.filePath(QStringLiteral("Empty"));
        QVERIFY(QDir().mkpath(m_empty));
        // Set Communication saved with its defaults, no devices yet.
        QFile parGen(ProjectLayout::parGenFile(m_empty));
        QVERIFY(parGen.open(QIODevice::WriteOnly));
        parGen.write("<Par_Gen/>");
        m_language = m_dir.filePath(QStringLiteral("Test.lng"));
        QFile lng(m_language);
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write("STR3 = Citt\xE0\r\n");
    }

    // Every command that prints, each with output that fits a pipe's buffer
    // and (inspect) output of many blocks.
    void fullDevice_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        const QString bank1 = goldenFile(ProjectLayout::bank1FileName());
        const QString bank2 = goldenFile(ProjectLayout::bank2FileName());
        QTest::newRow("--help") << QStringList{"--help"} << "help";
        QTest::newRow("--version") << QStringList{"--version"} << "--version";
        QTest::newRow("lang") << QStringList{"lang", m_language} << "lang";
        QTest::newRow("build") << QStringList{"build", m_empty} << "build";
        QTest::newRow("map") << QStringList{"map", m_project} << "map";
        QTest::newRow("map --json") << QStringList{"map", "--json", m_project} << "map";
        QTest::newRow("inspect") << QStringList{"inspect", bank1, bank2} << "inspect";
        QTest::newRow("inspect --json") << QStringList{"inspect", "--json", bank1, bank2} << "inspect";
        QTest::newRow("devices export") << QStringList{"devices", "export", m_project} << "devices";
        QTest::newRow("devices export tts-json")
            << QStringList{"devices", "export", m_project, "--format", "tts-json"} << "devices";
    }
    void fullDevice()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        const ProcessRun r = runCliInto(args, QStringLiteral("/dev/full"));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errText(), QStringLiteral("kx48r21-cli %1: Cannot write standard output: %2\n")
                                  .arg(command, QString::fromLocal8Bit(strerror(ENOSPC))));
    }

    // The same output into a file on a full disk: the tool says so instead
    // of leaving a cut list behind with exit 0.
    void fullDisk()
    {
        const QString mount = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        SmallTmpfs fs(mount, "64k");
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.whyNot()));
        const QString list = QDir(mount).filePath(QStringLiteral("devices.json"));
        QVERIFY(fs.fill());
        const ProcessRun r = runCliInto({"devices", "export", m_project, "--format", "tts-json"}, list);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errText().startsWith(QStringLiteral("kx48r21-cli devices: Cannot write standard output: ")),
                 qPrintable(r.errText()));
    }

    // Nothing changes where the output fits.
    void writtenWhole()
    {
        const QString out = m_dir.filePath(QStringLiteral("usage.txt"));
        const ProcessRun r = runCliInto({"--help"}, out);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), runCli({"--help"}).out);
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
