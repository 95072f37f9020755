// The reachability check on a scripted device and a clock that never waits.
#include "ScriptedEcho.h"
#include "core/net/ReachabilityCheck.h"
#include "core/update/DeviceUpdate.h"
#include "core/update/UpdateJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// Lets both enums serve as data columns.
Q_DECLARE_METATYPE(ReachabilityCheck::Reply)
Q_DECLARE_METATYPE(UpdateResult)

class TestReachabilityCheck : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void requestSettingsAreTheCheck();
    void rerunStartsAfresh();
    void stopEndsTheCheck_data();
    void stopEndsTheCheck();
    void updateFollowsTheCheck_data();
    void updateFollowsTheCheck();
};

// Each script entry says what the device does with one request; going by the expected counts, its
// last entry serves every later request. A silent request costs the 400 ms receive timeout and a
// reply costs replyMs, so elapsedMs is the sum on the device's clock.
void TestReachabilityCheck::outcomes_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("replyMs");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<ReachabilityCheck::Reply>("lastReply");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("elapsedMs");

    using S = ScriptedEcho;
    using R = ReachabilityCheck;
    // Two replies pass the check; with replyMs 0 the clock never moves.
    QTest::newRow("answers twice") << QList<int>{S::Reply} << 0 << true << R::Answered << 2 << 0;
    // The silent request adds 400 ms; the two replies that follow add nothing: 3 requests, 400 ms.
    QTest::newRow("silent once, then answers")
        << QList<int>{S::Silent, S::Reply} << 0 << true << R::Answered << 3 << 400;
    QTest::newRow("replies need not follow each other")
        << QList<int>{S::Reply, S::Silent, S::Reply} << 0 << true << R::Answered << 3 << 400;
    // Twelve silent requests fill 4800 ms; two more replies still fit before the limit.
    QTest::newRow("answers just before the limit")
        << (QList<int>(12, S::Silent) << S::Reply) << 0 << true << R::Answered << 14 << 4800;
    // The first request past 5000 ms is the last one.
    QTest::newRow("never answers") << QList<int>{S::Silent} << 0 << false << R::Silent << 13 << 5200;
    // One reply is not enough: 1 reply plus 13 silent requests, 13 × 400 = 5200 ms, 14 requests.
    QTest::newRow("answers once, then stops")
        << QList<int>{S::Reply, S::Silent} << 0 << false << R::Silent << 14 << 5200;
    // Exactly 5000 ms is not past the limit: one more request goes out.
    QTest::newRow("limit reached exactly")
        << QList<int>{S::Reply, S::Silent} << 200 << false << R::Silent << 14 << 5400;
    // A failed send ends the check at once, with no reply recorded and no time spent.
    QTest::newRow("cannot send") << QList<int>{S::Fail} << 0 << false << R::None << 1 << 0;
    QTest::newRow("silent, then cannot send") << QList<int>{S::Silent, S::Fail} << 0 << false << R::Silent << 2 << 400;
    // The earlier answer stays as the last reply even though the run fails on the send.
    QTest::newRow("answers once, then cannot send")
        << QList<int>{S::Reply, S::Fail} << 0 << false << R::Answered << 2 << 0;
}

void TestReachabilityCheck::outcomes()
{
    QFETCH(QList<int>, script);
    QFETCH(int, replyMs);
    QFETCH(bool, answered);
    QFETCH(ReachabilityCheck::Reply, lastReply);
    QFETCH(int, requests);
    QFETCH(int, elapsedMs);

    ScriptedEcho device(script);
    device.replyMs = replyMs;
    // The check takes the device both as its echo client and through its clock, so all timing
    // comes from the script and not from real waiting.
    ReachabilityCheck check(device, device.clock);
    int waits = 0;
    // Every wait slice of the check must reach the handler; the device counts the same slices in
    // waitTicks.
    check.setWaitHandler([&] { ++waits; });
    const qint64 start = device.clock.nowMs();

    QCOMPARE(check.run(QStringLiteral("10.2.3.4")), answered);
    QCOMPARE(check.lastReply(), lastReply);
    QCOMPARE(check.requests(), requests);
    QCOMPARE(device.requests, requests);
    QCOMPARE(device.clock.nowMs() - start, qint64(elapsedMs));
    // Every request must go to the address given to run.
    QCOMPARE(device.hosts, QStringList(requests, QStringLiteral("10.2.3.4")));
    // The window keeps painting through every wait of the client.
    QCOMPARE(waits, device.waitTicks);
    // A send error is reported only when the script had a failing request.
    QCOMPARE(check.sendError().isEmpty(), !script.contains(ScriptedEcho::Fail));
}

