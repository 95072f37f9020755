#include "core/options/LanguageFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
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
        touch(dir.filePath("Shouting.LNG"));  // the loader would look for Shouting.lng
        QVERIFY(QDir(dir.path()).mkdir("Folder.lng"));
        QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("Broken.lng")));
        QStringList expected{".Hidden.lng", "English.lng"};
#ifdef Q_OS_UNIX
        if (geteuid() != 0) {
            touch(dir.filePath("Locked.lng"));
            QFile::setPermissions(dir.filePath("Locked.lng"), QFileDevice::Permissions());
        }
#endif
        QCOMPARE(listLanguageFiles(dir.path()), expected);
    }

    void missingFolder() { QVERIFY(listLanguageFiles(QStringLiteral("/nonexistent/LANGUAGE")).isEmpty()); }

    void languageName()
    {
        QCOMPARE(languageOfFile(QStringLiteral("Italiano.lng")), QStringLiteral("Italiano"));
        QCOMPARE(languageOfFile(QStringLiteral(".lng")), QString());
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
