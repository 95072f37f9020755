/*
 * Checks that clicking the main window's Btn_Prm_Gen button shows the TFParGen dialog modally only
 * while a project is open, and shows one error box instead when none is open. A zero-delay timer
 * queued before the click runs inside the dialog's modal event loop, records whether the dialog is
 * the active modal widget, then closes it so the click can return.
 */
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/projects/Projects.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/comm/TFParGen.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Step 2 of the main window opens the communication dialog, modally.
class TestStep2 : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void opensModallyOnlyWithAProject_data()
    {
        QTest::addColumn<bool>("projectOpen");
        QTest::newRow("project open") << true;
        QTest::newRow("no project") << false;
    }
    void opensModallyOnlyWithAProject()
    {
        QFETCH(bool, projectOpen);
        // The recorder is created before the window so that any message box raised by the click is
        // captured rather than shown.
        MessageRecorder boxes;
        TFTessaroneFirmWare main(m_dir.path());
        // The main window is the dialog's Qt parent and so owns it; setParGenDialog hands it the
        // dialog that the button should open.
        auto* dialog = new TFParGen(&main);
        main.setParGenDialog(dialog);
        if (projectOpen) {
            // Opening a configuration needs its folder to exist under Projects_Path, so it is
            // created first; an empty name leaves no project open.
            QVERIFY(QDir().mkpath(joinPath(appState().Projects_Path, QStringLiteral("Plant"))));
            Open_Configuration(appState(), QStringLiteral("Plant"));
        } else {
            Open_Configuration(appState(), QString());
        }

        bool shownModal = false;
        // The dialog is the timer's context object, so the lambda is dropped if the dialog is
        // destroyed before the timer fires.
        QTimer::singleShot(0, dialog, [&] {
            shownModal = QApplication::activeModalWidget() == dialog && dialog->isVisible();
            dialog->close();
        });
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("Btn_Prm_Gen")), Qt::LeftButton);
        QCOMPARE(shownModal, projectOpen);
        QCOMPARE(boxes.boxes.size(), projectOpen ? 0 : 1);
        if (!projectOpen)
            QCOMPARE(boxes.lastText(),
                     QStringLiteral("Error! Project not Valid\n\nOpen or create a configuration first (Step 1)."));
        QVERIFY(!dialog->isVisible());
        // Lets a still-pending timer run while the locals captured by reference are still alive.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestStep2)
#include "tst_step2.moc"
