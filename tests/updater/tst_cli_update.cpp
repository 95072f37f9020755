// kx48r21-cli update against the gateway emulator on loopback addresses: the
// tool, the updater and the firmware in a program folder of their own, the
// configuration under its PROJECTS.
#include "GatewaySimProcess.h"
#include "JobFixture.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/update/DeviceUpdate.h"
#include "core/update/UpdateJob.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing image compares as empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the whole buffer was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool copyProgram(const QString& from, const QString& to)
{
    // The copy gets the source's permissions so the copied tool and updater can still be run.
    // QFile::copy fails if the target already exists.
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Result of one cli run. code stays -1 and both texts stay empty when finish times out.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// A program folder as delivered, with one configuration that passes its checks.
struct ProgramFolder {
    QTemporaryDir dir;
    // Seed 31 keeps the firmware identical on every run.
    QByteArray firmware = testBytes(20000, 31);

    // Lays out the program folder: the cli beside the updater, the master folder holding the
    // firmware, and PROJECTS/Site with its bin folder and a ParGen.xml from a default form. Copy
    // and write failures are not checked here, but a ParGen.xml that cannot be written aborts the
    // whole test program.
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
    QString project(const QString& name = QStringLiteral("Site")) const
    {
        return joinPath(dir.filePath(ProjectLayout::projectsFolderName()), name);
    }
    QString parGen(const QString& name = QStringLiteral("Site")) const
    {
        return ProjectLayout::parGenFile(project(name));
    }
    // A second configuration beside the first whose images differ from its.
    QString addProject(const QString& name)
    {
        QDir().mkpath(ProjectLayout::binFolder(project(name)));
        ParGenForm form;
        form.field(pg::Server_Port_Up).text = QStringLiteral("1702");
        if (const Status written = ParGenFile::write(parGen(name), form); !written)
            qFatal("%s", qPrintable(written.error));
        return project(name);
    }
    QString firmwarePath() const
    {
        return ProjectLayout::firmwareFile(dir.filePath(ProjectLayout::masterFolderName()));
    }
    // Lines of the project's update log, or an empty list when the log does not exist.
    QStringList log(const QString& name = QStringLiteral("Site")) const
    {
        return QString::fromUtf8(readAll(ProjectLayout::updateLogFile(project(name))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Returns without waiting, so several runs can overlap.
    void start(QProcess& p, const QStringList& args, const QString& name = QStringLiteral("Site")) const
    {
        p.start(cli(), QStringList{QStringLiteral("update"), project(name)} + args);
    }
    static Run finish(QProcess& p)
    {
        Run r;
        // Allows two minutes at most. A run still going then is reported with code -1 and no
        // output.
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // Starts and waits in one step, always on the Site project.
    Run update(const QStringList& args) const
    {
        QProcess p;
        start(p, args);
        return finish(p);
    }
};

// A run printing this is treated by the tests as a host without ICMP echo and skipped rather than
// failed.
bool echoRefused(const Run& r) { return r.out.contains(QLatin1String("address not usable")); }

// The log's fields after the time, as the update of `project` writes them.
QStringList loggedConfiguration(const QString& address, const QString& project)
{
    // The hashes come from the images on disk, so call this only after the run that built them.
    return {"address=" + address,
            "option=configuration",
            "read-back=yes",
            "result=ok",
            "bank1.bin=sha256:" + sha256(readAll(ProjectLayout::bank1File(project))),
            "bank2.bin=sha256:" + sha256(readAll(ProjectLayout::bank2File(project)))};
}

// Processes running the program file `path`.
QList<qint64> processesOf(const QString& path)
{
    QList<qint64> out;
    // Only numeric /proc entries are processes. Their exe link is compared with path exactly, so
    // path must be canonical.
    for (QDirIterator it(QStringLiteral("/proc")); it.hasNext();) {
        bool number = false;
        const qint64 pid = it.nextFileInfo().fileName().toLongLong(&number);
        if (number && QFileInfo(it.filePath() + QStringLiteral("/exe")).symLinkTarget() == path)
            out << pid;
    }
    return out;
}

const QStringList kConfigurationWithReadBack{QStringLiteral("--option"), QStringLiteral("configuration"),
                                             QStringLiteral("--read-back")};
} // namespace

class TestCliUpdate : public QObject {
    Q_OBJECT
private slots:
    void oneAddressUpdated();
    void secondAddressDoesNotAnswer();
    void refusedProjectIsNotBuilt();
    void missingFirmware();
    void firmwareThatReachesTheTablesIsNotSent();
    void twoRunsAtOnceKeepTheirImages();
    void manyAddressesFromAFileAtOnce();
    void secondRunOnOneAddressIsRefused();
    void stoppedRunStopsItsUpdater_data();
    void stoppedRunStopsItsUpdater();
};

void TestCliUpdate::oneAddressUpdated()
{
    ProgramFolder folder;
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // Configuration with read-back, so only the two banks are sent.
    const Run r = folder.update({QStringLiteral("--address"), sim.address(), QStringLiteral("--option"),
                                 QStringLiteral("configuration"), QStringLiteral("--read-back")});
    if (echoRefused(r))
        QSKIP("ICMP echo is not permitted here");
    // stop must report a clean end, and it also loads the dump that is compared below.
    QVERIFY(sim.stop());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("%1: ok\n1 of 1 devices updated\n").arg(sim.address()));
    QCOMPARE(r.code, 0);

    const QByteArray bank1 = readAll(ProjectLayout::bank1File(folder.project()));
    const QByteArray bank2 = readAll(ProjectLayout::bank2File(folder.project()));
    // The built parameter block is 2048 bytes, like the fixture's sealed block.
    QCOMPARE(bank1.size(), 2048);
    // Without firmware the dump holds exactly the two bank regions, named by their start
    // addresses.
    QCOMPARE(sim.regions().keys(), (QStringList{"0x07000.bin", "0x80000.bin"}));
    QCOMPARE(sim.regions().value(QStringLiteral("0x07000.bin")), bank1);
    QCOMPARE(sim.regions().value(QStringLiteral("0x80000.bin")), bank2);

    const QStringList log = folder.log();
    QCOMPARE(log.size(), 1);
    const QStringList fields = log[0].split(QLatin1Char('\t'));
    // The first field is a local time to the second with its UTC offset.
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
    // Redraw until it differs, so no emulator ever answers at the silent address.
    while (silent == sim.address())
        silent = randomLoopbackAddress();
    const Run r = folder.update({QStringLiteral("--address"), sim.address(), QStringLiteral("--address"), silent,
                                 QStringLiteral("--option"), QStringLiteral("firmware")});
    if (echoRefused(r))
        QSKIP("ICMP echo is not permitted here");
    QVERIFY(sim.stop());
    // One failed device makes the whole run exit 1, while the other device still reports ok.
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], sim.address() + QStringLiteral(": ok"));
    QVERIFY2(lines[1].startsWith(silent + QStringLiteral(": updater exit code 2: ")), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("1 of 2 devices updated"));
    // The firmware option sends only the firmware, dumped at 0x08000.
    QCOMPARE(sim.regions().value(QStringLiteral("0x08000.bin")), folder.firmware);

    const QStringList log = folder.log();
    QCOMPARE(log.size(), 2);
    const QString firmware = QStringLiteral("Duz48E21.sim=sha256:") + sha256(folder.firmware);
    // The test expects one entry per address, in the order the addresses were given.
    QCOMPARE(log[0].split('\t').mid(1),
             (QStringList{"address=" + sim.address(), "option=firmware", "read-back=no", "result=ok", firmware}));
    const QStringList second = log[1].split('\t');
    QCOMPARE(second.value(1), "address=" + silent);
    // Index 4 is the result field: time, address, option, read-back, result, then one hash per
    // image.
    QVERIFY2(second.value(4).startsWith(QStringLiteral("result=updater exit code 2: ")), qPrintable(log[1]));
    QCOMPARE(second.value(5), firmware);
}

void TestCliUpdate::refusedProjectIsNotBuilt()
{
    ProgramFolder folder;
    ParGenForm form;
    // 70000 is above 65535, so the configuration fails its checks.
    form.field(pg::Server_Port_Up).text = QStringLiteral("70000");
    QVERIFY(ParGenFile::write(folder.parGen(), form));
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // The emulator runs only so the test can show that nothing reached it.
    const Run r = folder.update({QStringLiteral("--address"), sim.address()});
    QVERIFY(sim.stop());
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Error LoRaWAN!! Port Up must be between 1 and 65535\n"));
    // The refusal comes before any image is built: no bank files, nothing sent and nothing logged.
    QVERIFY(!QFile::exists(ProjectLayout::bank1File(folder.project())));
    QVERIFY(!QFile::exists(ProjectLayout::bank2File(folder.project())));
    QVERIFY(sim.regions().isEmpty());
    QVERIFY(folder.log().isEmpty());
}

void TestCliUpdate::missingFirmware()
{
    ProgramFolder folder;
    QVERIFY(QFile::remove(folder.firmwarePath()));
    // No emulator is started; the run is expected to fail on the missing firmware alone.
    const Run r = folder.update({QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    QCOMPARE(r.code, 1);
    const QString path = QDir::toNativeSeparators(folder.firmwarePath());
    QCOMPARE(r.out,
             QStringLiteral("127.0.0.1: firmware file missing or empty: %1\n0 of 1 devices updated\n").arg(path));
    // Even this failure is logged, once.
    QCOMPARE(folder.log().size(), 1);
    // No job file is left behind in the program folder.
    QVERIFY(!QFile::exists(folder.dir.filePath(ProjectLayout::jobFileName())));
}

void TestCliUpdate::firmwareThatReachesTheTablesIsNotSent()
{
    ProgramFolder folder;
    // 0x78001 is 491521 bytes. From 0x08000 up to 0x80000 only 0x78000 = 491520 fit, so the image
    // is one byte too long.
    QVERIFY(writeAll(folder.firmwarePath(), testBytes(0x78001, 5)));
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    const Run r = folder.update({QStringLiteral("--address"), sim.address()});
    QVERIFY(sim.stop());
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("%1: not sent: Duz48E21.sim: 491521 bytes at 0x08000-0x80000 would reach the "
                                   "LoRaWAN tables at 0x80000; at most 491520 bytes fit from 0x08000\n"
                                   "0 of 1 devices updated\n")
                        .arg(sim.address()));
    QVERIFY(sim.regions().isEmpty());
    QCOMPARE(folder.log().size(), 1);
    QVERIFY(folder.log()[0].contains(QLatin1String("result=not sent: Duz48E21.sim: 491521 bytes")));
}

void TestCliUpdate::twoRunsAtOnceKeepTheirImages()
{
    ProgramFolder folder;
    const QString other = folder.addProject(QStringLiteral("Other"));
    GatewaySimProcess simSite;
    GatewaySimProcess simOther;
    QVERIFY(simSite.start());
    QVERIFY(simOther.start());
    QProcess site;
    QProcess second;
    // Both runs start before either is waited for, so they overlap in the same program folder.
    folder.start(site, QStringList{QStringLiteral("--address"), simSite.address()} + kConfigurationWithReadBack);
    folder.start(second, QStringList{QStringLiteral("--address"), simOther.address()} + kConfigurationWithReadBack,
                 QStringLiteral("Other"));
    const Run r1 = ProgramFolder::finish(site);
    const Run r2 = ProgramFolder::finish(second);
    if (echoRefused(r1) || echoRefused(r2))
        QSKIP("ICMP echo is not permitted here");
    QVERIFY(simSite.stop());
    QVERIFY(simOther.stop());
    QCOMPARE(r1.out, QStringLiteral("%1: ok\n1 of 1 devices updated\n").arg(simSite.address()));
    QCOMPARE(r2.out, QStringLiteral("%1: ok\n1 of 1 devices updated\n").arg(simOther.address()));

    const QByteArray siteBank2 = readAll(ProjectLayout::bank2File(folder.project()));
    const QByteArray otherBank2 = readAll(ProjectLayout::bank2File(other));
    // The projects' images differ, so a mix-up between the runs would show in the dumps.
    QVERIFY(siteBank2 != otherBank2);
    QCOMPARE(simSite.regions().value(QStringLiteral("0x80000.bin")), siteBank2);
    QCOMPARE(simOther.regions().value(QStringLiteral("0x80000.bin")), otherBank2);
    // Each project's log holds only its own run.
    QCOMPARE(folder.log().size(), 1);
    QCOMPARE(folder.log()[0].split('\t').mid(1), loggedConfiguration(simSite.address(), folder.project()));
    QCOMPARE(folder.log(QStringLiteral("Other")).size(), 1);
    QCOMPARE(folder.log(QStringLiteral("Other"))[0].split('\t').mid(1), loggedConfiguration(simOther.address(), other));
}

void TestCliUpdate::manyAddressesFromAFileAtOnce()
{
    ProgramFolder folder;
    // Four emulators, each on an address of its own.
    GatewaySimProcess sims[4];
    QStringList addresses;
    // The list has a comment line, a blank line and a trailing comment after each address, all of
    // which the cli must skip.
    QByteArray list = "# the site's gateways\n\n";
    for (GatewaySimProcess& sim : sims) {
        QVERIFY(sim.start());
        addresses << sim.address();
        list += sim.address().toUtf8() + "   # hall\n";
    }
    const QString file = folder.dir.filePath(QStringLiteral("gateways.txt"));
    QVERIFY(writeAll(file, list));
    const Run r = folder.update(
        QStringList{QStringLiteral("--addresses"), file, QStringLiteral("--jobs"), QStringLiteral("4")}
        + kConfigurationWithReadBack);
    if (echoRefused(r))
        QSKIP("ICMP echo is not permitted here");
    for (GatewaySimProcess& sim : sims)
        QVERIFY(sim.stop());
    QCOMPARE(r.code, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.takeLast(), QStringLiteral("4 of 4 devices updated"));
    QStringList expected;
    for (const QString& a : addresses)
        expected << a + QStringLiteral(": ok");
    // Completion order varies, so both lists are sorted before comparing.
    lines.sort();
    expected.sort();
    QCOMPARE(lines, expected);

    const QByteArray bank2 = readAll(ProjectLayout::bank2File(folder.project()));
    for (GatewaySimProcess& sim : sims)
        QCOMPARE(sim.regions().value(QStringLiteral("0x80000.bin")), bank2);
    QStringList logged;
    for (const QString& line : folder.log())
        logged << line.section(QLatin1Char('\t'), 1).section(QLatin1Char('\t'), 1);
    QStringList wanted;
    // mid(1) drops the address field to match the log lines trimmed above.
    for (const QString& a : addresses)
        wanted << loggedConfiguration(a, folder.project()).mid(1).join(QLatin1Char('\t'));
    QCOMPARE(folder.log().size(), 4);
    QCOMPARE(logged, wanted); // the same fields for every address
    for (const QString& a : addresses)
        QCOMPARE(folder.log().filter(QStringLiteral("\taddress=%1\t").arg(a)).size(), 1);
}

void TestCliUpdate::secondRunOnOneAddressIsRefused()
{
    ProgramFolder folder;
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // Another run holds the device.
    QLockFile other(updateLockPath(sim.address()));
    QVERIFY(other.tryLock(0));
    const Run r = folder.update({QStringLiteral("--address"), sim.address()});
    QVERIFY(sim.stop());
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("%1: another update of this device is running (process %2)\n"
                                   "0 of 1 devices updated\n")
                        .arg(sim.address())
                        .arg(QCoreApplication::applicationPid()));
    QVERIFY(sim.regions().isEmpty());
}

void TestCliUpdate::stoppedRunStopsItsUpdater_data()
{
    // One row ends the cli with terminate, the other with kill.
    QTest::addColumn<bool>("killed");
    QTest::newRow("SIGTERM: it stops the updater and logs") << false;
    QTest::newRow("SIGKILL: the updater ends with it") << true;
}

void TestCliUpdate::stoppedRunStopsItsUpdater()
{
#ifndef Q_OS_LINUX
    QSKIP("looks for the updater's process in /proc");
#endif
    QFETCH(bool, killed);
    ProgramFolder folder;
    // Canonical, since processesOf compares against the /proc exe link exactly.
    const QString updater = QFileInfo(updaterProgramPath(folder.dir.path())).canonicalFilePath();
    // Echo answers there but no device does: the updater waits for it.
    const QString silent = randomLoopbackAddress();
    QProcess p;
    folder.start(p, {QStringLiteral("--address"), silent, QStringLiteral("--option"), QStringLiteral("firmware")});
    // Waits up to 20 s for the updater to appear, or for the cli to end early.
    QTRY_VERIFY_WITH_TIMEOUT(!processesOf(updater).isEmpty() || p.state() == QProcess::NotRunning, 20000);
    // An early end is accepted only as the no-echo case; otherwise the cli must still be running.
    if (p.state() == QProcess::NotRunning && echoRefused(ProgramFolder::finish(p)))
        QSKIP("ICMP echo is not permitted here");
    QVERIFY(p.state() == QProcess::Running);
    // Past its start: a parent gone before the updater asked to end with it goes unnoticed.
    QTest::qWait(500);
    if (killed) {
        // After a kill the cli cannot clean up, so the only check is that the updater is gone
        // within 5 s.
        p.kill();
        ProgramFolder::finish(p);
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(updater).isEmpty(), 5000);
        return;
    }
    // On terminate the cli reports the device as interrupted and exits 1, and the updater is
    // already gone when it ends.
    p.terminate();
    const Run r = ProgramFolder::finish(p);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("%1: interrupted\n0 of 1 devices updated\n").arg(silent));
    QVERIFY(processesOf(updater).isEmpty());
    QCOMPARE(folder.log().size(), 1);
    // Index 4 of the log line is the result field.
    QCOMPARE(folder.log()[0].split('\t').value(4), QStringLiteral("result=interrupted"));
}

QTEST_GUILESS_MAIN(TestCliUpdate)
#include "tst_cli_update.moc"
