// When the version check runs on its own.
#include "core/app/AppState.h"
#include "core/version/UpdateCheckTimer.h"

#include <QTest>
#include <QTimer>

// These tests check the interval and running state that UpdateCheckTimer gives a QTimer, both
// after setup and as the settings change.
class TestUpdateCheckTimer : public QObject {
    Q_OBJECT

private slots:
    void setUpWaitsAMinute();
    void followsTheSettings_data();
    void followsTheSettings();
    void repeatsEveryTwoHours();
};

// setUp stops the running timer and sets 60000 ms, one minute, whatever the earlier interval of 5
// ms.
void TestUpdateCheckTimer::setUpWaitsAMinute()
{
    QTimer timer;
    timer.setInterval(5);
    timer.start();
    UpdateCheckTimer::setUp(timer);
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.interval(), 60000);
}

void TestUpdateCheckTimer::followsTheSettings_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("runs");

    QTest::newRow("both on, stopped") << true << true << false << true;
    QTest::newRow("both on, running") << true << true << true << true;
    QTest::newRow("no internet, running") << false << true << true << false;
    QTest::newRow("no update check, running") << true << false << true << false;
    QTest::newRow("both off, stopped") << false << false << false << false;
}

// follow keeps the timer running only when both Enable_Internet and Enable_Update are set, and
// never changes the 60000 ms interval; a timer that is already running and should run keeps its
// id.
void TestUpdateCheckTimer::followsTheSettings()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, running);
    QFETCH(bool, runs);

    AppState state;
    state.Enable_Internet = internet;
    state.Enable_Update = update;
    QTimer timer;
    UpdateCheckTimer::setUp(timer);
    if (running)
        timer.start();
    const int idBefore = timer.timerId();

    UpdateCheckTimer::follow(timer, state);
    QCOMPARE(timer.isActive(), runs);
    QCOMPARE(timer.interval(), 60000);
    // A restart would give the timer a new id and begin its count anew.
    if (running && runs)
        QCOMPARE(timer.timerId(), idBefore);
}

// startRepeating switches to 7200000 ms, two hours; a default AppState then makes follow stop the
// timer, and turning both settings on starts it again with the two-hour interval kept.
void TestUpdateCheckTimer::repeatsEveryTwoHours()
{
    QTimer timer;
    UpdateCheckTimer::setUp(timer);
    UpdateCheckTimer::startRepeating(timer);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 7200000);

    // Switched off and on again by the settings, it keeps the two hours.
    AppState state;
    UpdateCheckTimer::follow(timer, state);
    QVERIFY(!timer.isActive());
    state.Enable_Internet = state.Enable_Update = true;
    UpdateCheckTimer::follow(timer, state);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 7200000);
}

QTEST_GUILESS_MAIN(TestUpdateCheckTimer)
#include "tst_update_check_timer.moc"
