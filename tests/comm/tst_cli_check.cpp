/*
 * Runs the command-line tool's "check" subcommand on a temporary project folder and pins down its
 * exit codes and output streams. Each test starts with no parameter file, may write one through
 * ParGenFile or as raw bytes, then runs the tool and compares exit code, stderr and stdout. Exit
 * code 1 covers a missing file, a file that does not parse and a failed form check, each with one
 * line on stderr. Exit code 2 covers a project folder that does not exist or was not given.
 */
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/texts/Catalogue.h"

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every run passes "check" as the first argument, ahead of the test's own arguments.
ProcessRun check(const QStringList& args) { return runCli(QStringList{QStringLiteral("check")} + args); }
} // namespace

class TestCliCheck : public QObject {
    Q_OBJECT
private:
    // One temporary folder serves every test of the object; init clears the parameter file between
    // them.
    QTemporaryDir m_project;
    QString parGen() const { return m_project.filePath(ProjectLayout::parGenFileName()); }

private slots:
    // Runs before each test, so each one starts without a parameter file.
    void init() { QFile::remove(parGen()); }

    // The defaults of a missing file would not work on a gateway.
    void missingFileIsRefused()
    {
        Catalogue texts;
        // The default texts are loaded so the expected message can be built from the same
        // catalogue entry the tool prints.
        texts.Fill_Default_Texts();
        const ProcessRun r = check({m_project.path()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), texts.text(1701) + QLatin1Char('\n'));
        QCOMPARE(r.out, QByteArray());
    }

    void failingCheckPrintsItsMessage()
    {
        ParGenForm form;
        form.field(pg::Ethernet_IP[0]).text = QStringLiteral("300");
        form.field(pg::Diag_Pos).text = QStringLiteral("2000");
        QVERIFY(ParGenFile::write(parGen(), form).ok);

        Catalogue texts;
        texts.Fill_Default_Texts();
        const ProcessRun r = check({m_project.path()});
        QCOMPARE(r.exitCode, 1);
        // Diag_Pos 2000 is the failure reported even though octet "300" is also out of range, so
        // the diagnostic position is checked before the IP octets; the message carries the 1536
        // limit as its argument.
        QCOMPARE(QString::fromUtf8(r.err), texts.format(CheckFailure{1408, {1536}}) + QLatin1Char('\n'));
        QCOMPARE(r.out, QByteArray());
    }

    void fileThatDoesNotParse()
    {
        QFile f(parGen());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<Par_Gen><Ethernet_IP1>");
        f.close();
        const ProcessRun r = check({m_project.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.endsWith('\n'));
        // The parser's own wording is not compared, only that the error is a single line naming
        // the parameter file.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.contains(ProjectLayout::parGenFileName().toUtf8()));
    }

    void missingProjectFolder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no such folder") << QStringList{QDir(m_project.path()).filePath(QStringLiteral("nope"))};
        QTest::newRow("no argument") << QStringList{};
    }
    void missingProjectFolder()
    {
        QFETCH(QStringList, args);
        const ProcessRun r = check(args);
        // Exit code 2, not 1, keeps a missing or unnamed folder apart from a file that fails.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
