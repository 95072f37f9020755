/*
 * Tests how DataLocations chooses between a portable layout beside the program and an install, and
 * which folders each case uses. An install is recognised either by a shipped-data folder beside
 * bin or by a program folder it cannot write; its writable data then goes to per-user data and
 * config folders. The fixtures build temporary trees and pass user folders explicitly or through
 * XDG variables. Further cases run start-up, project creation and settings saving against an
 * install and compare the prefix tree before and after; others check the order in which firmware
 * and language folders are searched.
 */
#include "core/app/AppState.h"
#include "core/app/DataLocations.h"
#include "core/app/Startup.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/projects/Projects.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// DataLocations reports paths with native separators, so expected paths are converted before they
// are compared.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    // On failure, the QTest macros return from this helper only; the calling test goes on, though
    // it is already marked failed.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every path below a folder, to show that nothing was written into it.
QStringList tree(const QString& folder)
{
    QStringList paths;
    // Hidden entries are included and subfolders walked, so any file written into the folder
    // shows; sorting makes two listings comparable.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

// A temporary prefix laid out as an install: <root>/prefix/bin and
// <root>/prefix/share/kx48r21, and the user's folders beside it.
struct InstallFixture {
    // Each fixture gets its own temporary root, which is removed when the fixture is destroyed.
    QTemporaryDir root;
    QString bin() const { return root.filePath(QStringLiteral("prefix/bin")); }
    QString shared() const { return root.filePath(QStringLiteral("prefix/share/kx48r21")); }
    DataLocations::UserFolders user() const
    {
        // Passed in place of the environment's user folders; the expected paths in userData() and
        // userConfig() show the application folder appended to them.
        return {root.filePath(QStringLiteral("home/data")), root.filePath(QStringLiteral("home/config"))};
    }
    QString userData() const { return root.filePath(QStringLiteral("home/data/kx48r21")); }
    QString userConfig() const { return root.filePath(QStringLiteral("home/config/kx48r21")); }
    // Creates bin and the shipped language and master folders; the existence of the shipped folder
    // is what marks this layout as an install.
    void make() const
    {
        QVERIFY(QDir().mkpath(bin()));
        QVERIFY(QDir().mkpath(joinPath(shared(), ProjectLayout::languageFolderName())));
        QVERIFY(QDir().mkpath(joinPath(shared(), ProjectLayout::masterFolderName())));
    }
    DataLocations locations() const { return DataLocations::forProgramFolder(bin(), user()); }
};
} // namespace

class TestDataLocations : public QObject {
    Q_OBJECT
private slots:
    void besideTheProgram()
    {
        QTemporaryDir dir;
        // The trailing slash checks that the program folder is normalised, since none of the
        // expected paths end in one.
        const DataLocations l = DataLocations::forProgramFolder(dir.path() + QStringLiteral("/"),
                                                                {dir.filePath("data"), dir.filePath("config")});
        const QString exe = native(dir.path());
        QVERIFY(!l.installed());
        QCOMPARE(l.programFolder(), exe);
        QCOMPARE(l.dataFolder(), exe);
        QCOMPARE(l.configFolder(), exe);
        QCOMPARE(l.projectsFolder(), joinPath(exe, ProjectLayout::projectsFolderName()));
        QCOMPARE(l.languageFolder(), joinPath(exe, ProjectLayout::languageFolderName()));
        // A portable layout has no second language folder to search.
        QVERIFY(l.sharedLanguageFolder().isEmpty());
        QCOMPARE(l.masterFolder(), joinPath(exe, ProjectLayout::masterFolderName()));
        QCOMPARE(l.settingsFile(), joinPath(exe, ProjectLayout::settingsFileName()));
        QCOMPARE(l.jobFile(), joinPath(exe, ProjectLayout::jobFileName()));
        // QCOMPARE compares the lists element by element, so the order of the folders is checked
        // as well.
        QCOMPARE(l.foldersToCreate(), (QStringList{joinPath(exe, ProjectLayout::masterFolderName()),
                                                   joinPath(exe, ProjectLayout::projectsFolderName()),
                                                   joinPath(exe, ProjectLayout::languageFolderName())}));
    }

