// The updater's window: one bar per operation, the end of a run, and closing
// it while the run goes on.
#include "updater/run/UpdaterTexts.h"
#include "updater/ui/UpdateWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Three operations that share one file name, starting at 0x8000, 0x07000 and 0x80000; operation
// 2's label is expected to show 0x07000.
TransferJob threeOperations()
{
    TransferJob job;
    job.title = QStringLiteral("Tarvex - KX48R21 Ethernet Update");
    for (uint32_t start : {0x8000u, 0x07000u, 0x80000u}) {
        TransferOperation op;
        op.fileName = QStringLiteral("/x/image.bin");
        op.startAddress = start;
        job.operations.append(op);
    }
    return job;
}
} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT
private slots:
    void showsTitleAndOneBarPerOperation();
    void closingDuringRunAsksToStop();
    void refusedJobShowsOnlyTheReason();
    void speaksTheLanguageLoaded();
    void centredOnThePointGiven_data();
    void centredOnThePointGiven();
};

// setProgress takes a zero-based index: setProgress(1, 5, 10) sets PB_Operation_2 to 50, that is 5
// of 10 as a percentage, an index of 7 is ignored, and operationFinished(0, true) fills the first
// bar.
void TestUpdaterWindow::showsTitleAndOneBarPerOperation()
{
    const TransferJob job = threeOperations();
    UpdateWindow w(&job);
    QCOMPARE(w.windowTitle(), job.title);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Title"))->text(), job.title);
    QCOMPARE(w.findChildren<QProgressBar*>().size(), 3);
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("L_Operation_2"))->text().contains(QLatin1String("0x07000")));

    w.setProgress(1, 5, 10);
    QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("PB_Operation_2"))->value(), 50);
    w.setProgress(7, 1, 1); // no such operation: ignored
    w.operationFinished(0, true);
    QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("PB_Operation_1"))->value(), 100);
    w.appendLog(QStringLiteral("Operation 1: done"));
    QVERIFY(w.findChild<QPlainTextEdit*>(QStringLiteral("M_Log"))->toPlainText().contains(QLatin1String("done")));
}

// While a run is going on, close() is refused and emits cancelRequested once; after finish() the
// close button is enabled and closing succeeds without a second request.
void TestUpdaterWindow::closingDuringRunAsksToStop()
{
    const TransferJob job = threeOperations();
    UpdateWindow w(&job);
    QSignalSpy cancel(&w, &UpdateWindow::cancelRequested);
    w.show();
    auto* close = w.findChild<QPushButton*>(QStringLiteral("Btn_Close"));
    QVERIFY(!close->isEnabled());

    QVERIFY(!w.close()); // the run must end first
    QCOMPARE(cancel.size(), 1);
    QVERIFY(w.isVisible());

    w.finish(false, QStringLiteral("Update cancelled."));
    QVERIFY(close->isEnabled());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Status"))->text(), QStringLiteral("Update cancelled."));
    QVERIFY(w.close());
    QCOMPARE(cancel.size(), 1);
}

// With no job there are no bars, and finish() shows only the reason it is given.
void TestUpdaterWindow::refusedJobShowsOnlyTheReason()
{
    UpdateWindow w(nullptr);
    w.finish(false, QStringLiteral("Job file refused: element Title is missing"));
    QVERIFY(w.findChildren<QProgressBar*>().isEmpty());
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("L_Status"))->text().contains(QLatin1String("Title is missing")));
}

// The configurator's language, read from its language files, for the window's own texts.
void TestUpdaterWindow::speaksTheLanguageLoaded()
{
    const TransferJob job = threeOperations();
    {
        // The English window is destroyed in its own scope before a language is loaded, so it
        // shows the default text.
        UpdateWindow english(&job);
        QCOMPARE(english.findChild<QPushButton*>(QStringLiteral("Btn_Close"))->text(), QStringLiteral("Close"));
    }
    QVERIFY(loadUpdaterLanguage(QStringLiteral(KX_SHIPPED_PROGRAM_DIR), QStringLiteral("Italiano")));
    UpdateWindow w(&job);
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("Btn_Close"))->text(), QStringLiteral("Chiudi"));
    w.finish(true, QString());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Status"))->text(), QStringLiteral("Aggiornamento completato."));
    // A language without a file leaves English.
    QVERIFY(loadUpdaterLanguage(QStringLiteral(KX_SHIPPED_PROGRAM_DIR), QStringLiteral("Klingon")));
    QCOMPARE(updaterText(UpdaterText::kClose), QStringLiteral("Close"));
}

void TestUpdaterWindow::centredOnThePointGiven_data()
{
    QTest::addColumn<QPoint>("offset"); // from the screen's middle
    QTest::addColumn<bool>("inside");   // the window's middle lands on the point
    QTest::newRow("middle of the screen") << QPoint(0, 0) << true;
    // An offset of 100000 pixels lies far off any screen, so only the on-screen check applies to
    // this row.
    QTest::newRow("near a corner") << QPoint(100000, 100000) << false;
}

void TestUpdaterWindow::centredOnThePointGiven()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, inside);
    const TransferJob job = threeOperations();
    UpdateWindow w(&job);
    // availableGeometry leaves out areas the system reserves, so the check uses the part a window
    // may occupy.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint point = area.center() + offset;
    w.centreOn(point);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Frame margins are only known once shown: a few pixels either way.
    const QPoint middle = w.geometry().center();
    // Up to 6 pixels of combined horizontal and vertical distance are allowed, and 4 pixels on
    // each side for the frame.
    if (inside)
        QVERIFY2((middle - point).manhattanLength() <= 6,
                 qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
    // Never off the screen (but for the frame it did not know of).
    QVERIFY(area.adjusted(-4, -4, 4, 4).contains(w.frameGeometry()));
}

QTEST_MAIN(TestUpdaterWindow)
#include "tst_updater_window.moc"
