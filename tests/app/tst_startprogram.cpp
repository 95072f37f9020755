/*
 * Tests Start_Program and Run_Program against the helper program named by kChild. The tests pass
 * it a leading count of milliseconds and an output path, and the timing checks rely on that count.
 * Start_Program is checked for these behaviours: it waits for the program, splits its one
 * parameter string into arguments without a shell, fails quickly when the program cannot start,
 * and stops waiting at a limit while the program keeps running. Run_Program is checked for what it
 * reports: started, finished, crashed, the exit code, the last stderr line and the kept tail of
 * output. Every case writes into one temporary folder owned by the test object.
 */
#include "core/app/StartProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const QString kChild = QStringLiteral(KX_CHILD_PROGRAM);

// Splits the file's text at newlines and drops the empty piece after the final newline. For
// "a\nb\n" the split gives {"a", "b", ""}, and removeLast leaves {"a", "b"}. If the file cannot be
// opened, the result is an empty list.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}
} // namespace

class TestStartProgram : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and makes sure the shared temporary folder was created.
    void init() { QVERIFY(m_dir.isValid()); }

    void waitsForTheProgram()
    {
        const QString out = m_dir.filePath(QStringLiteral("quick.txt"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(Start_Program(kChild, QStringLiteral("300 ") + out, true));
        const qint64 took = clock.elapsed();
        // The output file must already exist when the call returns, or the call came back before
        // the program finished writing.
        QVERIFY2(QFile::exists(out), "returned before the program ended");
        // The program was given 300, so a shorter time means the call did not wait the whole run.
        QVERIFY2(took >= 300, qPrintable(QString::number(took)));
        // Ends promptly once the program has ended (loose bound: the machine is shared).
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    }

    void parametersReachTheProgram_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << "" << QStringList();
        QTest::newRow("words") << "-f job.xml" << QStringList{"-f", "job.xml"};
        // The double quotes keep the blank inside one argument and are themselves removed.
        QTest::newRow("quoted blank") << "\"two words\" x" << QStringList{"two words", "x"};
        // The characters ; $ and | reach the program literally, and the string is split only at
        // the blank, so nothing runs the string through a shell.
        QTest::newRow("no shell") << "a;echo $HOME|b" << QStringList{"a;echo", "$HOME|b"};
    }
    void parametersReachTheProgram()
    {
        QFETCH(QString, parameter);
        QFETCH(QStringList, args);
        const QString out = m_dir.filePath(QStringLiteral("args.txt"));
        // Removes the file left by an earlier data row, so a stale file cannot make this row pass.
        QFile::remove(out);
        // The output path is quoted so that a temporary path containing blanks stays one argument.
        QVERIFY(Start_Program(kChild, QStringLiteral("0 \"%1\" %2").arg(out, parameter), false));
        QCOMPARE(readLines(out), args);
    }

    void programThatCannotStart()
    {
        QElapsedTimer clock;
        clock.start();
        // A path that does not exist must give false, and well within 2 seconds.
        QVERIFY(!Start_Program(m_dir.filePath(QStringLiteral("no_such_program")), QString(), false));
        QVERIFY(clock.elapsed() < 2000);
    }

    // Past the limit it stops waiting and leaves the program running.
    void limitLeavesProgramRunning()
    {
        const QString out = m_dir.filePath(QStringLiteral("slow.txt"));
        QElapsedTimer clock;
        clock.start();
        // The limit of 200 is far below the program's 1500, so the call returns after about 200 ms
        // with the program still running.
        QVERIFY(Start_Program(kChild, QStringLiteral("1500 ") + out, true, 200));
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= 200 && took < 1400, qPrintable(QString::number(took)));
        QVERIFY(!QFile::exists(out));
        // Polls for up to 10 s for the file to appear, which shows the program kept running after
        // Start_Program gave up on it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    }

    // Timers and painting go on while it waits.
    void eventsAreProcessedWhileWaiting()
    {
        bool fired = false;
        // The 20 ms timer can fire during the 400 ms run only if events are dispatched while
        // Start_Program waits.
        QTimer::singleShot(20, this, [&fired] { fired = true; });
        QVERIFY(Start_Program(kChild, QStringLiteral("400 ") + m_dir.filePath(QStringLiteral("e.txt")), true));
        QVERIFY(fired);
    }

    // The caller learns how the program ended and the last line it wrote to stderr.
    void runReportsTheEnd_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<QStringList>("lastLines");

        // A finished run is expected to report exit code 7 from the helper. A run still going at
        // the limit reports -1.
        QTest::newRow("silent") << QStringList{"0", "-"} << 10000 << true << 7 << "" << QStringList();
        // The trailing blank line is neither the last error line nor one of the kept lines, so the
        // line before it is reported.
        QTest::newRow("last of several lines")
            << QStringList{"0", "-", "first", "Update failed: timeout", "  "} << 10000 << true << 7
            << "Update failed: timeout" << QStringList{"first", "Update failed: timeout"};
        QTest::newRow("still running") << QStringList{"1500", "-", "late"} << 200 << false << -1 << "" << QStringList();
        // Standard output counts too; only the last lines are kept.
        QStringList many{"0", "+"};
        for (int i = 1; i <= kProgramTailLines + 3; ++i)
            many << QStringLiteral("line %1").arg(i);
        QStringList tail;
        for (int i = 4; i <= kProgramTailLines + 3; ++i)
            tail << QStringLiteral("line %1").arg(i);
        QTest::newRow("many lines of output") << many << 10000 << true << 7 << "" << tail;
    }
    void runReportsTheEnd()
    {
        QFETCH(QStringList, args);
        QFETCH(int, limit);
        QFETCH(bool, finished);
        QFETCH(int, exitCode);
        QFETCH(QString, lastError);
        QFETCH(QStringList, lastLines);
        // Unlike Start_Program, this call takes its arguments as a list, so no string splitting is
        // involved.
        const ProgramRun run = Run_Program(kChild, args, true, limit);
        QVERIFY(run.started);
        QCOMPARE(run.finished, finished);
        QCOMPARE(run.crashed, false);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lastErrorLine, lastError);
        QCOMPARE(run.lastLines, lastLines);
    }

    void runOfMissingProgram()
    {
        const ProgramRun run = Run_Program(m_dir.filePath(QStringLiteral("no_such_program")), {}, false);
        QVERIFY(!run.started);
        QVERIFY(!run.finished);
    }

private:
    // Shared by every test function, so each test uses its own file name or removes its file
    // before running.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStartProgram)
#include "tst_startprogram.moc"
