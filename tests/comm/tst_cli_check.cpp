#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run check(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KX_CLI), QStringList{QStringLiteral("check")} + args);
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
} // namespace

class TestCliCheck : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_project;
    QString parGen() const { return m_project.filePath(QStringLiteral("ParGen.xml")); }

private slots:
    void init() { QFile::remove(parGen()); }

    void missingFileChecksTheDefaults()
    {
        const Run r = check({m_project.path()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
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
        const Run r = check({m_project.path()});
        QCOMPARE(r.code, 1);
        QCOMPARE(QString::fromUtf8(r.err), texts.format(CheckFailure{1408, {1536}}) + QLatin1Char('\n'));
        QCOMPARE(r.out, QByteArray());
    }

    void fileThatDoesNotParse()
    {
        QFile f(parGen());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<Par_Gen><Ethernet_IP1>");
        f.close();
        const Run r = check({m_project.path()});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.endsWith('\n'));
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.contains("ParGen.xml"));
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
        const Run r = check(args);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
