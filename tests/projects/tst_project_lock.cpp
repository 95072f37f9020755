/*
 * Covers the locks around a configuration: the open lock that keeps a second configurator out, the
 * write lock between writers of one folder, the file stamp that tells whether a file changed, and
 * two command-line imports running at once. Opening goes through Open_Configuration and
 * Restore_Configuration on the shared appState(), and an empty name closes the open configuration.
 * A holder outside this program is modelled by a QLockFile on the path ProjectLayout gives. The
 * import test starts two CLI processes together and then reads the merged device list back.
 */
#include "core/app/AppState.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/FileStamp.h"
#include "core/projects/ProjectLock.h"
#include "core/projects/ProjectManagement.h"
#include "core/projects/Projects.h"

#include "CliRun.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Truncate makes a shorter write replace the old content completely.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString makeConfiguration(const QString& name)
{
    const QString path = joinPath(appState().Projects_Path, name);
    // QVERIFY returns on failure, which only compiles in a function returning void, so the check
    // runs inside a lambda. The path is returned either way.
    [&] { QVERIFY(QDir().mkpath(path)); }();
    return path;
}

// One device per file, each with its own EUI, so that each import can be found afterwards.
QByteArray serverCsv(int first, int count)
{
    QByteArray csv = "dev_eui,join_eui,name,app_key,dev_addr\n";
    // Each row's EUI is 70B3D57ED followed by first+i as seven hex digits, and dev_addr is 2601
    // followed by four hex digits. For first = 0x100 the row starts with 70B3D57ED0000100 and has
    // the address 26010100.
    for (int i = 0; i < count; ++i)
        csv += QStringLiteral("70B3D57ED%1,0000000000000000,n %2,00112233445566778899AABBCCDDEEFF,2601%3\n")
                   .arg(first + i, 7, 16, QLatin1Char('0'))
                   .arg(first + i)
                   .arg(first + i, 4, 16, QLatin1Char('0'))
                   .toLatin1();
    return csv;
}
} // namespace

// Two writers of one configuration never mix, and a second configurator is
// told when the configuration is open elsewhere.
class TestProjectLock : public QObject {
    Q_OBJECT
private slots:
    void secondConfiguratorIsRefused()
    {
        TempProgramFolder folder;
        const QString path = makeConfiguration(QStringLiteral("Plant"));
        // Another configurator holds it: the same lock file, held apart from ours.
        QLockFile other(ProjectLayout::openLockFile(path));
        // tryLock(0) tries once without waiting. A separate QLockFile object on the same path
        // plays the second program.
        QVERIFY(other.tryLock(0));

        QVERIFY(!Open_Configuration(appState(), QStringLiteral("Plant")));
        QVERIFY(!appState().projectOpen());
        // Restore_Configuration reopens by Project_Name, so the name is set by hand to show that
        // this path is refused as well.
        appState().Project_Name = QStringLiteral("Plant");
        QVERIFY(!Restore_Configuration(appState()));
        QVERIFY(!appState().projectOpen());

        other.unlock();
        QVERIFY(Open_Configuration(appState(), QStringLiteral("Plant")));
        QCOMPARE(appState().Project_Path, path);
        // Now ours: another one would be refused, and closing lets it go.
        QLockFile third(ProjectLayout::openLockFile(path));
        // Our open configuration now holds the lock, so any other holder fails at once.
        QVERIFY(!third.tryLock(0));
        // An empty name closes the open configuration, which must release its lock.
        QVERIFY(Open_Configuration(appState(), QString()));
        QVERIFY(third.tryLock(0));
    }

    // Renaming or copying the open configuration must not leave a lock that
    // would keep this very program out.
    void openConfigurationRenamedAndCopied()
    {
        TempProgramFolder folder;
        makeConfiguration(QStringLiteral("A"));
        QVERIFY(Open_Configuration(appState(), QStringLiteral("A")));
        QCOMPARE(Duplicate_Project(appState(), QStringLiteral("A"), QStringLiteral("Copy")).entry, -1);
        // The copy must not carry the lock file over, or opening it later would be refused as held
        // elsewhere.
        QVERIFY(!QFileInfo::exists(ProjectLayout::openLockFile(joinPath(appState().Projects_Path, "Copy"))));
        QCOMPARE(Rename_Project(appState(), QStringLiteral("A"), QStringLiteral("B")).entry, -1);
        QVERIFY(appState().projectOpen());
        // Opening Copy and then B, the renamed open one, must both succeed, so neither folder may
        // keep a lock left behind by this program.
        QVERIFY(Open_Configuration(appState(), QStringLiteral("Copy")));
        QVERIFY(Open_Configuration(appState(), QStringLiteral("B")));
    }

