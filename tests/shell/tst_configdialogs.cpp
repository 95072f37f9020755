/*
 * GUI tests of the new-configuration and open-configuration dialogs, driven through the shell
 * window. Each test makes a Shell over a fresh program folder, which may be seeded first with
 * configuration folders and a settings file. It queues an action with onNextModal and then clicks
 * a shell button; the action runs while that button's modal dialog is up. MessageRecorder captures
 * the message boxes and supplies the queued texts and answers that prompts consume. Once the click
 * returns, the tests check appState, the shell's labels and the folders on disk, so the action
 * must be queued before the click.
 */
#include "core/common/ProjectLayout.h"

#include "ShellFixture.h"

#include "MessageRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

namespace {
// Each name becomes a folder under the PROJECTS folder of the given program folder. The mkpath
// result is not checked.
void makeProjects(const QString& folder, const QStringList& names)
{
    for (const QString& n : names)
        QDir().mkpath(joinPath(folder, ProjectLayout::projectsFolderName() + QLatin1Char('/') + n));
}

// Opens the open dialog, lets `inDialog` look at it, then leaves it with `button`.
void runOpenDialog(Shell& shell, const char* button, const std::function<void(TFOpenConf*)>& inDialog = {})
{
    bool seen = false;
    onNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<TFOpenConf*>(modal);
        QVERIFY(dlg);
        seen = true;
        // Leaves the dialog even when a check inside failed, so the test cannot hang.
        const auto leave = qScopeGuard(
            [&] { QTest::mouseClick(dlg->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton); });
        if (inDialog)
            inDialog(dlg);
    });
    shell.click("Btn_Open");
    QVERIFY(seen);
    QVERIFY(!shell.openConf->isVisible());
}

// listOf and nameField find the dialogs' list and name field by their object names.
QListWidget* listOf(TFOpenConf* dlg) { return dlg->findChild<QListWidget*>(QStringLiteral("ListBox1")); }
QLineEdit* nameField(TFNew_Project* dlg) { return dlg->findChild<QLineEdit*>(QStringLiteral("E_New_Proj")); }
} // namespace

