/*
 * Runs the main window against a temporary program folder and drives its options and about dialogs
 * through its own buttons. Program writes two language files and, when given, a settings file
 * before constructing the window, then hands the window both dialogs. Modal dialogs are driven by
 * whenModal, which must be called before the click that opens the dialog. The tests cover the
 * update timer at start, saving options on OK, retexting on a language pick while Cancel keeps the
 * saved settings, and the timer's version check against a local HTTP server.
 */
#include "LocalHttpServer.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/settings/Settings.h"
#include "core/version/VersionCheck.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/options/TFAbout.h"
#include "ui/options/TFSoftOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// An unreadable file gives an empty array, so the comparisons fail instead of the test aborting.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with two languages and, when given, a settings file, and
// the main window started on it with the two dialogs handed over.
struct Program {
    // The files are written before the window is made, so the window starts on them.
    explicit Program(const Settings* settings = nullptr)
    {
        writeFile(joinPath(appState().Language_Path, "English.lng"), "STR0 = Begin\n");
        writeFile(joinPath(appState().Language_Path, "Italiano.lng"),
                  "STR15 = Nuova Configurazione\nSTR300 = Opzioni Software\n");
        if (settings) {
            // Without its settings file the program under test is not the one meant.
            if (const Status written = writeSettings(settingsFilePath(appState()), *settings); !written)
                qFatal("%s", qPrintable(written.error));
        }
        window = std::make_unique<TFTessaroneFirmWare>(folder.path());
        // Both dialogs are parented to the window, so the window deletes them; the raw pointers
        // stay valid only while it lives.
        options = new TFSoftOptions(window.get());
        about = new TFAbout(window.get());
        window->setAboutDialog(about);
        window->setOptionsDialog(options);
    }
    // The window, and with it both dialogs, goes before the temporary folder is removed.
    ~Program() { window.reset(); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
    }

    template <typename T>
    T* child(const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QString settingsFile() const { return settingsFilePath(appState()); }

    TempProgramFolder folder;
    std::unique_ptr<TFTessaroneFirmWare> window;
    TFSoftOptions* options;
    TFAbout* about;
};

// Runs `inside` on the modal dialog once it is open, then lets the caller's exec() return.
void whenModal(const std::function<void(QWidget*)>& inside)
{
    // The zero timer fires only once an event loop runs, which is inside the dialog's exec(). If
    // the callback leaves the dialog open it is rejected, so exec() always returns. A failing
    // QVERIFY returns only from this lambda.
    QTimer::singleShot(0, [inside] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        inside(modal);
        if (modal->isVisible())
            static_cast<QDialog*>(modal)->reject();
    });
}
} // namespace

class TestOptionsInMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Each test that points the version check at a local server must not leak that address into
    // the next one.
    void cleanup() { setVersionServiceBase(QUrl()); }

    void timerAtStart_data();
    void timerAtStart();
    void aboutFromCornerButton();
    void optionsOkSavesAndSwitchesTimer();
    void languageRetextsAtOnceCancelKeepsSettings();
    void timerSlot_data();
    void timerSlot();
};

void TestOptionsInMainWindow::timerAtStart_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::newRow("both off") << false << false;
    QTest::newRow("internet only") << true << false;
    QTest::newRow("update only") << false << true;
    QTest::newRow("both on") << true << true;
}

void TestOptionsInMainWindow::timerAtStart()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    Settings settings;
    settings.Enable_Internet = internet;
    settings.Enable_Update = update;
    Program program(&settings);
    QTimer* timer = program.child<QTimer>("Timer_Update");
    QVERIFY(timer);
    // The timer runs only when both internet and update are on.
    QCOMPARE(timer->isActive(), internet && update);
    // The one-minute interval is set whether or not the timer runs.
    QCOMPARE(timer->interval(), 60000);
    QVERIFY(program.child<QLabel>("LL_Update")->isHidden());
}

void TestOptionsInMainWindow::aboutFromCornerButton()
{
    Program program;
    bool shown = false;
    whenModal([&](QWidget* modal) {
        shown = modal == program.about;
        modal->findChild<QPushButton*>("LbButton1")->click();
    });
    program.child<QPushButton>("Btn_Info")->click();
    QVERIFY(shown);
    QCOMPARE(program.about->result(), int(QDialog::Accepted));
}

