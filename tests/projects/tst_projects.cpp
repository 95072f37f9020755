/*
 * Exercises the project functions against a throwaway program folder: checking names, creating a
 * project, listing project folders, searching an open list, and opening, closing and restoring a
 * configuration. Each test that touches disk first constructs a TempProgramFolder, and every path
 * is then taken from appState().Projects_Path, so the helpers in the anonymous namespace are
 * called only after that object exists. All tests read and write the one shared appState(),
 * checking both its fields and the folder's contents after each call. Data-driven slots pair a
 * _data function, which adds columns and rows, with a slot that fetches them by column name.
 */
#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/projects/ProjectNames.h"
#include "core/projects/Projects.h"

#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {
// Creates each named folder, with any missing parents, under the current Projects_Path; a failed
// QVERIFY records the failure and returns from this helper, not from the calling test.
void makeFolders(const QStringList& names)
{
    for (const QString& n : names)
        QVERIFY(QDir().mkpath(joinPath(appState().Projects_Path, n)));
}

// Creates an empty file at path, or truncates one already there; the file closes when f leaves
// scope.
void makeFile(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Plant 1" << true;
        // Leading and trailing blanks are accepted unchanged, and dots are refused only when the
        // whole name is "." or "..", so "..." passes.
        QTest::newRow("blanks kept") << " a " << true;
        QTest::newRow("dots inside") << "v1.2" << true;
        QTest::newRow("three dots") << "..." << true;
        // A non-ASCII letter does not make a name unsafe.
        QTest::newRow("accented") << QString::fromUtf8("Citt\xC3\xA0") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        // Path separators of either kind, control characters such as tab and newline, and DEL
        // (0x7F) each make a name unsafe.
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("newline") << "a\n" << false;
        QTest::newRow("delete") << QString(QChar(0x7F)) << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeProjectName(name), safe);
    }

    void createErrors_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        // Each row gives the folders present beforehand, the name to create and the error entry
        // Create_Project must return.
        QTest::newRow("empty") << QStringList() << "" << kErrNameEmpty;
        QTest::newRow("exists") << QStringList{"Plant"} << "Plant" << kErrNameExists;
        // The existence check ignores case, so "pLANT" collides with the folder "Plant".
        QTest::newRow("exists in another case") << QStringList{"Plant"} << "pLANT" << kErrNameExists;
        QTest::newRow("separator") << QStringList() << "sub/dir" << kErrNameNotValid;
        QTest::newRow("parent folder") << QStringList() << ".." << kErrNameNotValid;
        QTest::newRow("current folder") << QStringList() << "." << kErrNameNotValid;
        QTest::newRow("control character") << QStringList() << "a\x01" << kErrNameNotValid;
    }
    void createErrors()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(int, entry);
        TempProgramFolder folder;
        makeFolders(existing);
        // Snapshot of the whole program folder, taken after the existing folders are made, so a
        // refused create must leave it exactly as it was.
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QCOMPARE(Create_Project(appState(), name).entry, entry);
        // A refused create neither opens a project nor sets its name, and the listing still shows
        // only the folders made beforehand.
        QVERIFY(!appState().projectOpen());
        QVERIFY(appState().Project_Name.isEmpty());
        QCOMPARE(Load_Existing_Configuration(appState().Projects_Path), existing);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A plain file of that name blocks the folder just as well.
    void createOverPlainFile()
    {
        TempProgramFolder folder;
        makeFile(joinPath(appState().Projects_Path, QStringLiteral("Taken")));
        QCOMPARE(Create_Project(appState(), QStringLiteral("Taken")).entry, kErrNameExists);
    }

    void createWithoutProjectsFolder()
    {
        TempProgramFolder folder;
        // With the projects folder gone, creation fails with kErrFolderNotMade, the reason passed
        // back through the pointer is the system text for ENOENT, and the folder is not made
        // again.
        QVERIFY(QDir(appState().Projects_Path).removeRecursively());
        QString reason;
        QCOMPARE(Create_Project(appState(), QStringLiteral("Plant"), &reason).entry, kErrFolderNotMade);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(!QFileInfo::exists(appState().Projects_Path));
    }

    void createOpensNewConfiguration()
    {
        TempProgramFolder folder;
        AppState& s = appState();
        const QString name = QStringLiteral(" Plant 2 "); // used as typed
        QCOMPARE(Create_Project(s, name), CheckFailure());
        // The expected folder keeps the name's leading and trailing blanks.
        const QString path = joinPath(s.Projects_Path, name);
        // A new project holds only its bin folder; no files are written at creation.
        QVERIFY(QFileInfo(joinPath(path, ProjectLayout::binFolderName())).isDir());
        QCOMPARE(QDir(path).entryList(QDir::Files), QStringList());
        QCOMPARE(s.Project_Name, name);
        QCOMPARE(s.Project_Path, path);
        QCOMPARE(s.ParGen_File, joinPath(path, ProjectLayout::parGenFileName()));
        QCOMPARE(s.LoRaWAN_Gateway_File, joinPath(path, ProjectLayout::loRaWANGatewayFileName()));
        // Creating also opens the configuration: name, path, ParGen and gateway file paths are
        // set, and 27 reserved file paths are listed, the last being KNX_SetAccess.xml inside the
        // project.
        QCOMPARE(s.Reserved_Files.size(), 27);
        QCOMPARE(s.Reserved_Files.last(), joinPath(path, QStringLiteral("KNX_SetAccess.xml")));
        QCOMPARE(openConfigurationName(s), name);
    }

    void listing()
    {
        TempProgramFolder folder;
        QCOMPARE(Load_Existing_Configuration(appState().Projects_Path), QStringList());
        // Folders come back sorted without regard to case, "A" before "b"; plain files such as
        // notes.txt are left out, and a folder that does not exist gives an empty list.
        makeFolders({"b", "A", "c"});
        makeFile(joinPath(appState().Projects_Path, QStringLiteral("notes.txt")));
        QCOMPARE(Load_Existing_Configuration(appState().Projects_Path), (QStringList{"A", "b", "c"}));
        QCOMPARE(Load_Existing_Configuration(joinPath(folder.path(), QStringLiteral("missing"))), QStringList());
    }

    void search_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::newRow("exact") << "Beta" << 1;
        QTest::newRow("other case") << "BETA" << 1;
        QTest::newRow("first of two matches") << "alpha" << 0;
        QTest::newRow("missing") << "Gamma" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("prefix only") << "Bet" << -1;
    }
    void search()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        // Names match whole and without regard to case, and the first match wins: "alpha" finds
        // "Alpha" at 0 before "ALPHA" at 2, while a prefix or an empty name gives -1.
        const QStringList list{"Alpha", "Beta", "ALPHA"};
        QCOMPARE(Search_Open_Conf(list, name), position);
    }

    void openAndClose()
    {
        TempProgramFolder folder;
        AppState& s = appState();
        makeFolders({"One"});
        Open_Configuration(s, QStringLiteral("One"));
        QCOMPARE(s.Project_Path, joinPath(s.Projects_Path, QStringLiteral("One")));
        QCOMPARE(s.ParGen_File, joinPath(s.Project_Path, ProjectLayout::parGenFileName()));
        QCOMPARE(openConfigurationName(s), QStringLiteral("One"));

        // An empty name closes the configuration and clears its name and every derived file path.
        Open_Configuration(s, QString());
        QVERIFY(!s.projectOpen());
        QVERIFY(s.Project_Name.isEmpty());
        QCOMPARE(openConfigurationName(s), QString());
        QVERIFY(s.ParGen_File.isEmpty());
        QVERIFY(s.LoRaWAN_Gateway_File.isEmpty());
        QVERIFY(s.Reserved_Files.isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("open");
        QTest::newRow("folder exists") << "Kept" << true;
        QTest::newRow("folder deleted") << "Gone" << false;
        QTest::newRow("plain file") << "file.txt" << false;
        QTest::newRow("no name") << "" << false;
        QTest::newRow("parent folder") << ".." << false;
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, open);
        TempProgramFolder folder;
        AppState& s = appState();
        makeFolders({"Kept"});
        makeFile(joinPath(s.Projects_Path, QStringLiteral("file.txt")));
        // Restore_Configuration opens the stored name only when it names an existing folder under
        // Projects_Path; a deleted folder, a plain file, an empty name or ".." leaves the project
        // closed.
        s.Project_Name = stored;
        Restore_Configuration(s);
        QCOMPARE(s.projectOpen(), open);
        // The stored name is kept even when the project is not opened.
        QCOMPARE(s.Project_Name, stored);
        if (open)
            QCOMPARE(s.Project_Path, joinPath(s.Projects_Path, stored));
    }
};

QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
