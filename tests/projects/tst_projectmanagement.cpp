/*
 * Tests the configuration folder operations: duplicate, rename, delete and create. Each runs
 * inside a fresh TempProgramFolder whose Projects_Path holds folders made by makeProject. Results
 * are catalogue entry numbers, with -1 for success, and several calls take an optional QString
 * that receives the system's reason for a failure. Delete hands the folder to a trash function,
 * the desktop trash by default and an injected lambda in one test, and refuses to delete the open
 * configuration. The last test mounts a small tmpfs over the projects folder and remounts it
 * read-only, so that every operation fails with EROFS.
 */
#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/projects/ProjectManagement.h"
#include "core/projects/Projects.h"

#include "core/common/AtomicFile.h"

#include "SmallTmpfs.h"
#include "TempProgramFolder.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {
QString folderOf(const QString& name) { return joinPath(appState().Projects_Path, name); }

// Each project gets a bin folder, a ParGen file holding its own name, and a three-byte bank file.
// The name in the ParGen file lets a copy or rename be traced back to its source.
void makeProject(const QString& name)
{
    QVERIFY(QDir().mkpath(joinPath(folderOf(name), ProjectLayout::binFolderName())));
    QFile f(joinPath(folderOf(name), ProjectLayout::parGenFileName()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<ParGen>" + name.toUtf8() + "</ParGen>");
    f.close();
    QFile b(ProjectLayout::bank1File(folderOf(name)));
    QVERIFY(b.open(QIODevice::WriteOnly));
    // The length is passed so the leading zero byte is kept; the constructor without a length
    // would stop at that byte and give an empty array.
    b.write(QByteArray("\x00\x01\x02", 3));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the desktop trash at `dataHome` for one test.
auto trashIn(const QString& dataHome)
{
    // The old value is captured so that the guard can put it back when the caller's variable goes
    // out of scope. The desktop trash lives under $XDG_DATA_HOME/Trash, which is why a deleted
    // folder turns up under share/Trash/files.
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    return qScopeGuard([old] { qputenv("XDG_DATA_HOME", old); });
}
} // namespace

class TestProjectManagement : public QObject {
    Q_OBJECT
private slots:
    void nameRules_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("renameEntry");
        QTest::addColumn<int>("duplicateEntry");
        // The two entry columns differ only in the row where the target is the source's own name
        // in other case.
        QTest::newRow("new name") << "Gamma" << -1 << -1;
        QTest::newRow("empty") << "" << kErrNameEmpty << kErrNameEmpty;
        QTest::newRow("path") << "a/b" << kErrNameNotValid << kErrNameNotValid;
        QTest::newRow("dot dot") << ".." << kErrNameNotValid << kErrNameNotValid;
        QTest::newRow("taken") << "Beta" << kErrNameExists << kErrNameExists;
        // Names are compared regardless of case, so BETA clashes with Beta.
        QTest::newRow("taken in other case") << "BETA" << kErrNameExists << kErrNameExists;
        // Its own name in other letters: the same folder, renamed in place.
        QTest::newRow("own name, other case") << "ALPHA" << -1 << kErrNameExists;
    }
    void nameRules()
    {
        QFETCH(QString, to);
        QFETCH(int, renameEntry);
        QFETCH(int, duplicateEntry);
        {
            TempProgramFolder program;
            makeProject("Alpha");
            makeProject("Beta");
            QCOMPARE(Duplicate_Project(appState(), "Alpha", to).entry, duplicateEntry);
            if (duplicateEntry < 0)
                QCOMPARE(readAll(joinPath(folderOf(to), ProjectLayout::parGenFileName())),
                         QByteArray("<ParGen>Alpha</ParGen>"));
        }
        {
            TempProgramFolder program;
            makeProject("Alpha");
            makeProject("Beta");
            QCOMPARE(Rename_Project(appState(), "Alpha", to).entry, renameEntry);
            // After a successful rename the target name is listed. A refused rename leaves it
            // listed only if it existed before, which among these rows is true only of Beta.
            QCOMPARE(Load_Existing_Configuration(appState().Projects_Path).contains(to),
                     renameEntry < 0 || to == "Beta");
            // Alpha's folder survives exactly when the rename was refused.
            QCOMPARE(QDir(folderOf("Alpha")).exists(), renameEntry >= 0);
        }
    }

    void renameOfTheOpenOneFollows()
    {
        TempProgramFolder program;
        makeProject("Alpha");
        Open_Configuration(appState(), "Alpha");
        QCOMPARE(Rename_Project(appState(), "Alpha", "Gamma").entry, -1);
        QCOMPARE(appState().Project_Name, QString("Gamma"));
        QCOMPARE(appState().Project_Path, folderOf("Gamma"));
        // The open configuration's paths follow the rename, and its ParGen file still holds the
        // content written for Alpha.
        QCOMPARE(appState().ParGen_File, joinPath(folderOf("Gamma"), ProjectLayout::parGenFileName()));
        QCOMPARE(readAll(appState().ParGen_File), QByteArray("<ParGen>Alpha</ParGen>"));
    }

    void duplicateCopiesEveryFile()
    {
        TempProgramFolder program;
        makeProject("Alpha");
        // An update log is placed in the source, and it must not reach the copy.
        QVERIFY(writeFileAtomically(ProjectLayout::updateLogFile(folderOf("Alpha")), "result=ok\n").ok);
        QCOMPARE(Duplicate_Project(appState(), "Alpha", "Copy").entry, -1);
        QCOMPARE(readAll(ProjectLayout::bank1File(folderOf("Copy"))), QByteArray("\x00\x01\x02", 3));
        QCOMPARE(readAll(ProjectLayout::bank1File(folderOf("Alpha"))), QByteArray("\x00\x01\x02", 3));
        // The copy has never been sent anywhere: the original's log stays with it.
        QVERIFY(!QFileInfo::exists(ProjectLayout::updateLogFile(folderOf("Copy"))));
        QVERIFY(QFileInfo::exists(ProjectLayout::updateLogFile(folderOf("Alpha"))));
        // A missing source fails and leaves no partial target behind.
        QCOMPARE(Duplicate_Project(appState(), "Missing", "Other").entry, kErrDuplicateFailed);
        QVERIFY(!QDir(folderOf("Other")).exists());
    }

    // The leftover of an interrupted write holds a whole file, keys
    // included: it is no part of the configuration and is not copied.
    void duplicateLeavesWriteLeftoversBehind()
    {
        TempProgramFolder program;
        makeProject("Alpha");
        // The .tmp suffixes mark leftovers of interrupted writes: one sits beside the gateway file
        // at the top level and one beside bank1 in bin. Both are created empty.
        for (const QString& leftover :
             {joinPath(folderOf("Alpha"), ProjectLayout::loRaWANGatewayFileName() + ".tmp4711.2"),
              ProjectLayout::bank1File(folderOf("Alpha")) + ".tmp4711.3"}) {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Duplicate_Project(appState(), "Alpha", "Copy").entry, -1);
        QStringList copied;
        for (QDirIterator it(folderOf("Copy"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            copied << QDir(folderOf("Copy")).relativeFilePath(it.next());
        copied.sort();
        // Only the ParGen file and the bank file may reach the copy. Sorting makes the comparison
        // independent of iteration order.
        QCOMPARE(copied, QStringList({ProjectLayout::parGenFileName(),
                                      ProjectLayout::binFolderName() + "/" + ProjectLayout::bank1FileName()}));
    }

    // A FIFO in the folder would block a plain read for ever: refused, with
    // the reason, and nothing of the copy is left.
    void duplicateRefusesSpecialFiles()
    {
        TempProgramFolder program;
        makeProject("Alpha");
        const QString fifo = joinPath(folderOf("Alpha"), "pipe");
        // Mode 0600 lets only the owner read and write the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString reason;
        QCOMPARE(Duplicate_Project(appState(), "Alpha", "Copy", &reason).entry, kErrDuplicateFailed);
        // The reason must name the offending entry.
        QVERIFY2(reason.contains(QLatin1String("pipe")), qPrintable(reason));
        QVERIFY(!QDir(folderOf("Copy")).exists());
    }

    void deleteMovesToTheTrash()
    {
        TempProgramFolder program;
        // restore is kept alive for the whole test, so the environment is set back when the test
        // ends.
        const auto restore = trashIn(joinPath(program.path(), "share"));
        QVERIFY(QDir().mkpath(joinPath(program.path(), "share")));
        makeProject("Alpha");
        makeProject("Beta");
        // Beta is opened so that the later delete can be checked against the open configuration.
        Open_Configuration(appState(), "Beta");
        QCOMPARE(Delete_Project(appState(), "Alpha").entry, -1);
        QVERIFY(!QDir(folderOf("Alpha")).exists());
        // The trash keeps the folder under its own name in share/Trash/files.
        QCOMPARE(readAll(ProjectLayout::parGenFile(joinPath(program.path(), "share/Trash/files/Alpha"))),
                 QByteArray("<ParGen>Alpha</ParGen>"));
        // The open one stays, in whatever case it is named.
        QCOMPARE(Delete_Project(appState(), "beta").entry, kErrOpenNotDeletable);
        QVERIFY(QDir(folderOf("Beta")).exists());
    }

    void deleteWithoutTrashDeletesNothing()
    {
        TempProgramFolder program;
        makeProject("Alpha");
        QStringList asked;
        // The lambda records each path it receives and refuses with its own reason, acting as a
        // system that has no trash.
        const auto noTrash = [&](const QString& path, QString* reason) {
            asked << path;
            *reason = QStringLiteral("no trash here");
            return false;
        };
        QString reason;
        QCOMPARE(Delete_Project(appState(), "Alpha", noTrash, &reason).entry, kErrTrashFailed);
        QCOMPARE(reason, QStringLiteral("no trash here"));
        QCOMPARE(asked, QStringList{folderOf("Alpha")});
        QCOMPARE(readAll(joinPath(folderOf("Alpha"), ProjectLayout::parGenFileName())),
                 QByteArray("<ParGen>Alpha</ParGen>"));
        // A name that is no configuration never reaches the trash.
        QCOMPARE(Delete_Project(appState(), "../" + ProjectLayout::projectsFolderName(), noTrash).entry,
                 kErrTrashFailed);
        // The path made of ../ and the projects folder name points at the projects folder itself.
        // It is refused before the trash function is called, so asked still holds only one path.
        QCOMPARE(asked.size(), 1);
    }

    // A folder the system refuses: the operation fails with the system's
    // reason and leaves every configuration as it was.
    void readOnlyProjectsFolderSaysWhy()
    {
        TempProgramFolder program;
        const QString projects = appState().Projects_Path;
        // SmallTmpfs mounts a file system over the projects folder. Where it cannot, whyNot gives
        // the cause and the test is skipped.
        SmallTmpfs tmpfs(projects);
        if (!tmpfs.isMounted())
            QSKIP(qPrintable(tmpfs.whyNot()));
        makeProject("Alpha");
        // The remount makes the same folder read-only, so every later write into it fails with
        // EROFS.
        QVERIFY(::mount(nullptr, QFile::encodeName(projects).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
                == 0);
        // strerror gives the system's text for EROFS, and each reason below must equal it exactly.
        const QString readOnly = QString::fromLocal8Bit(std::strerror(EROFS));

        QString reason;
        QCOMPARE(Rename_Project(appState(), "Alpha", "Beta", &reason).entry, kErrRenameFailed);
        QCOMPARE(reason, readOnly);
        reason.clear();
        QCOMPARE(Duplicate_Project(appState(), "Alpha", "Copy", &reason).entry, kErrDuplicateFailed);
        QCOMPARE(reason, readOnly);
        reason.clear();
        QCOMPARE(Create_Project(appState(), "Gamma", &reason).entry, kErrFolderNotMade);
        QCOMPARE(reason, readOnly);
        // Alpha is still the only configuration, so no operation left anything behind.
        QCOMPARE(Load_Existing_Configuration(projects), QStringList{"Alpha"});
    }
};

QTEST_GUILESS_MAIN(TestProjectManagement)
#include "tst_projectmanagement.moc"
