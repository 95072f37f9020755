/*
 * Runs the command-line tool's lang command and checks its listing and its errors. A listing holds
 * only the replaceable entries a language file sets, in index order with the last repeated value
 * winning, each text between pilcrows and in UTF-8. Loading that listing gives the same catalogue
 * as loading the file. Errors go to standard error as one prefixed line with nothing on standard
 * output. The exit code is 1 for a file that cannot be read as a language file and 2 for a wrong
 * number of arguments.
 */
#include "core/texts/Catalogue.h"

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Any failure ends the whole test program through qFatal, since no test can go on without its
// file.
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
        // STR5501 lies past the replaceable bound and is left out. STR3 loses its /#/ comment and
        // the blank before it, while the pilcrows around STR9 keep its trailing blank.
        const ProcessRun run = runCli({"lang", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("STR3 = \u00B6Citt\u00E0\u00B6\n"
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
        // Every entry is compared, not only the listed ones, so the listing may neither add nor
        // lose a text.
        for (int i = 0; i < fromFile.size(); ++i)
            QCOMPARE(fromListing.text(i), fromFile.text(i));
    }

    void fileSettingNothingListsNothing()
    {
        QTemporaryDir dir;
        // A file with no STR lines is not an error: exit code 0 and no output.
        const ProcessRun run = runCli({"lang", writeFile(dir.path(), "Empty.lng", "no entries here\n")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("inError");
        QTest::newRow("missing file") << QStringList{"lang", "/nonexistent/Nothing.lng"} << 1
                                      << "No such file or directory";
        QTest::newRow("a folder") << QStringList{"lang", QDir::tempPath()} << 1 << "it is a folder, not a file";
        QTest::newRow("no file named") << QStringList{"lang"} << 2 << "usage";
        QTest::newRow("two files") << QStringList{"lang", "a.lng", "b.lng"} << 2 << "usage";
        // None of these may keep the command waiting or growing.
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.lng"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTest::newRow("a FIFO") << QStringList{"lang", fifo} << 1 << "it is a FIFO, not a file";
        const QString zero = m_dir.filePath(QStringLiteral("zero.lng"));
        // A link to /dev/zero must be refused as a device rather than read without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QTest::newRow("a link to a device") << QStringList{"lang", zero} << 1 << "it is a device, not a file";
        QFile big(m_dir.filePath(QStringLiteral("big.lng")));
        // resize makes a file one byte over the limit without writing its contents.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(Catalogue::kMaxLanguageFileBytes + 1));
        QTest::newRow("over 4 MB") << QStringList{"lang", big.fileName()} << 1
                                   << "it has 4194305 bytes, more than the 4194304 allowed";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, inError);
        const ProcessRun run = runCli(args);
        QCOMPARE(run.exitCode, exitCode);
        // The message must be one line that starts with the command's name and ends in a newline.
        QVERIFY(run.err.startsWith("kx48r21-cli lang: "));
        QCOMPARE(run.out, QByteArray());
        QVERIFY(run.err.endsWith('\n'));
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains(inError.toUtf8()), run.err.constData());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCliLang)
#include "tst_cli_lang.moc"