    // The shipped-data folder of an install marks it even where the program
    // could write its own folder (root, or a prefix in the user's home).
    void installedByItsSharedFolder()
    {
        InstallFixture f;
        f.make();
        const DataLocations l = f.locations();
        QVERIFY(l.installed());
        QCOMPARE(l.programFolder(), native(f.bin()));
        QCOMPARE(l.dataFolder(), native(f.userData()));
        QCOMPARE(l.configFolder(), native(f.userConfig()));
        QCOMPARE(l.sharedFolder(), native(f.shared()));
        QCOMPARE(l.projectsFolder(), joinPath(native(f.userData()), ProjectLayout::projectsFolderName()));
        QCOMPARE(l.languageFolder(), joinPath(native(f.userData()), ProjectLayout::languageFolderName()));
        QCOMPARE(l.sharedLanguageFolder(), joinPath(native(f.shared()), ProjectLayout::languageFolderName()));
        QCOMPARE(l.settingsFile(), joinPath(native(f.userConfig()), ProjectLayout::settingsFileName()));
        QCOMPARE(l.jobFile(), joinPath(native(f.userData()), ProjectLayout::jobFileName()));
        // The shipped master folder is only read from, never created, while the user's config
        // folder has to be created.
        QVERIFY(!l.foldersToCreate().contains(joinPath(native(f.shared()), ProjectLayout::masterFolderName())));
        QVERIFY(l.foldersToCreate().contains(native(f.userConfig())));
    }

    // Without a shipped-data folder, a program folder it cannot write is
    // installed too, and ships its own LANGUAGE and MASTER.
    void installedByReadOnlyFolder()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(ProjectLayout::binFolderName());
        QVERIFY(QDir().mkpath(exe));
        // With only owner read and execute, the folder cannot be written by an ordinary user.
        QVERIFY(QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Measured before the permissions are restored, because what counts is whether the folder
        // was writable when DataLocations looked.
        const bool writable = QFileInfo(exe).isWritable();
        const DataLocations l = DataLocations::forProgramFolder(exe, {dir.filePath("data"), dir.filePath("config")});
        // Restored before any skip or failure can end the test, so that QTemporaryDir can still
        // remove the folder.
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (writable)
            QSKIP("permission bits do not bind this user (root)");
        QVERIFY(l.installed());
        // Data goes to the given data folder with the application folder appended, not beside the
        // program.
        QCOMPARE(l.dataFolder(), native(dir.filePath("data/kx48r21")));
        // With no shared folder, the program folder's own language folder is the shipped one.
        QCOMPARE(l.sharedLanguageFolder(), joinPath(native(exe), ProjectLayout::languageFolderName()));
    }

