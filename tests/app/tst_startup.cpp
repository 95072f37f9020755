/*
 * Tests Start_Up, which fills an AppState from a program folder. It creates the standard
 * subfolders, sets the paths, and reads the settings and language files. It also resets
 * per-session state, removes temporary files left by writes that were killed, and reopens the
 * stored configuration when that folder still exists. Each test builds its own temporary folder
 * and writes only what it needs: settings through writeSettings, a FIFO, a folder or empty .tmp
 * files. It then calls Start_Up once and checks the resulting state and the returned list of
 * problems. The last tests cover the version-check flag and the maker web addresses.
 */
#include "core/app/AppState.h"
#include "core/app/MakerSite.h"
#include "core/app/Startup.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/settings/Settings.h"

#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// QVERIFY inside this helper returns only from the helper. The caller keeps running, although the
// test is already marked failed.
void writeSettingsFile(const QString& folder, const Settings& s)
{
    QVERIFY(writeSettings(joinPath(folder, ProjectLayout::settingsFileName()), s).ok);
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartInEmptyFolder()
    {
        QTemporaryDir dir;
        AppState s;
        // These stale values are set first so the checks below show that Start_Up replaces them
        // rather than keeping them.
        s.Project_Name = QStringLiteral("stale");
        s.Update_Option = 2;
        s.Read_Back = false;
        s.rowClipboard.cells = {QStringLiteral("x")};
        Start_Up(s, dir.path());

        for (const QString& name : {ProjectLayout::masterFolderName(), ProjectLayout::projectsFolderName(),
                                    ProjectLayout::languageFolderName()})
            QVERIFY2(QFileInfo(dir.filePath(name)).isDir(), qPrintable(name));
        // Exe_Path is the given folder written with native separators.
        QCOMPARE(s.Exe_Path, QDir::toNativeSeparators(dir.path()));
        QCOMPARE(s.Projects_Path, joinPath(s.Exe_Path, ProjectLayout::projectsFolderName()));
        QVERIFY(s.Project_Name.isEmpty());
        QVERIFY(!s.projectOpen());
        // With no settings file, the stored values come from the defaults.
        QCOMPARE(s.Last_IP_Address, QStringLiteral("192.168.2.205"));
        QCOMPARE(s.Language, QStringLiteral("English"));
        QCOMPARE(s.Update_Option, 0);
        QVERIFY(s.Read_Back);
        QVERIFY(s.rowClipboard.empty());
        QCOMPARE(s.SW_Title, QStringLiteral("Tarvex - Configurator KX48R21 Serial / LoRaWAN Gateway "));
        QCOMPARE(s.SW_Code, QStringLiteral("KX48R21"));
        QCOMPARE(s.SW_Desc, QStringLiteral("Serial / LoRaWAN Gateway - Converter"));
        // With no language file, the built-in text catalogue is used, with all 5600 entries.
        QCOMPARE(s.catalogue.size(), 5600);
        QCOMPARE(s.catalogue.text(18), QStringLiteral("Error! Project not Valid"));
        // The check needs both stored flags, as versionCheckFlags shows, and the defaults leave it
        // off.
        QVERIFY(!Version_Check_Enabled(s));
        // Nothing is written at start.
        QVERIFY(!QFile::exists(dir.filePath(ProjectLayout::settingsFileName())));
    }

    // A FIFO as the settings file and a folder as the language file: neither
    // holds the start up; both are reported, and the defaults are used.
    void unusableFilesAreReported()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(ProjectLayout::settingsFileName());
        const QString language = dir.filePath(ProjectLayout::languageFolderName() + QStringLiteral("/English.lng"));
        // A named pipe at the settings path would block a plain read until a writer appears.
        // Start_Up must therefore notice the file kind instead of opening it.
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        // mkpath turns the language file's own path into a folder.
        QVERIFY(QDir().mkpath(language));
        AppState s;
        // The problems come back in order: the settings file first, then the language file.
        const QStringList problems = Start_Up(s, dir.path());
        QCOMPARE(problems, (QStringList{QStringLiteral("Cannot read %1: it is a FIFO, not a file").arg(settings),
                                        QStringLiteral("Cannot read %1: it is a folder, not a file").arg(language)}));
        // Even after both problems, the default settings and built-in texts are in place.
        QCOMPARE(s.Last_IP_Address, QStringLiteral("192.168.2.205"));
        QCOMPARE(s.catalogue.text(18), QStringLiteral("Error! Project not Valid"));
    }

    // What writes killed in an earlier run left beside their files goes at
    // start, in the configurations as beside the settings; the files of a
    // writer that still runs stay.
    void removesLeftoversOfKilledWrites()
    {
        QTemporaryDir dir;
        const QString project = joinPath(dir.filePath(ProjectLayout::projectsFolderName()), QStringLiteral("Plant"));
        QVERIFY(QDir().mkpath(project));
        // The .tmp suffix carries a process id. endedProcessId gives one that no longer runs, and
        // getppid gives the test's parent, which is alive throughout the test. Only files whose
        // writer is gone may be removed.
        const QString ended = QString::number(endedProcessId());
        const QString running = QString::number(::getppid());
        // One leftover sits in a configuration folder and one beside the settings file, so both
        // places are cleaned.
        const QStringList leftovers{joinPath(project, ProjectLayout::loRaWANGatewayFileName() + ".tmp" + ended + ".1"),
                                    dir.filePath(ProjectLayout::settingsFileName() + ".tmp" + ended + ".2")};
        const QString inProgress = joinPath(project, ProjectLayout::parGenFileName() + ".tmp" + running + ".3");
        // The files are left empty, because only their names matter here.
        for (const QString& path : leftovers + QStringList{inProgress}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        AppState s;
        Start_Up(s, dir.path());
        for (const QString& path : leftovers)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(QFile::exists(inProgress));
    }

    void existingFoldersAreKept()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(ProjectLayout::masterFolderName())));
        QFile fw(dir.filePath(ProjectLayout::masterFolderName() + QStringLiteral("/fw.sim")));
        QVERIFY(fw.open(QIODevice::WriteOnly));
        fw.close();
        AppState s;
        // The trailing slash is dropped, so Exe_Path still equals the folder without it.
        Start_Up(s, dir.path() + QStringLiteral("/"));
        QCOMPARE(s.Exe_Path, QDir::toNativeSeparators(dir.path()));
        // The file inside the existing folder survives, so an existing folder is neither replaced
        // nor emptied.
        QVERIFY(QFile::exists(dir.filePath(ProjectLayout::masterFolderName() + QStringLiteral("/fw.sim"))));
    }

    void reopensStoredConfiguration_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("open");
        QTest::newRow("folder present") << "Plant" << true << true;
        // The name is stored, but its folder is missing, so nothing is opened.
        QTest::newRow("folder deleted") << "Plant" << false << false;
        QTest::newRow("none stored") << "" << false << false;
    }
    void reopensStoredConfiguration()
    {
        QFETCH(QString, stored);
        QFETCH(bool, folderExists);
        QFETCH(bool, open);
        QTemporaryDir dir;
        Settings saved;
        saved.Project_Name = stored;
        saved.Last_IP_Address = QStringLiteral("10.9.8.7");
        writeSettingsFile(dir.path(), saved);
        // Only an empty folder is made, which is enough for the configuration to count as open.
        if (folderExists)
            QVERIFY(QDir().mkpath(dir.filePath(ProjectLayout::projectsFolderName() + QLatin1Char('/') + stored)));

        AppState s;
        Start_Up(s, dir.path());
        QCOMPARE(s.projectOpen(), open);
        QCOMPARE(s.Project_Name, stored); // kept either way, written back on close
        QCOMPARE(s.Last_IP_Address, QStringLiteral("10.9.8.7"));
        if (open) {
            // Project_Path is built under Projects_Path, and ParGen_File is built from
            // Project_Path.
            QCOMPARE(s.Project_Path, joinPath(s.Projects_Path, stored));
            QCOMPARE(s.ParGen_File, joinPath(s.Project_Path, ProjectLayout::parGenFileName()));
        }
    }

    // A stored name that points outside PROJECTS opens nothing there or elsewhere.
    void unsafeStoredConfiguration()
    {
        QTemporaryDir dir;
        Settings saved;
        // ".." would lead out of PROJECTS to its parent. Unlike a deleted folder, the name is
        // cleared instead of being kept.
        saved.Project_Name = QStringLiteral("..");
        writeSettingsFile(dir.path(), saved);
        AppState s;
        Start_Up(s, dir.path());
        QVERIFY(!s.projectOpen());
        QVERIFY(s.Project_Name.isEmpty());
    }

    void versionCheckFlags_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void versionCheckFlags()
    {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        QTemporaryDir dir;
        Settings saved;
        saved.Enable_Internet = internet;
        saved.Enable_Update = update;
        writeSettingsFile(dir.path(), saved);
        AppState s;
        Start_Up(s, dir.path());
        // The check is enabled only when both stored flags are true, as in the "both" row.
        QCOMPARE(Version_Check_Enabled(s), internet && update);
    }

    void makerPages()
    {
        // The addresses are checked part by part: path, query, fragment and host.
        QCOMPARE(makerHomeUrl().path(), QStringLiteral("/HOME/default.asp"));
        QCOMPARE(makerHomeUrl().query(), QStringLiteral("frompg=KX48R21"));
        QCOMPARE(makerDownloadUrl().path(), QStringLiteral("/Home/download/download.asp"));
        QCOMPARE(makerDownloadUrl().fragment(), QStringLiteral("GW48R21"));
        QCOMPARE(makerHomeUrl().host(), QString::fromLatin1(kMakerHost));
        QCOMPARE(makerDownloadUrl().host(), QString::fromLatin1(kMakerHost));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
