/*
 * Qt Test cases that drive the configurator's main window through a Shell fixture. The fixture
 * builds the window on a working folder, which an optional callback can prepare before startup,
 * and exposes the window, its children by object name, clicks and the settings file path.
 * MessageRecorder captures the message boxes the window raises, and UrlRecorder captures URLs
 * handed to the desktop. StubDialog objects passed to the window's setters replace its dialogs, so
 * a test can count how often each one is shown and choose its result. Every test builds its own
 * Shell and checks layout, texts, step guarding, language switching, the update timer, options,
 * keyboard use and the settings saved at close.
 */
#include "ShellFixture.h"

#include "MessageRecorder.h"
#include "core/app/MakerSite.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

// Catches the URLs the window asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registering this object for http and https sends QDesktopServices::openUrl for those schemes
    // to the open slot instead of a browser; the slot is named by string, so it must stay a public
    // slot with this exact name.
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Unsetting both handlers on destruction keeps link clicks in later tests from reaching a
    // deleted recorder.
    ~UrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // URLs are kept in arrival order; makerLinks compares the whole list, so any extra URL opened
    // before the first check fails it.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Each private slot is one test case run by QTEST_MAIN; a slot ending in _data supplies rows to
// the test of the same name, which then runs once per row with a fresh Shell.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // With no preparation callback, startup itself creates the master, projects and language
    // folders, but the settings file appears only when the window closes, holding default values.
    void firstStartInEmptyFolder()
    {
        MessageRecorder boxes;
        Shell shell;
        for (const QString& name : {ProjectLayout::masterFolderName(), ProjectLayout::projectsFolderName(),
                                    ProjectLayout::languageFolderName()})
            QVERIFY2(QFileInfo(shell.dir.filePath(name)).isDir(), qPrintable(name));
        QCOMPARE(shell.window->windowTitle(),
                 QStringLiteral("Tarvex - Configurator KX48R21 Serial / LoRaWAN Gateway "));
        QCOMPARE(shell.find<QLabel>("L_SW_Code")->text(), QStringLiteral("KX48R21"));
        QCOMPARE(shell.find<QLabel>("L_SW_Desc")->text(), QStringLiteral("Serial / LoRaWAN Gateway - Converter"));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), QStringLiteral("None Configuration Opened "));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        QVERIFY(!shell.find("LL_Update")->isVisible());
        // This is checked before closing, so the later existence check proves the file is written
        // by the close path and not by startup.
        QVERIFY(!QFile::exists(shell.settingsFile()));

        shell.click("Btn_Close");
        QVERIFY(!shell.window->isVisible());
        QVERIFY(QFile::exists(shell.settingsFile()));
        // Comparing against a default-constructed Settings means closing with nothing opened
        // writes exactly the defaults, which relies on Settings having operator==.
        QCOMPARE(readSettings(shell.settingsFile()), Settings());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A settings file that is a folder: the window opens with the defaults
    // and then says why the file was not read.
    void unreadableSettingsAreShown()
    {
        MessageRecorder boxes;
        // The callback creates a directory under the settings file's name before the window
        // starts, so reading fails for a reason other than a missing file.
        Shell shell([](const QString& dir) { QDir().mkpath(QDir(dir).filePath(ProjectLayout::settingsFileName())); });
        // No box exists right after construction, and QTRY_COMPARE then spins the event loop until
        // one arrives, so the error is posted for later rather than shown inside the constructor.
        QVERIFY(boxes.boxes.isEmpty());
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Error);
        QCOMPARE(boxes.boxes[0].text,
                 QStringLiteral("Cannot read %1: it is a folder, not a file").arg(shell.settingsFile()));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), QStringLiteral("None Configuration Opened "));
    }

    // Each row names a direct child and its expected top-left corner; a zero width marks a widget
    // whose size is not checked, such as labels sized by their text.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // width/height 0: not fixed
        // Shared size of the step buttons; for example, Btn_New at x 80 with width 170 ends at
        // 250, leaving an 8-pixel gap before Btn_Open at 258, and rows 112 + 36 = 148 leave 8
        // pixels before 156.
        const int w = 170, h = 36;
        QTest::newRow("L_SW_Code") << "L_SW_Code" << QRect(16, 8, 0, 0);
        QTest::newRow("L_SW_Desc") << "L_SW_Desc" << QRect(16, 42, 0, 0);
        // The corner buttons are 50 pixels square with 8-pixel gaps: 516 + 50 = 566 before 574,
        // 574 + 50 = 624 before 632, and 632 + 50 = 682 stays inside the 694-pixel window.
        QTest::newRow("Btn_Info") << "Btn_Info" << QRect(516, 8, 50, 50);
        QTest::newRow("Btn_Opz") << "Btn_Opz" << QRect(574, 8, 50, 50);
        QTest::newRow("Btn_Close") << "Btn_Close" << QRect(632, 8, 50, 50);
        QTest::newRow("Shape2") << "Shape2" << QRect(80, 70, 0, 0);
        QTest::newRow("L_Name_Conf") << "L_Name_Conf" << QRect(87, 75, 0, 0);
        QTest::newRow("L_Name_Conf_L2") << "L_Name_Conf_L2" << QRect(87, 88, 0, 0);
        QTest::newRow("L_Begin") << "L_Begin" << QRect(16, 84, 0, 0);
        QTest::newRow("Btn_New") << "Btn_New" << QRect(80, 112, w, h);
        QTest::newRow("Btn_Open") << "Btn_Open" << QRect(258, 112, w, h);
        QTest::newRow("L_Step_1") << "L_Step_1" << QRect(16, 128, 0, 0);
        QTest::newRow("Btn_Prm_Gen") << "Btn_Prm_Gen" << QRect(80, 156, w, h);
        QTest::newRow("L_Step_2") << "L_Step_2" << QRect(16, 172, 0, 0);
        QTest::newRow("Btn_LoRaWAN_Access") << "Btn_LoRaWAN_Access" << QRect(80, 200, w, h);
        QTest::newRow("L_Step_3") << "L_Step_3" << QRect(16, 216, 0, 0);
        QTest::newRow("Btn_CreateBin") << "Btn_CreateBin" << QRect(80, 244, w, h);
        QTest::newRow("L_Step_4") << "L_Step_4" << QRect(16, 260, 0, 0);
        QTest::newRow("L_Tarvex") << "L_Tarvex" << QRect(565, 260, 0, 0);
        QTest::newRow("Shape1") << "Shape1" << QRect(10, 295, 674, 1);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        Shell shell;
        // find takes a const char* object name, so the row's QString is converted to Latin-1;
        // every name in the rows is plain ASCII.
        QWidget* widget = shell.find(name.toLatin1().constData());
        QVERIFY(widget);
        QVERIFY(widget->isVisible());
        QCOMPARE(widget->pos(), geometry.topLeft());
        // Only the width acts as the marker, so a row with width 0 skips the size comparison even
        // if its height were non-zero.
        if (geometry.width() > 0)
            QCOMPARE(widget->size(), geometry.size());
    }

    void windowShape()
    {
        Shell shell;
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(shell.window->size(), QSize(694, 396));
        QCOMPARE(shell.window->minimumSize(), shell.window->maximumSize());
        // Step labels 5 to 8 must exist, since find's result is dereferenced, but must stay
        // hidden.
        for (int i = 5; i <= 8; ++i)
            QVERIFY(!shell.find(QStringLiteral("L_Step_%1").arg(i).toLatin1().constData())->isVisible());
        // The corner buttons are icon-only: empty text and a non-null icon, with their meaning
        // carried by the tooltips checked in texts.
        for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Close"}) {
            QVERIFY(shell.find<QPushButton>(name)->text().isEmpty());
            QVERIFY(!shell.find<QPushButton>(name)->icon().isNull());
        }
    }

    // With the update link up, no control covers another (the two configuration
    // lines sit inside their frame on purpose), and the link shows its whole text.
    void controlsDoNotOverlap()
    {
        Shell shell;
        // The update link is hidden by default, so turning it on first brings LL_Update into the
        // overlap check.
        shell.window->Show_Update_Link(true);
        QList<QWidget*> shown;
        // Only direct children are compared, and children that are windows of their own, such as
        // parented dialogs, are left out.
        for (QWidget* w : shell.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !w->isWindow())
                shown << w;
        const QWidget* frame = shell.find("Shape2");
        // Each unordered pair is tested once because j starts after i; for example, 20 shown
        // widgets give 20 × 19 / 2 = 190 comparisons.
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                const QWidget* a = shown[i];
                const QWidget* b = shown[j];
                // The frame may wholly contain another widget, as the configuration lines at 87,75
                // and 87,88 sit inside the frame at 80,70; a partial overlap with the frame still
                // fails.
                if ((a == frame && frame->geometry().contains(b->geometry()))
                    || (b == frame && frame->geometry().contains(a->geometry())))
                    continue;
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
            }
        }
        QLabel* update = shell.find<QLabel>("LL_Update");
        // A width at least the size hint means the link's text is not clipped.
        QVERIFY(update->width() >= update->sizeHint().width());
    }

    void texts()
    {
        Shell shell;
        // An empty string in a row asserts emptiness rather than skipping the check, so labels
        // must carry no tooltip and corner buttons no caption.
        const struct {
            const char* name;
            QString text;
            QString hint;
        } expected[] = {
            {"L_Begin", "Begin", ""},
            {"L_Step_1", "Step 1", ""},
            {"L_Step_4", "Step 4", ""},
            {"Btn_Info", "", "Information"},
            {"Btn_Opz", "", "Options"},
            {"Btn_Close", "", "Close Configurator"},
            {"Btn_New", "New Configuration", "Create a new configuration for the device"},
            {"Btn_Open", "Open Configuration", "Open an exists configuration"},
            {"Btn_Prm_Gen", "Set Communication", "Set the main parameters of Protocols"},
            {"Btn_LoRaWAN_Access", "LoRaWAN Access", "Set the LoRaWAN Gateway Rules"},
            {"Btn_CreateBin", "Update Device", "Update the actual Firmware and/or Configuration in the device"},
        };
        for (const auto& e : expected) {
            QWidget* w = shell.find(e.name);
            // qobject_cast detects labels; any other named widget is read as a QPushButton.
            const QString text = qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text()
                                                          : static_cast<QPushButton*>(w)->text();
            QCOMPARE(text, e.text);
            QCOMPARE(w->toolTip(), e.hint);
        }
    }

    void stepsNeedConfiguration_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("step 2") << "Btn_Prm_Gen";
        QTest::newRow("step 3") << "Btn_LoRaWAN_Access";
        QTest::newRow("step 4") << "Btn_CreateBin";
    }
    void stepsNeedConfiguration()
    {
        QFETCH(QString, button);
        MessageRecorder boxes;
        Shell shell;
        // Stubs stand in for all three step dialogs, so any dialog a guarded click opened would
        // show up in the shown counters.
        auto* parGen = new StubDialog(shell.window.get());
        auto* loRaWAN = new StubDialog(shell.window.get());
        auto* boot = new StubDialog(shell.window.get());
        shell.window->setParGenDialog(parGen);
        shell.window->setLoRaWANDialog(loRaWAN);
        shell.window->setBootDialog(boot);

        shell.click(button.toLatin1().constData());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Error);
        // It says what to do, not only what is wrong.
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Error! Project not Valid\n\n") + entry(1900));
        // A sum of zero proves that none of the three dialogs opened, whichever button the row
        // clicked.
        QCOMPARE(parGen->shown + loRaWAN->shown + boot->shown, 0);
    }

    void stepsWithConfigurationOpen()
    {
        MessageRecorder boxes;
        // The callback builds projects/Plant with a saved parameter file and settings naming
        // Plant, so startup finds a configuration it accepts.
        Shell shell([](const QString& folder) {
            const QString plant = joinPath(folder, ProjectLayout::projectsFolderName() + QStringLiteral("/Plant"));
            QDir().mkpath(plant);
            // Set Communication saved, or step 4 refuses the configuration.
            QVERIFY(ParGenFile::write(ProjectLayout::parGenFile(plant), ParGenForm()).ok);
            Settings s;
            s.Project_Name = QStringLiteral("Plant");
            writeSettingsInto(folder, s);
        });
        // appState() is the shared application state; projectOpen reflects what startup decided
        // from the settings and the folder.
        QVERIFY(appState().projectOpen());
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), QStringLiteral("Plant"));

        auto* parGen = new StubDialog(shell.window.get());
        auto* loRaWAN = new StubDialog(shell.window.get());
        shell.window->setParGenDialog(parGen);
        shell.window->setLoRaWANDialog(loRaWAN);
        shell.click("Btn_Prm_Gen");
        QCOMPARE(parGen->shown, 1);
        QCOMPARE(loRaWAN->shown, 0);
        shell.click("Btn_LoRaWAN_Access");
        QCOMPARE(loRaWAN->shown, 1);
        // No stub is set for step 4 here; the test only checks that clicking it raises no message
        // box.
        shell.click("Btn_CreateBin");
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The name of a configuration whose folder is gone survives the run.
    void deletedConfigurationAtStart()
    {
        MessageRecorder boxes;
        Shell shell([](const QString& folder) {
            Settings s;
            s.Project_Name = QStringLiteral("Gone");
            s.Language = QStringLiteral("English");
            writeSettingsInto(folder, s);
        });
        // No Plant-style folder is created for Gone, so nothing opens and the labels show the same
        // catalogue entries used when no configuration exists.
        QVERIFY(!appState().projectOpen());
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), entry(9));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), entry(10));
        shell.click("Btn_Prm_Gen");
        QCOMPARE(boxes.lastText(), QStringLiteral("Error! Project not Valid\n\n") + entry(1900));
        // close() goes through the window's close event rather than Btn_Close, and the unopened
        // name is still written back unchanged.
        shell.window->close();
        QCOMPARE(readSettings(shell.settingsFile()).Project_Name, QStringLiteral("Gone"));
    }

    void unsafeConfigurationNameAtStart()
    {
        // The name climbs out of the projects folder to the master folder, which does exist, so
        // the test shows that an existing folder alone is not enough to open it.
        Shell shell([](const QString& folder) {
            QDir().mkpath(joinPath(folder, ProjectLayout::masterFolderName()));
            Settings s;
            s.Project_Name = QStringLiteral("../") + ProjectLayout::masterFolderName();
            writeSettingsInto(folder, s);
        });
        QVERIFY(!appState().projectOpen());
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), entry(9));
    }

    // The language file exists at startup, yet the window starts in English; the switch happens
    // only after Language is set, the catalogue is loaded and Change_Language is called, in that
    // order.
    void languageSwitch()
    {
        Shell shell([](const QString& folder) {
            QDir().mkpath(joinPath(folder, ProjectLayout::languageFolderName()));
            QFile f(joinPath(folder, ProjectLayout::languageFolderName() + QStringLiteral("/Test.lng")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Lines use KEY = value with CRLF endings; keys not listed, such as the one for
            // Btn_Open, keep their English text, as checked below.
            f.write("STR0 = Inizio\r\nSTR15 = Nuova\r\nSTR9 = \xC2\xB6Nessuna \xC2\xB6\r\nSTR102 = Nome\r\n");
        });
        QCOMPARE(shell.find<QPushButton>("Btn_New")->text(), QStringLiteral("New Configuration"));

        AppState& s = appState();
        s.Language = QStringLiteral("Test");
        QVERIFY(s.catalogue.Load_Language(s.Language_Path, s.Language));
        shell.window->Change_Language();
        QCOMPARE(shell.find<QLabel>("L_Begin")->text(), QStringLiteral("Inizio"));
        QCOMPARE(shell.find<QPushButton>("Btn_New")->text(), QStringLiteral("Nuova"));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), QStringLiteral("Nessuna "));
        QCOMPARE(shell.find<QPushButton>("Btn_Open")->text(), QStringLiteral("Open Configuration"));
        // The dialogs are re-texted too.
        QCOMPARE(shell.newProject->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Nome"));
    }

    // Every handed-over window with texts is re-texted, in the order handed over.
    void changeLanguageReachesEveryWindow()
    {
        // Probe is both a dialog and Translatable, so Change_Language can call its Set_Lang, which
        // logs the probe's name instead of changing texts.
        struct Probe : StubDialog, Translatable {
            Probe(QWidget* p, QStringList* log, QString name)
                : StubDialog(p)
                , log(log)
                , name(std::move(name))
            {
            }
            void Set_Lang() override { log->append(name); }
            QStringList* log;
            QString name;
        };
        QStringList log;
        Shell shell;
        shell.window->setLoRaWANDialog(new Probe(shell.window.get(), &log, QStringLiteral("lorawan")));
        shell.window->setOptionsDialog(new Probe(shell.window.get(), &log, QStringLiteral("options")));
        shell.window->setAboutDialog(new StubDialog(shell.window.get()));
        shell.window->Change_Language();
        // Only the two Translatable probes log; the plain StubDialog set as About adds nothing and
        // must not stop the pass.
        QCOMPARE(log, (QStringList{"lorawan", "options"}));
    }

    void timerAtStart_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void timerAtStart()
    {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        Shell shell([&](const QString& folder) {
            Settings s;
            s.Enable_Internet = internet;
            s.Enable_Update = update;
            writeSettingsInto(folder, s);
        });
        QTimer* timer = shell.window->findChild<QTimer*>(QStringLiteral("Timer_Update"));
        QVERIFY(timer);
        // The interval is 60000 ms, one minute, in every row; only whether the timer runs depends
        // on the settings.
        QCOMPARE(timer->interval(), 60000);
        // The timer runs only when both Enable_Internet and Enable_Update are true; the other
        // three rows expect it stopped.
        QCOMPARE(timer->isActive(), internet && update);
    }

    void optionsOkSavesAndSetsTimer()
    {
        Shell shell;
        // The stub reports Accepted and its callback turns both flags on in appState; after the
        // click, the window must start the timer and save both flags.
        auto* options = new StubDialog(shell.window.get(), QDialog::Accepted, [] {
            appState().Enable_Internet = true;
            appState().Enable_Update = true;
        });
        shell.window->setOptionsDialog(options);
        QTimer* timer = shell.window->timerUpdate();
        QVERIFY(!timer->isActive());

        shell.click("Btn_Opz");
        QCOMPARE(options->shown, 1);
        QVERIFY(timer->isActive());
        // The file is read before any close, so accepting Options writes the settings at once.
        const Settings saved = readSettings(shell.settingsFile());
        QVERIFY(saved.Enable_Internet && saved.Enable_Update);
    }

    void optionsCancelChangesNothing()
    {
        Shell shell;
        shell.window->setOptionsDialog(new StubDialog(shell.window.get(), QDialog::Rejected));
        shell.click("Btn_Opz");
        // A rejected Options dialog writes no settings file and leaves the timer stopped.
        QVERIFY(!QFile::exists(shell.settingsFile()));
        QVERIFY(!shell.window->timerUpdate()->isActive());
    }

    // The corner buttons are reached with Tab and pressed with Enter.
    void cornerButtonsTakeTheKeyboard()
    {
        Shell shell;
        auto* about = new StubDialog(shell.window.get(), QDialog::Rejected);
        auto* options = new StubDialog(shell.window.get(), QDialog::Rejected);
        shell.window->setAboutDialog(about);
        shell.window->setOptionsDialog(options);
        // Key events need an active window; qWaitForWindowActive waits for activation and returns
        // false if it never comes, failing the test.
        shell.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));
        for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Close"})
            QVERIFY(shell.find<QPushButton>(name)->focusPolicy() & Qt::TabFocus);
        auto* info = shell.find<QPushButton>("Btn_Info");
        info->setFocus(Qt::TabFocusReason);
        QTest::keyClick(info, Qt::Key_Return);
        QCOMPARE(about->shown, 1);
        auto* opz = shell.find<QPushButton>("Btn_Opz");
        opz->setFocus(Qt::TabFocusReason);
        // The keypad Enter key is sent with KeypadModifier, as a real keypad press carries it; it
        // opens Options only, leaving About's count at 1.
        QTest::keyClick(opz, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(options->shown, 1);
        QCOMPARE(about->shown, 1);
    }

    // The step buttons take Enter as the corner buttons do.
    void stepButtonsTakeEnter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("step 2, Return") << "Btn_Prm_Gen" << int(Qt::Key_Return);
        QTest::newRow("step 3, Enter") << "Btn_LoRaWAN_Access" << int(Qt::Key_Enter);
    }
    void stepButtonsTakeEnter()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        MessageRecorder boxes;
        // Only the Plant folder is created, with no parameter file; steps 2 and 3 must still open.
        Shell shell([](const QString& folder) {
            QDir().mkpath(joinPath(folder, ProjectLayout::projectsFolderName() + QStringLiteral("/Plant")));
            Settings s;
            s.Project_Name = QStringLiteral("Plant");
            writeSettingsInto(folder, s);
        });
        auto* parGen = new StubDialog(shell.window.get());
        auto* loRaWAN = new StubDialog(shell.window.get());
        shell.window->setParGenDialog(parGen);
        shell.window->setLoRaWANDialog(loRaWAN);
        auto* b = shell.window->findChild<QPushButton*>(button);
        b->setFocus(Qt::TabFocusReason);
        // The modifier follows the key: Enter is sent as the keypad key, Return with no modifier.
        QTest::keyClick(b, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(parGen->shown + loRaWAN->shown, 1);
        // The row's button picks which stub must have opened; with the sum of 1 above, the other
        // stub stays at 0.
        QCOMPARE((button == "Btn_Prm_Gen" ? parGen : loRaWAN)->shown, 1);
    }

    // A name is shown as typed, never read as markup.
    void configurationNameIsPlainText()
    {
        // A name that reads as markup is used both as the folder name and as the project name.
        const QString name = QStringLiteral("<font color=red size=7>BIG");
        Shell shell([&name](const QString& folder) {
            QDir().mkpath(joinPath(folder, ProjectLayout::projectsFolderName() + QLatin1Char('/') + name));
            Settings s;
            s.Project_Name = name;
            writeSettingsInto(folder, s);
        });
        auto* label = shell.find<QLabel>("L_Name_Conf_L2");
        QCOMPARE(label->text(), name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Drawn as plain text the markup takes room; as rich text it would vanish.
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(name));
    }

    // Qt's own texts (file dialog, standard buttons) follow the program's language.
    void standardDialogsFollowTheLanguage()
    {
        // Besides a program text, the file carries entries that the test expects to switch Qt's
        // standard texts and to provide the window title (STR1912) and the product description
        // (STR1913).
        Shell shell([](const QString& folder) {
            QDir().mkpath(joinPath(folder, ProjectLayout::languageFolderName()));
            QFile f(joinPath(folder, ProjectLayout::languageFolderName() + QStringLiteral("/Test.lng")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("STR0 = Inizio\r\nSTR1907 = it\r\nSTR1912 = Titolo\r\nSTR1913 = Descrizione\r\n");
        });
        // A fresh QDialogButtonBox on each call makes the Cancel text reflect the translators
        // installed at that moment.
        const auto cancelText = [] {
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            return box.button(QDialogButtonBox::Cancel)->text();
        };
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        AppState& s = appState();
        s.Language = QStringLiteral("Test");
        QVERIFY(s.catalogue.Load_Language(s.Language_Path, s.Language));
        shell.window->Change_Language();
        QCOMPARE(cancelText(), QStringLiteral("Annulla"));
        // QCoreApplication::translate with the QFileDialog context reads the same installed
        // translators that Qt's file dialog uses.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Apri"));
        // The product texts are the language's too.
        QCOMPARE(shell.window->windowTitle(), QStringLiteral("Titolo"));
        QCOMPARE(shell.find<QLabel>("L_SW_Desc")->text(), QStringLiteral("Descrizione"));

        // Back to English: Qt's English again.
        s.Language = QStringLiteral("English");
        // Reloading English and calling Change_Language again must remove the earlier Qt
        // translation, not just stop adding one.
        QVERIFY(s.catalogue.Load_Language(s.Language_Path, s.Language));
        shell.window->Change_Language();
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }

    void infoShowsAbout()
    {
        MessageRecorder boxes;
        Shell shell;
        auto* about = new StubDialog(shell.window.get());
        shell.window->setAboutDialog(about);
        shell.click("Btn_Info");
        QCOMPARE(about->shown, 1);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void makerLinks()
    {
        UrlRecorder opened;
        Shell shell;
        QLabel* link = shell.find<QLabel>("L_Tarvex");
        QCOMPARE(link->text().contains(QString::fromLatin1(kMakerHost)), true);
        // Emitting linkActivated stands in for a click; the URL opened is the host's home page
        // with a frompg query, not the label's text.
        emit link->linkActivated(link->text());
        QCOMPARE(opened.urls,
                 (QList<QUrl>{QUrl(QStringLiteral("http://%1/HOME/default.asp?frompg=KX48R21").arg(kMakerHost))}));

        QLabel* update = shell.find<QLabel>("LL_Update");
        shell.window->Show_Update_Link(true);
        QVERIFY(update->isVisible());
        QVERIFY(update->text().contains(entry(19)));
        QVERIFY(update->text().contains(QStringLiteral("/Home/download/download.asp#GW48R21")));
        // For the update link, the emitted string is the download URL itself, and it must be
        // opened unchanged.
        emit update->linkActivated(makerDownloadUrl().toString());
        QCOMPARE(opened.urls.last(), makerDownloadUrl());
        shell.window->Show_Update_Link(false);
        QVERIFY(!update->isVisible());
    }

    void closeBoxSavesSettings()
    {
        Shell shell;
        // The value changes only in shared state, never through a widget, so closing must save
        // whatever appState holds at that moment.
        appState().Last_IP_Address = QStringLiteral("10.0.0.99");
        shell.window->close();
        QCOMPARE(readSettings(shell.settingsFile()).Last_IP_Address, QStringLiteral("10.0.0.99"));
    }

    // A settings file that cannot be written is reported, and the program still closes.
    void unwritableSettingsFile()
    {
        MessageRecorder boxes;
        Shell shell;
        // A directory created at the settings path makes the write at close fail.
        QVERIFY(QDir().mkpath(shell.settingsFile()));
        shell.click("Btn_Close");
        QVERIFY(!shell.window->isVisible());
        // Exactly one error box is raised, and it names the settings file, while the window is
        // already hidden.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Error);
        QVERIFY(boxes.boxes[0].text.contains(ProjectLayout::settingsFileName()));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every slot; the moc include
// is needed because both classes with Q_OBJECT are declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
