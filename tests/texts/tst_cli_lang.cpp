#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(KX_CLI_PATH), args);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}
} // namespace

class TestCliLang : public QObject {
    Q_OBJECT
private slots:
    void listsWhatTheFileSets()
    {
        QTemporaryDir dir;
        // Windows-1252, out of order, a repeated index, a fixed entry and a
        // pilcrow-guarded blank: the listing shows the final texts in UTF-8.
        const QString file = writeFile(dir.path(), "Test.lng",
                                       "; heading\r\n"
                                       "STR12 = Informazioni\r\n"
                                       "STR9 = \xB6Nessuna \xB6\r\n"
                                       "STR3 = Citt\xE0 /#/ comment\r\n"
                                       "STR12 = Info\r\n"
                                       "STR5501 = fixed\r\n"
                                       "STR7 = \xB6\xB6\r\n");
        const Run run = runCli({"lang", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("STR3 = \u00B6Citt\u00E0\u00B6\n"
                                "STR7 = \u00B6\u00B6\n"
                                "STR9 = \u00B6Nessuna \u00B6\n"
                                "STR12 = \u00B6Info\u00B6\n"));

        // The listing, read back as a language file, gives the same catalogue.
        const QString listing = writeFile(dir.path(), "Listing.lng", run.out);
        Catalogue fromFile;
        fromFile.Fill_Default_Texts();
        QVERIFY(fromFile.Load_Language_File(file).ok);
        Catalogue fromListing;
        fromListing.Fill_Default_Texts();
        QVERIFY(fromListing.Load_Language_File(listing).ok);
        for (int i = 0; i < fromFile.size(); ++i)
            QCOMPARE(fromListing.text(i), fromFile.text(i));
    }

    void fileSettingNothingListsNothing()
    {
        QTemporaryDir dir;
        const Run run = runCli({"lang", writeFile(dir.path(), "Empty.lng", "no entries here\n")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing file") << QStringList{"lang", "/nonexistent/Nothing.lng"} << 1;
        QTest::newRow("a folder") << QStringList{"lang", QDir::tempPath()} << 1;
        QTest::newRow("no file named") << QStringList{"lang"} << 2;
        QTest::newRow("two files") << QStringList{"lang", "a.lng", "b.lng"} << 2;
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run run = runCli(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.err.startsWith("kx48r21-cli lang: "));
        QCOMPARE(run.out, QByteArray());
        QVERIFY(run.err.endsWith('\n'));
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliLang)
#include "tst_cli_lang.moc"