    // The updater has another application name than the configurator; both
    // must come to the same folders.
    void userFoldersFollowTheEnvironment()
    {
        InstallFixture f;
        f.make();
        const QByteArray keptData = qgetenv("XDG_DATA_HOME");
        const QByteArray keptConfig = qgetenv("XDG_CONFIG_HOME");
        // No user folders are passed below, so DataLocations has to take them from these
        // variables.
        qputenv("XDG_DATA_HOME", f.root.filePath("xdg-data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", f.root.filePath("xdg-config").toLocal8Bit());
        const DataLocations l = DataLocations::forProgramFolder(f.bin());
        // Put back right after the call, before any comparison can end the test.
        qputenv("XDG_DATA_HOME", keptData);
        qputenv("XDG_CONFIG_HOME", keptConfig);
        QCOMPARE(l.dataFolder(), native(f.root.filePath("xdg-data/kx48r21")));
        QCOMPARE(l.configFolder(), native(f.root.filePath("xdg-config/kx48r21")));
    }

    void masterFolder_data()
    {
        QTest::addColumn<bool>("inUserFolder");
        QTest::addColumn<bool>("inInstall");
        QTest::addColumn<bool>("fromInstall");
        // Rows choose where a firmware file exists; fromInstall says whether the shipped master
        // folder is expected, which happens only when the user's has no firmware file.
        QTest::newRow("firmware nowhere: the user's, to put it in") << false << false << false;
        QTest::newRow("only the user's") << true << false << false;
        QTest::newRow("only the shipped") << false << true << true;
        QTest::newRow("both: the user's first") << true << true << false;
    }
    void masterFolder()
    {
        QFETCH(bool, inUserFolder);
        QFETCH(bool, inInstall);
        QFETCH(bool, fromInstall);
        InstallFixture f;
        f.make();
        // The user's master folder exists in every row, so only the firmware file inside it
        // decides.
        QVERIFY(QDir().mkpath(joinPath(f.userData(), ProjectLayout::masterFolderName())));
        if (inUserFolder)
            writeFile(ProjectLayout::firmwareFile(joinPath(f.userData(), ProjectLayout::masterFolderName())), "own");
        if (inInstall)
            writeFile(ProjectLayout::firmwareFile(joinPath(f.shared(), ProjectLayout::masterFolderName())), "shipped");
        const QString expected = fromInstall ? f.shared() : f.userData();
        QCOMPARE(f.locations().masterFolder(), joinPath(native(expected), ProjectLayout::masterFolderName()));
    }

    // A first start of an installed program, a new configuration and the
    // settings written on close: all in the user's folders, none in the prefix.
    void installedStartWritesOnlyUserFolders()
    {
        InstallFixture f;
        f.make();
        // Entry 18 exists only in this shipped Italian file, so the later text check shows which
        // folder the language came from.
        writeFile(joinPath(f.shared(), ProjectLayout::languageFolderName() + QStringLiteral("/Italiano.lng")),
                  "STR18 = Errore! Progetto non valido\n");
        Settings stored;
        stored.Language = QStringLiteral("Italiano");
        QVERIFY(QDir().mkpath(f.userConfig()));
        // The stored settings name Italiano, so Start_Up has to read them from the user's config
        // folder to load that language.
        QVERIFY(writeSettings(joinPath(f.userConfig(), ProjectLayout::settingsFileName()), stored).ok);
        // Taken after the fixture is built, so any difference later comes only from what the
        // program writes.
        const QStringList prefixBefore = tree(f.root.filePath(QStringLiteral("prefix")));

        AppState s;
        Start_Up(s, f.locations());
        // Start_Up has to create all three data folders under the user's data folder.
        for (const QString& name : {ProjectLayout::masterFolderName(), ProjectLayout::projectsFolderName(),
                                    ProjectLayout::languageFolderName()})
            QVERIFY2(QFileInfo(f.userData() + QLatin1Char('/') + name).isDir(), qPrintable(name));
        QCOMPARE(s.Language, QStringLiteral("Italiano"));
        QCOMPARE(s.catalogue.text(18), QStringLiteral("Errore! Progetto non valido"));

        // The test takes entry -1 as success; the project's bin folder then has to exist under the
        // user's projects folder.
        QCOMPARE(Create_Project(s, QStringLiteral("Plant")).entry, -1);
        QVERIFY(QFileInfo(ProjectLayout::binFolder(
                              joinPath(f.userData(), ProjectLayout::projectsFolderName() + QStringLiteral("/Plant"))))
                    .isDir());
        QVERIFY(Save_Setting(s).ok);
        // The settings are read back from the user's config file and have to carry the new project
        // name.
        QCOMPARE(readSettings(joinPath(f.userConfig(), ProjectLayout::settingsFileName())).Project_Name,
                 QStringLiteral("Plant"));

        // Start-up, project creation and saving together may not add, remove or rename anything
        // under the prefix.
        QCOMPARE(tree(f.root.filePath(QStringLiteral("prefix"))), prefixBefore);
    }

    // The user's file of a language wins over the shipped one; the shipped
    // English file stands in when the stored language is gone.
    void languageFromUserFolderFirst_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text18");
        // Each row gives the stored language name, the name Load_Language leaves in it, and the
        // expected text of entry 18.
        QTest::newRow("user's copy of a shipped language") << "Italiano"
                                                           << "Italiano"
                                                           << "own";
        QTest::newRow("shipped only") << "Deutsch"
                                      << "Deutsch"
                                      << "shipped";
        // A language without a file falls back to English, which exists here only in the shared
        // folder.
        QTest::newRow("gone: shipped English") << "Klingon"
                                               << "English"
                                               << "shipped English";
    }
    void languageFromUserFolderFirst()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, text18);
        InstallFixture f;
        f.make();
        writeFile(joinPath(f.shared(), ProjectLayout::languageFolderName() + QStringLiteral("/Italiano.lng")),
                  "STR18 = shipped\n");
        writeFile(joinPath(f.shared(), ProjectLayout::languageFolderName() + QStringLiteral("/Deutsch.lng")),
                  "STR18 = shipped\n");
        writeFile(joinPath(f.shared(), ProjectLayout::languageFolderName() + QStringLiteral("/English.lng")),
                  "STR18 = shipped English\n");
        // Only Italian has a user copy, with text that differs from the shipped one so that the
        // winner shows.
        writeFile(joinPath(f.userData(), ProjectLayout::languageFolderName() + QStringLiteral("/Italiano.lng")),
                  "STR18 = own\n");
        AppState s;
        s.setLocations(f.locations());
        // Load_Language changes the name it is given to the language it actually loaded.
        QString name = stored;
        const Status loaded = s.catalogue.Load_Language(s.languageFolders(), name);
        // The Status converts to true on success; otherwise its error text is printed with the
        // failure.
        QVERIFY2(loaded, qPrintable(loaded.error));
        QCOMPARE(name, language);
        QCOMPARE(s.catalogue.text(18), text18);
    }
};

// Runs without a GUI application object, which these path and file tests do not need.
QTEST_GUILESS_MAIN(TestDataLocations)
#include "tst_datalocations.moc"