    void writersWaitForEachOther()
    {
        QTemporaryDir project;
        // The lock is kept in a unique_ptr so that it can be released at a chosen point with
        // reset.
        auto first = std::make_unique<ProjectWriteLock>(project.path());
        QVERIFY(first->held());
        // Another writer is refused while the first one writes, even after waiting a while...
        QVERIFY(!ProjectWriteLock(project.path(), 0).held());
        QVERIFY(!ProjectWriteLock(project.path(), 100).held());
        // ...and gets it once the first has finished.
        first.reset();
        // Once the first lock is destroyed, a writer gets the lock without waiting.
        QVERIFY(ProjectWriteLock(project.path(), 0).held());
    }

    void fileStamp_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("changed");
        // An empty QByteArray means the file is absent at that moment, not that it is empty.
        QTest::newRow("untouched") << QByteArray("<a/>") << QByteArray("<a/>") << false;
        QTest::newRow("rewritten") << QByteArray("<a/>") << QByteArray("<b/>") << true;
        QTest::newRow("made") << QByteArray() << QByteArray("<b/>") << true;
        QTest::newRow("removed") << QByteArray("<a/>") << QByteArray() << true;
        QTest::newRow("still missing") << QByteArray() << QByteArray() << false;
    }
    void fileStamp()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.xml"));
        FileStamp stamp;
        // A stamp that has taken nothing reports no change.
        QVERIFY(!stamp.changedSince(file));
        if (!before.isEmpty())
            writeAll(file, before);
        stamp.take(file);
        // Even in the untouched row the file is removed and written again, so a recreated file
        // with the same bytes must count as unchanged.
        QFile::remove(file);
        if (!after.isEmpty())
            writeAll(file, after);
        QCOMPARE(stamp.changedSince(file), changed);
    }

    // Two imports at once into one configuration: both sets end up in it.
    void twoImportsAtOnce()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("P"));
        QVERIFY(QDir().mkpath(project));
        // A saved ParGen file makes the folder a complete configuration before the imports run.
        QVERIFY(ParGenFile::write(ProjectLayout::parGenFile(project), ParGenForm()).ok);
        constexpr int kEach = 300;
        writeAll(dir.filePath(QStringLiteral("a.csv")), serverCsv(0x100, kEach));
        // The two EUI ranges, 0x100 to 0x22B and 0x800 to 0x92B, do not overlap, so each of the
        // 600 rows must become its own device.
        writeAll(dir.filePath(QStringLiteral("b.csv")), serverCsv(0x800, kEach));

        QList<QProcess*> runs;
        // Both processes are started before either is waited on, so the two imports run at the
        // same time against one folder. KX_CLI names the program that is started.
        for (const char* csv : {"a.csv", "b.csv"}) {
            auto* p = new QProcess(this);
            p->start(QStringLiteral(KX_CLI),
                     {QStringLiteral("devices"), QStringLiteral("import"), project, dir.filePath(QLatin1String(csv)),
                      QStringLiteral("--default"), QStringLiteral("DiagTimeOut=1000")});
            runs << p;
        }
        for (QProcess* p : runs) {
            // Each run gets up to 60 seconds and must report all 300 of its rows as imported.
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(p->readAllStandardOutput(), QByteArray("imported 300, updated 0, skipped 0\n"));
            delete p;
        }
        LoRaDeviceList list;
        QVERIFY(Load_Configuration(ProjectLayout::loRaWANGatewayFile(project), list, true).ok);
        QStringList euis;
        // Slots not in use are skipped, and EUIs are upper-cased before they are compared below.
        for (int slot = 0; slot < list.size(); ++slot)
            if (list[slot].inUse())
                euis << list[slot].FDeviceEUI.toUpper();
        // A count of 600 means neither import overwrote the other's devices. The two contains
        // checks look for the first EUI of each file.
        QCOMPARE(euis.size(), 2 * kEach);
        QVERIFY(euis.contains(QStringLiteral("70B3D57ED0000100")));
        QVERIFY(euis.contains(QStringLiteral("70B3D57ED0000800")));
    }
};

QTEST_GUILESS_MAIN(TestProjectLock)
#include "tst_project_lock.moc"
