// kx48r21-cli update against the gateway emulator on loopback addresses: the
// tool, the updater and the firmware in a program folder of their own, the
// configuration under its PROJECTS.
#include "GatewaySimProcess.h"
#include "JobFixture.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/update/UpdateJob.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool copyProgram(const QString& from, const QString& to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// A program folder as delivered, with one configuration that passes its checks.
struct ProgramFolder {
    QTemporaryDir dir;
    QByteArray firmware = testBytes(20000, 31);

    ProgramFolder()
    {
        copyProgram(QStringLiteral(KX_CLI), cli());
        copyProgram(QStringLiteral(KX_UPDATER_EXE), updaterProgramPath(dir.path()));
        QDir(dir.path()).mkpath(ProjectLayout::masterFolderName());
        QDir().mkpath(ProjectLayout::binFolder(project()));
        writeAll(firmwarePath(), firmware);
        // Without its ParGen.xml the configuration is not the one the tests mean.
        if (const Status written = ParGenFile::write(parGen(), ParGenForm()); !written)
            qFatal("%s", qPrintable(written.error));
    }
    QString cli() const { return dir.filePath(QStringLiteral("kx48r21-cli")); }
    QString project() const
    {
        return joinPath(dir.filePath(ProjectLayout::projectsFolderName()), QStringLiteral("Site"));
    }
    QString parGen() const { return ProjectLayout::parGenFile(project()); }
    QString firmwarePath() const
    {
        return ProjectLayout::firmwareFile(dir.filePath(ProjectLayout::masterFolderName()));
    }
    QStringList log() const
    {
        return QString::fromUtf8(readAll(ProjectLayout::updateLogFile(project())))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    Run update(const QStringList& args) const
    {
        QProcess p;
        p.start(cli(), QStringList{QStringLiteral("update"), project()} + args);
        Run r;
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
};

bool echoRefused(const Run& r) { return r.out.contains(QLatin1String("address not usable")); }
} // namespace

class TestCliUpdate : public QObject {
    Q_OBJECT
private slots:
    void oneAddressUpdated();
    void secondAddressDoesNotAnswer();
    void refusedProjectIsNotBuilt();
    void missingFirmware();
};

void TestCliUpdate::oneAddressUpdated()
{
    ProgramFolder folder;
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    const Run r = folder.update({QStringLiteral("--address"), sim.address(), QStringLiteral("--option"),
                                 QStringLiteral("configuration"), QStringLiteral("--read-back")});
    if (echoRefused(r))
        QSKIP("ICMP echo is not permitted here");
    QVERIFY(sim.stop());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("%1: ok\n1 of 1 devices updated\n").arg(sim.address()));
    QCOMPARE(r.code, 0);

    const QByteArray bank1 = readAll(ProjectLayout::bank1File(folder.project()));
    const QByteArray bank2 = readAll(ProjectLayout::bank2File(folder.project()));
    QCOMPARE(bank1.size(), 2048);
    QCOMPARE(sim.regions().keys(), (QStringList{"0x07000.bin", "0x80000.bin"}));
    QCOMPARE(sim.regions().value(QStringLiteral("0x07000.bin")), bank1);
    QCOMPARE(sim.regions().value(QStringLiteral("0x80000.bin")), bank2);

    const QStringList log = folder.log();
    QCOMPARE(log.size(), 1);
    const QStringList fields = log[0].split(QLatin1Char('\t'));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                 .match(fields.value(0))
                 .hasMatch(),
             qPrintable(fields.value(0)));
    QCOMPARE(fields.mid(1),
             (QStringList{"address=" + sim.address(), "option=configuration", "read-back=yes", "result=ok",
                          "bank1.bin=sha256:" + sha256(bank1), "bank2.bin=sha256:" + sha256(bank2)}));
}

void TestCliUpdate::secondAddressDoesNotAnswer()
{
    ProgramFolder folder;
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // Loopback answers echo everywhere, but no emulator listens there.
    QString silent = randomLoopbackAddress();
    while (silent == sim.address())
        silent = randomLoopbackAddress();
    const Run r = folder.update({QStringLiteral("--address"), sim.address(), QStringLiteral("--address"), silent,
                                 QStringLiteral("--option"), QStringLiteral("firmware")});
    if (echoRefused(r))
        QSKIP("ICMP echo is not permitted here");
    QVERIFY(sim.stop());
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], sim.address() + QStringLiteral(": ok"));
    QVERIFY2(lines[1].startsWith(silent + QStringLiteral(": updater exit code 2: ")), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("1 of 2 devices updated"));
    QCOMPARE(sim.regions().value(QStringLiteral("0x08000.bin")), folder.firmware);

    const QStringList log = folder.log();
    QCOMPARE(log.size(), 2);
    const QString firmware = QStringLiteral("Duz48E21.sim=sha256:") + sha256(folder.firmware);
    QCOMPARE(log[0].split('\t').mid(1),
             (QStringList{"address=" + sim.address(), "option=firmware", "read-back=no", "result=ok", firmware}));
    const QStringList second = log[1].split('\t');
    QCOMPARE(second.value(1), "address=" + silent);
    QVERIFY2(second.value(4).startsWith(QStringLiteral("result=updater exit code 2: ")), qPrintable(log[1]));
    QCOMPARE(second.value(5), firmware);
}

void TestCliUpdate::refusedProjectIsNotBuilt()
{
    ProgramFolder folder;
    ParGenForm form;
    form.field(pg::Server_Port_Up).text = QStringLiteral("70000");
    QVERIFY(ParGenFile::write(folder.parGen(), form));
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    const Run r = folder.update({QStringLiteral("--address"), sim.address()});
    QVERIFY(sim.stop());
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Error LoRaWAN!! Port Up must be between 1 and 65535\n"));
    QVERIFY(!QFile::exists(ProjectLayout::bank1File(folder.project())));
    QVERIFY(!QFile::exists(ProjectLayout::bank2File(folder.project())));
    QVERIFY(sim.regions().isEmpty());
    QVERIFY(folder.log().isEmpty());
}

void TestCliUpdate::missingFirmware()
{
    ProgramFolder folder;
    QVERIFY(QFile::remove(folder.firmwarePath()));
    const Run r = folder.update({QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    QCOMPARE(r.code, 1);
    const QString path = QDir::toNativeSeparators(folder.firmwarePath());
    QCOMPARE(r.out,
             QStringLiteral("127.0.0.1: firmware file missing or empty: %1\n0 of 1 devices updated\n").arg(path));
    QCOMPARE(folder.log().size(), 1);
    QVERIFY(!QFile::exists(folder.dir.filePath(ProjectLayout::jobFileName())));
}

QTEST_GUILESS_MAIN(TestCliUpdate)
#include "tst_cli_update.moc"