class TestConfigDialogs : public QObject {
    Q_OBJECT
private slots:
    // The fixed titles, label texts, tooltips and sizes of both dialogs, read without opening
    // either one.
    void dialogTexts()
    {
        Shell shell;
        QCOMPARE(shell.newProject->windowTitle(), QStringLiteral("Create New Configuration"));
        QCOMPARE(shell.newProject->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Name of the new Configuration"));
        QCOMPARE(shell.newProject->findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("KX48R21"));
        QCOMPARE(nameField(shell.newProject)->toolTip(), QStringLiteral("Insert here the name of new configuration"));
        QCOMPARE(shell.newProject->size(), QSize(331, 162));
        QCOMPARE(shell.openConf->windowTitle(), QStringLiteral("Open Configuration"));
        QCOMPARE(shell.openConf->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 QStringLiteral("Open an Existing Configuration"));
        QCOMPARE(listOf(shell.openConf)->toolTip(), QStringLiteral("Select from this list the configuration to open"));
        QCOMPARE(shell.openConf->size(), QSize(377, 351));
    }

    // Each error keeps the dialog open with the typed text and creates nothing;
    // Enter in the name field behaves exactly like OK.
    void newProjectErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("message");
        // A refused name says why.
        const auto because = [](const char* error, int why) {
            return QString::fromLatin1(error) + QStringLiteral("\n\n") + entry(why);
        };
        const QString exists = QStringLiteral("Error! Name project is not valid because directory already exists");
        // Six names, each confirmed once by OK and once by Enter, make twelve rows. "PLANT" must
        // collide with the existing "Plant", so names are compared without case.
        for (bool enter : {false, true}) {
            const char* how = enter ? " (Enter)" : " (OK)";
            QTest::addRow("empty%s", how) << "" << enter << because("Error! Name Project is not valid", 1901);
            QTest::addRow("exists%s", how) << "Plant" << enter << exists;
            QTest::addRow("exists in another case%s", how) << "PLANT" << enter << exists;
            QTest::addRow("separator%s", how)
                << "../Plant2" << enter << because("Error! Name project is not valid", 1903);
            QTest::addRow("parent folder%s", how) << ".." << enter << because("Error! Name project is not valid", 1902);
            QTest::addRow("control character%s", how)
                << "a\tb" << enter << because("Error! Name project is not valid", 1904);
        }
    }
    void newProjectErrors()
    {
        QFETCH(QString, name);
        QFETCH(bool, byEnter);
        QFETCH(QString, message);
        MessageRecorder boxes;
        Shell shell([](const QString& folder) { makeProjects(folder, {"Plant"}); });
        // A listing of the whole program folder, compared at the end to show that nothing was
        // created anywhere, not only under PROJECTS.
        const QStringList before = QDir(appState().Exe_Path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        bool checked = false;
        onNextModal([&](QWidget* modal) {
            // The dialog is rejected on the way out, even when a check fails, so the click on
            // Btn_New can return.
            const auto leave = qScopeGuard([&] { shell.newProject->reject(); });
            QCOMPARE(modal, shell.newProject);
            QLineEdit* edit = nameField(shell.newProject);
            QVERIFY(edit->text().isEmpty());
            edit->setText(name);
            if (byEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(shell.newProject->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
            // Exactly one error box. The dialog stays visible and keeps the typed text.
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Error);
            QCOMPARE(boxes.boxes[0].text, message);
            QVERIFY(shell.newProject->isVisible());
            QCOMPARE(edit->text(), name);
            // The user types the correction straight away.
            QCOMPARE(shell.newProject->focusWidget(), edit);
            checked = true;
        });
        shell.click("Btn_New");
        QVERIFY(checked);
        QVERIFY(!appState().projectOpen());
        // With no configuration open, the label shows catalogue entry 9.
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), entry(9));
        QCOMPARE(QDir(appState().Projects_Path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Plant"});
        QCOMPARE(QDir(appState().Exe_Path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void newProjectCreatesAndOpens_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK") << false;
        QTest::newRow("Enter") << true;
    }
    void newProjectCreatesAndOpens()
    {
        QFETCH(bool, byEnter);
        MessageRecorder boxes;
        Shell shell;
        onNextModal([&](QWidget*) {
            // On success the dialog has already closed, so it is rejected only if it is still
            // visible.
            const auto leave = qScopeGuard([&] {
                if (shell.newProject->isVisible())
                    shell.newProject->reject();
            });
            QLineEdit* edit = nameField(shell.newProject);
            QTRY_VERIFY(edit->hasFocus()); // focus arrives with window activation, later under load
            // The name is typed key by key into the focused field, unlike the error test, which
            // sets the text directly.
            QTest::keyClicks(edit, QStringLiteral("North Plant"));
            if (byEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(shell.newProject->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        shell.click("Btn_New");
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!shell.newProject->isVisible());
        const QString path = joinPath(appState().Projects_Path, QStringLiteral("North Plant"));
        // Creating a configuration makes its folder with a bin subfolder, opens it and points
        // ParGen_File into it.
        QVERIFY(QFileInfo(joinPath(path, ProjectLayout::binFolderName())).isDir());
        QCOMPARE(appState().Project_Path, path);
        QCOMPARE(appState().ParGen_File, joinPath(path, ProjectLayout::parGenFileName()));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), QStringLiteral("North Plant"));

        // The open dialog lists it and preselects it.
        runOpenDialog(shell, "Btn_Cancel", [](TFOpenConf* dlg) {
            QCOMPARE(dlg->SL, QStringList{"North Plant"});
            QCOMPARE(dlg->Name_Conf, QStringLiteral("North Plant"));
            QCOMPARE(listOf(dlg)->currentRow(), 0);
        });

        // Closing the window writes the settings file, which must then carry the new
        // configuration's name.
        shell.window->close();
        QCOMPARE(readSettings(shell.settingsFile()).Project_Name, QStringLiteral("North Plant"));
    }

    void newProjectCancel()
    {
        Shell shell;
        onNextModal([&](QWidget*) {
            nameField(shell.newProject)->setText(QStringLiteral("Never"));
            // Cancel with a name typed must neither open nor create anything.
            QTest::mouseClick(shell.newProject->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        shell.click("Btn_New");
        QVERIFY(!appState().projectOpen());
        QVERIFY(!QFileInfo::exists(joinPath(appState().Projects_Path, QStringLiteral("Never"))));
    }

    void openPreselection_data()
    {
        QTest::addColumn<QString>("openPath"); // folder name in Project_Path, empty: none open
        QTest::addColumn<QString>("preselected");
        QTest::newRow("open one") << "Beta"
                                  << "Beta";
        // "BETA" matches the folder Beta without case. When nothing is open, or the open folder is
        // gone, the first name in the sorted list, Alpha, is preselected.
        QTest::newRow("open one, other case") << "BETA"
                                              << "Beta";
        QTest::newRow("none open") << ""
                                   << "Alpha";
        QTest::newRow("open one deleted") << "Gamma"
                                          << "Alpha";
    }
    void openPreselection()
    {
        QFETCH(QString, openPath);
        QFETCH(QString, preselected);
        // Beta is created before Alpha, and a plain readme.txt sits beside them, so the list must
        // be sorted and hold folders only.
        Shell shell([](const QString& folder) {
            makeProjects(folder, {"Beta", "Alpha"});
            QFile f(joinPath(folder, ProjectLayout::projectsFolderName() + QStringLiteral("/readme.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        });
        // The open configuration is set directly in appState after the Shell is up and before the
        // dialog opens.
        if (!openPath.isEmpty()) {
            appState().Project_Name = openPath;
            appState().Project_Path = joinPath(appState().Projects_Path, openPath);
        }
        runOpenDialog(shell, "Btn_OK", [&](TFOpenConf* dlg) {
            QCOMPARE(dlg->SL, (QStringList{"Alpha", "Beta"})); // the plain file is no configuration
            QCOMPARE(listOf(dlg)->count(), 2);
            QCOMPARE(listOf(dlg)->currentItem()->text(), preselected);
            QCOMPARE(dlg->Name_Conf, preselected);
        });
        // OK opens whatever was preselected.
        QCOMPARE(appState().Project_Name, preselected);
        QCOMPARE(appState().Project_Path, joinPath(appState().Projects_Path, preselected));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), preselected);
    }

    void openClickedItem()
    {
        Shell shell([](const QString& folder) { makeProjects(folder, {"Alpha", "Beta"}); });
        runOpenDialog(shell, "Btn_OK", [](TFOpenConf* dlg) {
            QListWidget* list = listOf(dlg);
            // A real click at the centre of the second row, through the list's viewport. Selecting
            // alone must update Name_Conf before OK.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QCOMPARE(dlg->Name_Conf, QStringLiteral("Beta"));
        });
        QCOMPARE(appState().Project_Path, joinPath(appState().Projects_Path, QStringLiteral("Beta")));
        QCOMPARE(appState().ParGen_File, joinPath(appState().Project_Path, ProjectLayout::parGenFileName()));
    }

    void openCancelChangesNothing()
    {
        Shell shell([](const QString& folder) {
            makeProjects(folder, {"Alpha", "Beta"});
            Settings s;
            s.Project_Name = QStringLiteral("Beta");
            // The settings file makes Beta the open configuration when the program starts.
            writeSettingsInto(folder, s);
        });
        runOpenDialog(shell, "Btn_Cancel", [](TFOpenConf* dlg) {
            QListWidget* list = listOf(dlg);
            list->setCurrentRow(0);
            QCOMPARE(dlg->Name_Conf, QStringLiteral("Alpha"));
        });
        // Selecting Alpha changed Name_Conf inside the dialog, but Cancel must leave Beta open.
        QCOMPARE(appState().Project_Name, QStringLiteral("Beta"));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), QStringLiteral("Beta"));
    }

    // An empty PROJECTS folder: nothing to choose, and OK leaves no configuration open.
    void openEmptyProjects()
    {
        Shell shell([](const QString& folder) {
            makeProjects(folder, {"Old"});
            Settings s;
            s.Project_Name = QStringLiteral("Old");
            writeSettingsInto(folder, s);
        });
        QVERIFY(appState().projectOpen());
        // The open configuration's folder is removed while the program runs, which leaves PROJECTS
        // empty.
        QVERIFY(QDir(joinPath(appState().Projects_Path, QStringLiteral("Old"))).removeRecursively());
        runOpenDialog(shell, "Btn_OK", [](TFOpenConf* dlg) {
            QCOMPARE(listOf(dlg)->count(), 0);
            QVERIFY(dlg->Name_Conf.isEmpty());
        });
        QVERIFY(!appState().projectOpen());
        QVERIFY(appState().Project_Name.isEmpty());
        // With no configuration open, the labels fall back to catalogue entries 9 and 10.
        QCOMPARE(shell.find<QLabel>("L_Name_Conf")->text(), entry(9));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), entry(10));
    }

    void openByDoubleClick()
    {
        Shell shell([](const QString& folder) { makeProjects(folder, {"Alpha", "Beta"}); });
        bool seen = false;
        onNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<TFOpenConf*>(modal);
            QListWidget* list = listOf(dlg);
            // Through the window, as a real double click arrives.
            const QPoint at = list->viewport()->mapTo(dlg, list->visualItemRect(list->item(1)).center());
            QTest::mouseDClick(dlg->windowHandle(), Qt::LeftButton, {}, at);
            seen = true;
            // No OK button is pressed, so Beta ends up open only if the double click accepted the
            // dialog by itself.
            if (dlg->isVisible()) // leave even when the double click did nothing
                dlg->reject();
        });
        shell.click("Btn_Open");
        QVERIFY(seen);
        QCOMPARE(appState().Project_Name, QStringLiteral("Beta"));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), QStringLiteral("Beta"));
    }

    void manageConfigurations()
    {
        Shell shell([](const QString& folder) {
            makeProjects(folder, {"Alpha", "Beta"});
            Settings s;
            s.Project_Name = QStringLiteral("Beta");
            writeSettingsInto(folder, s);
        });
        // XDG_DATA_HOME is pointed at a share folder inside the temporary program folder, so
        // deleted configurations land in its Trash/files. The old value is put back when the test
        // ends.
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldDataHome); });
        const QString share = joinPath(appState().Exe_Path, QStringLiteral("share"));
        QVERIFY(QDir().mkpath(share));
        qputenv("XDG_DATA_HOME", share.toLocal8Bit());
        MessageRecorder rec;
        // Queued names, taken one per prompt: Gamma for the rename, then "alpha", which collides
        // with Alpha without case, and Delta for the duplicate.
        rec.texts << "Gamma"
                  << "alpha"
                  << "Delta";
        const auto select = [](TFOpenConf* dlg, const QString& name) {
            QListWidget* list = listOf(dlg);
            // An exact, case-sensitive match. A missing name fails only the lambda, through
            // QVERIFY's return.
            const auto found = list->findItems(name, Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            list->setCurrentItem(found.first());
        };
        // names gives the list's texts in display order.
        const auto names = [](TFOpenConf* dlg) {
            QStringList out;
            for (int i = 0; i < listOf(dlg)->count(); ++i)
                out << listOf(dlg)->item(i)->text();
            return out;
        };
        runOpenDialog(shell, "Btn_Cancel", [&](TFOpenConf* dlg) {
            const auto press = [dlg](const char* button) {
                QTest::mouseClick(dlg->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
            };
            // Renaming the open configuration: the program follows it.
            select(dlg, "Beta");
            press("Btn_Rename");
            QCOMPARE(names(dlg), (QStringList{"Alpha", "Gamma"}));
            QCOMPARE(listOf(dlg)->currentItem()->text(), QStringLiteral("Gamma"));
            QCOMPARE(appState().Project_Name, QStringLiteral("Gamma"));

            // Duplicating under a taken name is refused as New refuses it,
            // and the name is asked again.
            rec.clear();
            select(dlg, "Alpha");
            press("Btn_Duplicate");
            // Three boxes: the first prompt, the error with entry 106, and the second prompt with
            // entry 5522, which Delta then answers.
            QCOMPARE(rec.boxes.size(), 3);
            QCOMPARE(rec.boxes[1].kind, MessageService::Kind::Error);
            QCOMPARE(rec.boxes[1].text, entry(106));
            QCOMPARE(rec.boxes[2].text, entry(5522));
            QCOMPARE(names(dlg), (QStringList{"Alpha", "Delta", "Gamma"}));

            // The open configuration cannot be deleted, and no question comes first.
            rec.clear();
            select(dlg, "Gamma");
            press("Btn_Delete");
            QCOMPARE(rec.boxes.size(), 1);
            QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Error);
            QCOMPARE(rec.lastText(), entry(5525));
            QVERIFY(QDir(joinPath(appState().Projects_Path, "Gamma")).exists());

            // No: nothing happens; Yes: into the trash.
            select(dlg, "Delta");
            // No is queued for the first delete. The second press has no answer queued, and the
            // folder must end up in the redirected trash.
            rec.answers << MessageService::Answer::No;
            press("Btn_Delete");
            QVERIFY(QDir(joinPath(appState().Projects_Path, "Delta")).exists());
            press("Btn_Delete");
            QCOMPARE(names(dlg), (QStringList{"Alpha", "Gamma"}));
            QVERIFY(QDir(joinPath(share, "Trash/files/Delta")).exists());

            // A cancelled name leaves everything as it was.
            select(dlg, "Alpha");
            // No name is left queued for this prompt, and nothing may change.
            press("Btn_Rename");
            QCOMPARE(names(dlg), (QStringList{"Alpha", "Gamma"}));
        });
        // After Cancel the program is still on the renamed configuration, Gamma.
        QCOMPARE(appState().Project_Path, joinPath(appState().Projects_Path, QStringLiteral("Gamma")));
        QCOMPARE(shell.find<QLabel>("L_Name_Conf_L2")->text(), QStringLiteral("Gamma"));
    }
};

QTEST_MAIN(TestConfigDialogs)
#include "tst_configdialogs.moc"