// Settings left on the client are replaced by the check's own: a 400 ms receive timeout and
// 1024-byte packets, whatever was set before.
void TestReachabilityCheck::requestSettingsAreTheCheck()
{
    ScriptedEcho device({ScriptedEcho::Reply});
    device.setReceiveTimeout(50);
    device.setPacketSize(8);
    ReachabilityCheck check(device, device.clock);
    QVERIFY(check.run(QStringLiteral("10.2.3.4")));
    QCOMPARE(device.receiveTimeout(), 400);
    QCOMPARE(device.packetSize(), 1024);
}

// The script's two replies serve the first run; the second run's first request meets the Fail.
void TestReachabilityCheck::rerunStartsAfresh()
{
    ScriptedEcho device({ScriptedEcho::Reply, ScriptedEcho::Reply, ScriptedEcho::Fail});
    ReachabilityCheck check(device, device.clock);
    QVERIFY(check.run(QStringLiteral("10.2.3.4")));
    QVERIFY(!check.run(QStringLiteral("10.2.3.5")));
    // The counts and last reply describe only the second run; the first run's answers do not carry
    // over.
    QCOMPARE(check.lastReply(), ReachabilityCheck::None);
    QCOMPARE(check.requests(), 1);
    QCOMPARE(check.sendError(), QStringLiteral("cannot send"));
}

void TestReachabilityCheck::stopEndsTheCheck_data()
{
    QTest::addColumn<QList<int>>("script");
    // The device's duringRequest hook sets the stop flag when its request count equals this value.
    QTest::addColumn<int>("stopAtRequest"); // 0: before the first one
    QTest::addColumn<int>("requests");

    using S = ScriptedEcho;
    QTest::newRow("before it starts") << QList<int>{S::Silent} << 0 << 0;
    QTest::newRow("while a request waits") << QList<int>{S::Silent} << 1 << 1;
    // A reply already in does not finish the check: the stop wins.
    QTest::newRow("after the first reply") << QList<int>{S::Reply} << 1 << 1;
    QTest::newRow("later on") << QList<int>{S::Silent} << 4 << 4;
}

// A stop from elsewhere ends the check at the next request or wait slice, as
// failed and told apart from a silent device; the update is then interrupted.
void TestReachabilityCheck::stopEndsTheCheck()
{
    QFETCH(QList<int>, script);
    QFETCH(int, stopAtRequest);
    QFETCH(int, requests);

    // Already set for the 0 row, so the check stops before any request goes out.
    std::atomic<bool> stop = stopAtRequest == 0;
    {
        ScriptedEcho device(script);
        // The hook sees device.requests with the current request already counted, so the 1 row
        // stops during the first request.
        device.duringRequest = [&] {
            if (device.requests == stopAtRequest)
                stop = true;
        };
        ReachabilityCheck check(device, device.clock);
        check.setStopFlag(&stop);
        QVERIFY(!check.run(QStringLiteral("10.2.3.4")));
        QVERIFY(check.stopped());
        QCOMPARE(device.requests, requests);
        // A stop is not a send error.
        QVERIFY(check.sendError().isEmpty());
        // The next run starts afresh.
        stop = false;
        device.duringRequest = nullptr;
        // Only the cleared stopped state matters here; the run's result is not checked.
        check.run(QStringLiteral("10.2.3.4"));
        QVERIFY(!check.stopped());
    }

    // The same stop, set through UpdateRequest::stop, must end runDeviceUpdate as well.
    QTemporaryDir dir;
    UpdateRequest request;
    request.exePath = dir.filePath(QStringLiteral("program"));
    request.dataPath = dir.path();
    request.job.IP_Address_Dev = QStringLiteral("10.2.3.4");
    request.job.Update_Option = static_cast<int>(UpdateOption::Configuration);
    request.job.Project_Path = dir.path();
    request.stop = &stop;
    // Resets the flag from the first half, so the 0 row is stopped before the update starts.
    stop = stopAtRequest == 0;
    ScriptedEcho device(script);
    device.duringRequest = [&] {
        if (device.requests == stopAtRequest)
            stop = true;
    };
    const UpdateAttempt attempt = runDeviceUpdate(request, device, {}, device.clock);
    QCOMPARE(attempt.result, UpdateResult::Interrupted);
    QCOMPARE(updateResultReason(attempt), QStringLiteral("interrupted"));
    // No job file is written for an interrupted update, yet the attempt is still logged.
    QVERIFY(!QFile::exists(updateJobFilePath(request.dataPath)));
    QVERIFY(attempt.logged);
}