void TestOptionsInMainWindow::optionsOkSavesAndSwitchesTimer()
{
    Program program;
    MessageRecorder recorder;
    QTimer* timer = program.child<QTimer>("Timer_Update");
    // The first OK must create the settings file.
    QVERIFY(!QFile::exists(program.settingsFile()));

    whenModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(program.options));
        modal->findChild<QCheckBox*>("CB_En_Con")->setChecked(true);
        modal->findChild<QCheckBox*>("CB_Update")->setChecked(true);
        modal->findChild<QCheckBox*>("CB_DoubleClick_Auto_Size")->setChecked(true);
        // With English and Italiano sorted, slot 2 is Italiano.
        QTest::mouseClick(modal->findChild<QLabel*>("L_L2"), Qt::LeftButton);
        modal->findChild<QPushButton*>("Btn_OK")->click();
    });
    program.child<QPushButton>("Btn_Opz")->click();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 60000);
    const Settings saved = readSettings(program.settingsFile());
    QVERIFY(saved.Enable_Internet);
    QVERIFY(saved.Enable_Update);
    // Never ticked in the dialog, so it is saved as off.
    QVERIFY(!saved.Enable_Jump_Field_Tables);
    QVERIFY(saved.Double_Click_Auto_Size);
    QCOMPARE(saved.Language, QStringLiteral("Italiano"));

    // Internet off again: the timer stops, the update tick is kept.
    whenModal([&](QWidget* modal) {
        modal->findChild<QCheckBox*>("CB_En_Con")->setChecked(false);
        modal->findChild<QPushButton*>("Btn_OK")->click();
    });
    program.child<QPushButton>("Btn_Opz")->click();
    QVERIFY(!timer->isActive());
    QVERIFY(!readSettings(program.settingsFile()).Enable_Internet);
    QVERIFY(readSettings(program.settingsFile()).Enable_Update);
}

void TestOptionsInMainWindow::languageRetextsAtOnceCancelKeepsSettings()
{
    Settings settings;
    settings.Enable_Jump_Field_Tables = true;
    Program program(&settings);
    MessageRecorder recorder;
    // Snapshot of the saved settings, so Cancel can be checked to leave the file byte for byte.
    const QByteArray before = fileBytes(program.settingsFile());
    QVERIFY(!before.isEmpty());
    auto* btnNew = program.child<QPushButton>("Btn_New");
    QCOMPARE(btnNew->text(), QStringLiteral("New Configuration"));

    QString textWhileOpen;
    whenModal([&](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QLabel*>("L_L2"), Qt::LeftButton);
        textWhileOpen = btnNew->text();
        QCOMPARE(modal->windowTitle(), QStringLiteral("Opzioni Software"));
        modal->findChild<QCheckBox*>("CB_Soft_Set_Jump_Table")->setChecked(false);
        modal->findChild<QPushButton*>("Btn_Cancel")->click();
    });
    program.child<QPushButton>("Btn_Opz")->click();
    // Exactly one box: the language question.
    QCOMPARE(recorder.boxes.size(), 1);
    // The main window is retexted while the dialog is still open, not only after it closes.
    QCOMPARE(textWhileOpen, QStringLiteral("Nuova Configurazione"));
    QCOMPARE(btnNew->text(), QStringLiteral("Nuova Configurazione"));
    // Cancel keeps the stored language and the unticked option, though the new texts stay in
    // force.
    QCOMPARE(appState().Language, QStringLiteral("English"));
    QVERIFY(appState().Enable_Jump_Field_Tables);
    QCOMPARE(fileBytes(program.settingsFile()), before);
}

void TestOptionsInMainWindow::timerSlot_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("linkShown");
    QTest::newRow("newer version") << QByteArray("VER. 1.010") << true;
    // A reply of version 0.000 must not show the link.
    QTest::newRow("no version") << QByteArray("VER. 0.000") << false;
}

void TestOptionsInMainWindow::timerSlot()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, linkShown);
    Settings settings;
    settings.Enable_Internet = true;
    settings.Enable_Update = true;
    Program program(&settings);
    LocalHttpServer server;
    server.body = reply;
    setVersionServiceBase(server.baseUrl());
    QTimer* timer = program.child<QTimer>("Timer_Update");
    auto* link = program.child<QLabel>("LL_Update");
    // Shown beforehand so the "no version" row proves the check hides a stale link.
    link->show(); // a link from an earlier check

    // While the check waits, the timer is off, so it cannot fire into itself.
    bool activeDuringCheck = true;
    // Records the timer's state at the moment the request arrives.
    connect(&server, &LocalHttpServer::requested, this, [&] { activeDuringCheck = timer->isActive(); });
    // Shortened so that the real timer fires at once; the slot sets the two hours.
    timer->setInterval(1);

    // QTRY polls while the event loop runs, so the timer can fire and the request can be served.
    QTRY_COMPARE(server.requestLines.size(), 1);
    QVERIFY(server.requestLines.first().contains("nomesw=KX48R21"));
    QVERIFY(!activeDuringCheck);
    QCOMPARE(link->isHidden(), !linkShown);
    if (linkShown) {
        QVERIFY(link->text().contains("/Home/download/download.asp#GW48R21"));
        // The link text includes catalogue entry 19.
        QVERIFY(link->text().contains(appState().catalogue.text(19)));
    }
    QVERIFY(timer->isActive());
    // After the check the timer is running again at 7,200,000 ms.
    QCOMPARE(timer->interval(), 7200000);
}

QTEST_MAIN(TestOptionsInMainWindow)
#include "tst_optionsinmainwindow.moc"
