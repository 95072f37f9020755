/*
 * Checks how language files are found and named: listing one folder or several, leaving out
 * entries the loader could not use, sorting without regard to case, and choosing a flag picture.
 * With several folders each file name is listed once, and for flags the first folder wins over
 * later ones.
 */
#include "core/common/ProjectLayout.h"
#include "core/options/LanguageFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The content is a minimal language line so each file is non-empty; qFatal aborts because the test
// cannot go on without its files.
void touch(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write("STR0 = x\n");
}
} // namespace

class TestLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    void sortedWithoutRegardToCase()
    {
        QTemporaryDir dir;
        for (const char* name : {"Zulu.lng", "alpha.lng", "Beta.lng", "beta2.lng", "Gamma.lng"})
            touch(dir.filePath(QString::fromLatin1(name)));
        // Case-insensitive order puts "alpha" before "Beta" and "beta2" after "Beta".
        QCOMPARE(listLanguageFiles(dir.path()),
                 QStringList({"alpha.lng", "Beta.lng", "beta2.lng", "Gamma.lng", "Zulu.lng"}));
    }

    void onlyReadableLanguageFiles()
    {
        QTemporaryDir dir;
        touch(dir.filePath("English.lng"));
        touch(dir.filePath(".Hidden.lng"));
        touch(dir.filePath("notes.txt"));
        touch(dir.filePath("English.lng.bak"));
        touch(dir.filePath("Shouting.LNG")); // the loader would look for Shouting.lng
        QVERIFY(QDir(dir.path()).mkdir("Folder.lng"));
        QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("Broken.lng")));
        // Of the entries made, only the hidden file and English.lng are kept; the backup, the
        // other extension, the upper-case extension, the folder and the dangling link are left
        // out.
        QStringList expected{".Hidden.lng", "English.lng"};
#ifdef Q_OS_UNIX
        // Root reads files whatever their permissions, so the unreadable case is only set up for
        // other users; either way `expected` stays the same because the locked file must be left
        // out.
        if (geteuid() != 0) {
            touch(dir.filePath("Locked.lng"));
            QFile::setPermissions(dir.filePath("Locked.lng"), QFileDevice::Permissions());
        }
#endif
        QCOMPARE(listLanguageFiles(dir.path()), expected);
    }

    // The user's folder and the shipped one: each name once.
    void severalFolders()
    {
        QTemporaryDir own;
        QTemporaryDir shipped;
        touch(own.filePath("Italiano.lng"));
        touch(own.filePath("zulu.lng"));
        touch(shipped.filePath("English.lng"));
        touch(shipped.filePath("Italiano.lng"));
        // The missing third folder is skipped, and Italiano, present in two folders, appears once.
        QCOMPARE(listLanguageFiles(QStringList{own.path(), shipped.path(), QStringLiteral("/nonexistent")}),
                 QStringList({"English.lng", "Italiano.lng", "zulu.lng"}));
    }

    void flagFile_data()
    {
        QTest::addColumn<QStringList>("ownFiles");
        QTest::addColumn<QStringList>("shippedFiles");
        QTest::addColumn<QString>("expected"); // "own/..." or "shipped/...", empty for none
        const QString flag = QStringLiteral("Italiano.bmp");
        // A real flag anywhere must win over this fallback, as the third row checks.
        const QString fallback = ProjectLayout::defaultFlagFileName();
        QTest::newRow("user's flag first") << QStringList{flag} << QStringList{flag} << "own/Italiano.bmp";
        QTest::newRow("shipped flag") << QStringList{} << QStringList{flag} << "shipped/Italiano.bmp";
        QTest::newRow("any flag before a default one")
            << QStringList{fallback} << QStringList{flag} << "shipped/Italiano.bmp";
        QTest::newRow("shipped default") << QStringList{} << QStringList{fallback} << "shipped/DefaultFlag.bmp";
        QTest::newRow("none") << QStringList{} << QStringList{} << "";
    }
    void flagFile()
    {
        QFETCH(QStringList, ownFiles);
        QFETCH(QStringList, shippedFiles);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // "own" is searched before "shipped", in the order passed to languageFlagFile.
        QVERIFY(QDir(root.path()).mkdir("own") && QDir(root.path()).mkdir("shipped"));
        for (const QString& name : ownFiles)
            touch(root.filePath("own/" + name));
        for (const QString& name : shippedFiles)
            touch(root.filePath("shipped/" + name));
        const QString found = languageFlagFile({root.filePath("own"), root.filePath("shipped")},
                                               QStringLiteral("Italiano"));
        // Results are compared with native separators, so this also holds on Windows.
        QCOMPARE(found, expected.isEmpty() ? QString() : QDir::toNativeSeparators(root.filePath(expected)));
    }

    void missingFolder() { QVERIFY(listLanguageFiles(QStringLiteral("/nonexistent/LANGUAGE")).isEmpty()); }

    void languageName()
    {
        QCOMPARE(languageOfFile(QStringLiteral("Italiano.lng")), QStringLiteral("Italiano"));
        // A bare extension yields a null name, not an empty-but-valid one.
        QCOMPARE(languageOfFile(QStringLiteral(".lng")), QString());
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