// Maps each way the check ends to the update result; detail must carry the send error text where
// the script fails.
void TestReachabilityCheck::updateFollowsTheCheck_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<UpdateResult>("result");
    QTest::addColumn<QString>("detail");

    using S = ScriptedEcho;
    // No updater in the program folder: reaching it shows the check passed.
    QTest::newRow("answers") << QList<int>{S::Reply} << UpdateResult::UpdaterNotStarted << "";
    QTest::newRow("never answers") << QList<int>{S::Silent} << UpdateResult::DeviceNotFound << "";
    // A Fail at the first request makes the address unusable; after a silent request the device is
    // instead not found, still with the send error as detail.
    QTest::newRow("cannot send") << QList<int>{S::Fail} << UpdateResult::AddressUnusable << "cannot send";
    QTest::newRow("silent, then cannot send")
        << QList<int>{S::Silent, S::Fail} << UpdateResult::DeviceNotFound << "cannot send";
}

void TestReachabilityCheck::updateFollowsTheCheck()
{
    QFETCH(QList<int>, script);
    QFETCH(UpdateResult, result);
    QFETCH(QString, detail);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    UpdateRequest request;
    request.exePath = dir.filePath(QStringLiteral("program"));
    request.dataPath = dir.path();
    request.job.IP_Address_Dev = QStringLiteral("10.2.3.4");
    request.job.Update_Option = static_cast<int>(UpdateOption::Configuration);
    request.job.Project_Path = dir.path();

    ScriptedEcho device(script);
    QStringList seen;
    // Records the order in which the update calls its stage hooks and counts the wait ticks passed
    // on to the window.
    UpdateHooks hooks;
    hooks.checking = [&] { seen << QStringLiteral("checking"); };
    hooks.reachable = [&] { seen << QStringLiteral("reachable"); };
    hooks.updating = [&] { seen << QStringLiteral("updating"); };
    int ticks = 0;
    hooks.waitTick = [&] { ++ticks; };
    const UpdateAttempt attempt = runDeviceUpdate(request, device, hooks, device.clock);

    QCOMPARE(attempt.result, result);
    // Detail is not compared when the updater was reached, since the update went on past the
    // check.
    const bool reached = result == UpdateResult::UpdaterNotStarted;
    if (!reached)
        QCOMPARE(attempt.detail, detail);
    // Only a passed check goes on to reachable and updating.
    const QStringList hooksCalled = reached ? QStringList{"checking", "reachable", "updating"}
                                            : QStringList{"checking"};
    QCOMPARE(seen, hooksCalled);
    QCOMPARE(ticks, device.waitTicks);
    // The job file is written only when the check passes.
    QCOMPARE(QFile::exists(updateJobFilePath(request.dataPath)), reached);
    QVERIFY(attempt.logged);
}

QTEST_GUILESS_MAIN(TestReachabilityCheck)
#include "tst_reachability_check.moc"
