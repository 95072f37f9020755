// update.log: one line per attempt, appended, with its fields in order.
#include "core/common/ProjectLayout.h"
#include "core/update/DeviceUpdate.h"
#include "core/update/UpdateLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(UpdateResult)

namespace {
// Option 2 with read back off, which lineFields expects to appear as "option=configuration" and
// "read-back=no".
UpdateAttempt attempt(UpdateResult result)
{
    UpdateAttempt a;
    a.job.IP_Address_Dev = QStringLiteral("192.168.2.205");
    a.job.Update_Option = 2;
    a.job.Read_Back = false;
    a.result = result;
    return a;
}
} // namespace

class TestUpdateLog : public QObject {
    Q_OBJECT
private slots:
    void localTimeCarriesItsOffset_data()
    {
        QTest::addColumn<QByteArray>("zone"); // POSIX TZ: the offset is west of UTC
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC") << QByteArray("UTC0") << "2026-12-13T02:30:05+00:00";
        QTest::newRow("east, half hour") << QByteArray("IST-5:30") << "2026-12-13T08:00:05+05:30";
        QTest::newRow("west, day before") << QByteArray("BRT3") << "2026-12-12T23:30:05-03:00";
    }
    void localTimeCarriesItsOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        // TZ is restored, or unset if it was absent, before QCOMPARE runs, because a failing
        // compare returns early and would otherwise leave the process in the test zone.
        const QByteArray keep = qgetenv("TZ");
        qputenv("TZ", zone);
        // One fixed UTC instant, 02:30:05 UTC. Under "IST-5:30" it must read 08:00:05 with
        // "+05:30" appended.
        const QString shown = isoLocalTime(QDateTime(QDate(2026, 12, 13), QTime(2, 30, 5), Qt::UTC));
        if (keep.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", keep);
        QCOMPARE(shown, expected);
    }

    void lineFields_data()
    {
        QTest::addColumn<UpdateResult>("result");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ok") << UpdateResult::Ok << ""
                            << "ok";
        QTest::newRow("not found") << UpdateResult::DeviceNotFound << ""
                                   << "device not found";
        // The UpdaterFailed reason joins the exit code, set to 2 in lineFields, with the error
        // line.
        QTest::newRow("failed") << UpdateResult::UpdaterFailed << "Update failed: timeout"
                                << "updater exit code 2: Update failed: timeout";
        // A reason can never split the line or its fields.
        QTest::newRow("tab and line end") << UpdateResult::UpdaterFailed << "a\tb\nc"
                                          << "updater exit code 2: a b c";
        // The StillRunning reason names the 150 s limit and ignores the exit code and error line.
        QTest::newRow("still running") << UpdateResult::StillRunning << ""
                                       << "updater still running after 150 s";
    }
    void lineFields()
    {
        QFETCH(UpdateResult, result);
        QFETCH(QString, errorLine);
        QFETCH(QString, reason);
        UpdateAttempt a = attempt(result);
        a.exitCode = 2;
        a.errorLine = errorLine;
        // Each image entry's text is written verbatim after "sha256:", so 64 'a' bytes appear as
        // 64 'a' characters, and an empty entry is logged as "sha256:unreadable".
        a.images = {{ProjectLayout::bank1FileName(), QByteArray(64, 'a')},
                    {ProjectLayout::bank2FileName(), QByteArray()}};
        const QDateTime when(QDate(2026, 12, 13), QTime(2, 30, 5), Qt::LocalTime);
        // Splitting on tabs checks the field order, and also checks that no field adds an extra
        // tab.
        const QStringList fields = updateLogLine(a, when).split(QLatin1Char('\t'));
        QCOMPARE(fields,
                 (QStringList{isoLocalTime(when), "address=192.168.2.205", "option=configuration", "read-back=no",
                              "result=" + reason, ProjectLayout::bank1FileName() + "=sha256:" + QString(64, 'a'),
                              ProjectLayout::bank2FileName() + "=sha256:unreadable"}));
    }

    void appendsAndNeverRewrites()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(ProjectLayout::updateLogFileName());
        QFile old(log);
        // Existing content is written first so the test can show that appending keeps it.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier line\n");
        old.close();
        QVERIFY(appendUpdateLog(dir.path(), attempt(UpdateResult::Ok)));
        QVERIFY(appendUpdateLog(dir.path(), attempt(UpdateResult::DeviceNotFound)));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Three lines each end in a newline, so splitting leaves an empty fourth piece. A count of
        // 4 therefore also proves that the file ends with a newline.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QByteArray("earlier line"));
        QVERIFY(lines[1].contains("\tresult=ok"));
        QVERIFY(lines[2].contains("\tresult=device not found"));
        QCOMPARE(lines[3], QByteArray());
    }

    void unwritableLogIsReported()
    {
        QTemporaryDir dir;
        const QString missing = QDir(dir.path()).filePath(QStringLiteral("gone"));
        // A folder that does not exist must fail, and the error must name the log file.
        const Status st = appendUpdateLog(missing, attempt(UpdateResult::Ok));
        QVERIFY(!st);
        QVERIFY2(st.error.contains(ProjectLayout::updateLogFileName()), qPrintable(st.error));
        // An empty folder path must fail as well.
        QVERIFY(!appendUpdateLog(QString(), attempt(UpdateResult::Ok)));
    }
};

QTEST_GUILESS_MAIN(TestUpdateLog)
#include "tst_update_log.moc"
