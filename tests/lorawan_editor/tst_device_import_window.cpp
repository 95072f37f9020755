/*
 * Drives the LoRaWAN gateway window's device import and export end to end through its widgets.
 * Each test builds a Project in a program folder and shows a TFLoRaWAN_Gateway. In most tests
 * open() replaces the window's file chooser, so the path and filter come from the test, and then
 * the test clicks Import or Export. Checks inside the import dialog are queued with
 * whenImportOpens before the click and run once the dialog is up; they work the column mapping
 * combos, the skip box and OK. MessageRecorder supplies the answers and typed texts queued on it
 * and keeps the boxes shown, and the gateway file's bytes are compared before and after OK or
 * Cancel.
 */
#include "ActiveWindow.h"
#include "FileBytes.h"
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/settings/Settings.h"
#include "ui/lorawan/TFDeviceImport.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Device 1 of every project: OTAA, a 32-character application key, no session keys and one uplink
// rule, so later comparisons can show that an import leaves an existing device and its rules as
// they were.
TDeviceLoRa ruledDevice()
{
    TDeviceLoRa d = abpDevice("0000000000000001", "kept");
    d.FActMethod = QString::fromLatin1(kActMethodOTAA);
    d.FNetSessKey.clear();
    d.FAppSessKey.clear();
    d.FAppKey = QString(32, 'A');
    d.UpLinkRules = {uplinkRule(10)};
    return d;
}

// A program folder with one open project whose file holds one device with a rule.
struct Project : GatewayProject {
    QString deviceFile;
    Project()
    {
        // The gateway file gets device 1; the CSV written below is a separate file in the same
        // program folder.
        write({ruledDevice()});
        // "Serial" is no heading the program knows: the user maps it. Line 3 has a long address.
        deviceFile = joinPath(programPath(), "devices.csv");
        QFile f(deviceFile);
        // QVERIFY returns from the function it is in, which a constructor cannot do, so it is
        // wrapped in a lambda; a failed open ends only the lambda.
        [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
        f.write("Serial;DeviceName;JoinEUI;ApplicationKey;DeviceAddress;DiagTimeOut\r\n"
                "00-00-00-00-00-00-00-02;second;0000000000000000;00112233445566778899aabbccddeeff;26011BDA;0\r\n"
                "0000000000000003;third;0000000000000000;00112233445566778899AABBCCDDEEFF;26011BDA01;0\r\n");
    }
};

void open(TFLoRaWAN_Gateway& dlg, const QString& chosenFile, int chosenFilter = 0)
{
    // Every Import or Export after this gets chosenFile and the given filter index from the test;
    // exportAsksForKeys uses the index to pick the export format.
    dlg.setFileChooser([chosenFile, chosenFilter](bool, const QStringList&, int& filter) {
        filter = chosenFilter;
        return chosenFile;
    });
    showActive(dlg);
}

// Runs `steps` on the import dialog once it is open; a dialog left open
// (a failed step) is cancelled, so that the test never hangs on it.
void whenImportOpens(TFLoRaWAN_Gateway& parent, std::function<void(TFDeviceImport&)> steps)
{
    // The zero-delay timer fires on a later pass of an event loop, so the caller queues this first
    // and then clicks Import; the lambda then looks for the import dialog among the window's
    // children.
    QTimer::singleShot(0, &parent, [&parent, steps] {
        auto* dlg = parent.findChild<TFDeviceImport*>();
        if (!dlg) {
            QFAIL("no import dialog");
            return;
        }
        // A failed QVERIFY or QCOMPARE inside steps returns only from steps, so the visibility
        // check below still runs.
        steps(*dlg);
        // Steps that end with OK or Cancel leave the dialog hidden; any other dialog is rejected
        // here so that the Import click returns.
        if (dlg->isVisible())
            dlg->reject();
    });
}

// Rows and columns are 0-based; a missing table or item gives an empty string, so a comparison
// with QString() also passes when there is no item.
QString previewCell(TFDeviceImport& dlg, int row, int col)
{
    auto* t = dlg.findChild<QTableWidget*>("Grid_Preview");
    return t && t->item(row, col) ? t->item(row, col)->text() : QString();
}

// Runs `steps` on the file dialog once it is open; one left open is cancelled.
void whenFileDialogOpens(QWidget& parent, std::function<void(QFileDialog&)> steps)
{
    // With no chooser set, the window opens a real QFileDialog; QTRY_VERIFY polls until it is the
    // active modal widget and fails after its default timeout.
    QTimer::singleShot(0, &parent, [steps] {
        QFileDialog* files = nullptr;
        QTRY_VERIFY((files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        steps(*files);
        if (files->isVisible())
            files->reject();
    });
}

// CB_Map_0 maps the file's first column, which in Project's CSV is Serial; it has to come up
// unmapped before the test picks Device EUI for it.
void mapSerialToDeviceEUI(TFDeviceImport& dlg)
{
    auto* serial = dlg.findChild<QComboBox*>("CB_Map_0");
    QVERIFY(serial);
    QCOMPARE(serial->currentText(), QString()); // not recognised
    serial->setCurrentIndex(serial->findText("Device EUI"));
}

// Catalogue text by its number, for comparing with what the dialog shows.
QString entry(int i) { return appState().catalogue.text(i); }

// The row is 1-based, like the device numbers, and the column 0-based; the edit role gives the
// stored text.
QString deviceCell(TFLoRaWAN_Gateway& dlg, int row, int col)
{
    auto* v = dlg.findChild<QTableView*>("ASG_LoRaWAN_Device_List");
    return v->model()->index(row - 1, col).data(Qt::EditRole).toString();
}
} // namespace

class TstDeviceImportWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so each comparison with a catalogue string sees the default texts.
    void init() { appState().catalogue.Fill_Default_Texts(); }

    void buttonsTexts()
    {
        Project p;
        TFLoRaWAN_Gateway dlg;
        auto* import = dlg.findChild<QPushButton*>("Btn_Import");
        auto* exportButton = dlg.findChild<QPushButton*>("Btn_Export");
        QVERIFY(import && exportButton);
        QCOMPARE(import->text(), QString("Import"));
        QCOMPARE(exportButton->text(), QString("Export"));
        QCOMPARE(import->toolTip(), QString("Import devices from a CSV or JSON file"));
    }

    // An end node has no device list: neither button is offered.
    void endNodeHidesButtons()
    {
        Project p;
        // The mode is written before the window is built, so the window opens in End Node mode.
        QFile parGen(appState().ParGen_File);
        QVERIFY(parGen.open(QIODevice::WriteOnly));
        parGen.write("<ParGen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></ParGen>");
        parGen.close();
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        QVERIFY(!dlg.findChild<QPushButton*>("Btn_Import")->isVisible());
        QVERIFY(!dlg.findChild<QPushButton*>("Btn_Export")->isVisible());
        QVERIFY(dlg.findChild<QPushButton*>("Btn_OK")->isVisible());
    }

    // Mapping, preview with the problem, leaving the bad row out; the tables
    // take the devices like typed data and OK writes them.
    void importThenOk()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        // Snapshot of the gateway file, compared again after the import and before OK.
        const QByteArray before = p.bytes();
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            auto* ok = imp.findChild<QPushButton*>("Btn_OK");
            QVERIFY(!ok->isEnabled()); // no Device EUI yet
            mapSerialToDeviceEUI(imp);
            QCOMPARE(previewCell(imp, 0, 1), QString("2"));
            QCOMPARE(previewCell(imp, 0, 6), QString());
            QCOMPARE(previewCell(imp, 1, 0), QString("3"));
            QCOMPARE(previewCell(imp, 1, 6),
                     QString("DeviceAddress: Error Device 3!! Device Address must have 4 bytes (8 characters)"));
            // A bad row keeps OK disabled until the user chooses to skip bad rows.
            QVERIFY(!ok->isEnabled());
            imp.findChild<QCheckBox*>("CB_SkipBad")->setChecked(true);
            QVERIFY(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // This click opens the import dialog, and the steps queued above end by pressing its OK.
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
        QVERIFY(!dlg.findChild<TFDeviceImport*>() || !dlg.findChild<TFDeviceImport*>()->isVisible());

        // Row 1 is still the existing device; the import came in as row 2, with the EUI stripped
        // of dashes and the key in upper case. Row 3 is empty because the bad line was skipped.
        QCOMPARE(deviceCell(dlg, 2, 2), QString("0000000000000002"));
        QCOMPARE(deviceCell(dlg, 2, 8), QString("00112233445566778899AABBCCDDEEFF"));
        QCOMPARE(deviceCell(dlg, 3, 2), QString());
        QCOMPARE(p.bytes(), before); // nothing written before OK

        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        // Saving shows no message box.
        QCOMPARE(rec.boxes.size(), 0);
        LoRaDeviceList read;
        QVERIFY(Load_Configuration(p.file(), read, true).ok);
        // The existing device reads back equal to ruledDevice, rules included; the imported one
        // came in as OTAA, and nothing follows it.
        QCOMPARE(read[0], ruledDevice());
        QCOMPARE(read[1].FDeviceName, QString("second"));
        QCOMPARE(read[1].FActMethod, QString::fromLatin1(kActMethodOTAA));
        QVERIFY(!read[2].inUse());
    }

    // Before OK nothing is imported: the line says what OK would do. Two
    // columns for one field are flagged and OK waits; a cut problem text
    // is whole in its tooltip.
    void previewBeforeImport()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            auto* ok = imp.findChild<QPushButton*>("Btn_OK");
            auto* summary = imp.findChild<QLabel*>("L_Summary");
            mapSerialToDeviceEUI(imp);
            imp.findChild<QCheckBox*>("CB_SkipBad")->setChecked(true);
            QVERIFY(ok->isEnabled());
            // With the bad row skipped, the summary is catalogue text 1908 filled with the three
            // numbers given.
            QCOMPARE(summary->text(), appState().catalogue.format({1908, {1, 0, 1}}));

            auto* second = imp.findChild<QComboBox*>("CB_Map_1");
            // The second column's mapping is kept so that it can be restored: once the clash is
            // gone, OK must be enabled again and the tooltip empty.
            const int before = second->currentIndex();
            second->setCurrentIndex(second->findText("Device EUI"));
            QVERIFY(!ok->isEnabled());
            QCOMPARE(summary->text(), entry(1909));
            QCOMPARE(imp.findChild<QComboBox*>("CB_Map_0")->toolTip(), entry(1909));
            second->setCurrentIndex(before);
            QVERIFY(ok->isEnabled());
            QVERIFY(imp.findChild<QComboBox*>("CB_Map_0")->toolTip().isEmpty());

            auto* preview = imp.findChild<QTableWidget*>("Grid_Preview");
            // The problem cell's tooltip holds the same full text that previewCell reads from the
            // cell.
            QCOMPARE(preview->item(1, 6)->toolTip(), previewCell(imp, 1, 6));
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
    }

    // Each preview row is as tall as its most lines, also after a change
    // that takes lines away.
    void previewRowsShowEveryLine()
    {
        Project p;
        MessageRecorder rec;
        // Line 2 has two faults: its key and its address.
        const QString file = joinPath(p.programPath(), "faults.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("DevEUI;DeviceName;JoinEUI;ApplicationKey;DeviceAddress\r\n"
                "0000000000000002;two;0000000000000000;XYZ;26011BDA01\r\n"
                "0000000000000003;one;0000000000000000;00112233445566778899AABBCCDDEEFF;26011BDA01\r\n");
        f.close();
        TFLoRaWAN_Gateway dlg;
        open(dlg, file);
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            auto* preview = imp.findChild<QTableWidget*>("Grid_Preview");
            // Lines a row needs: the newline count plus one for its most-lined cell. A cell
            // holding two problems on two lines gives 2.
            const auto linesOf = [preview](int row) {
                int most = 1;
                for (int c = 0; c < preview->columnCount(); ++c)
                    most = std::max(most, int(preview->item(row, c)->text().count(u'\n')) + 1);
                return most;
            };
            int tallest = 1;
            // Every row must be at least lineSpacing times its line count high, and one-line rows
            // must keep the header's default height, so a row that loses a line shrinks back.
            const auto check = [&] {
                tallest = 1;
                for (int r = 0; r < preview->rowCount(); ++r) {
                    const int lines = linesOf(r);
                    tallest = std::max(tallest, lines);
                    const int needed = preview->fontMetrics().lineSpacing() * lines;
                    QVERIFY2(preview->rowHeight(r) >= needed, qPrintable(QString::number(r)));
                    if (lines == 1)
                        QCOMPARE(preview->rowHeight(r), preview->verticalHeader()->defaultSectionSize());
                }
            };
            check();
            QCOMPARE(tallest, 2);
            // The address column left out: one fault left on line 2.
            imp.findChild<QComboBox*>("CB_Map_4")->setCurrentIndex(0);
            check();
            QCOMPARE(tallest, 1);
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
    }

    // Leaving every row out imports nothing: OK is no way to do that.
    void nothingToImportNoOk()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            auto* ok = imp.findChild<QPushButton*>("Btn_OK");
            mapSerialToDeviceEUI(imp);
            imp.findChild<QCheckBox*>("CB_SkipBad")->setChecked(true);
            QVERIFY(ok->isEnabled());
            // Without its key the good row is bad too.
            for (QComboBox* c : imp.findChildren<QComboBox*>())
                if (c->currentText() == "Application Key" || c->currentText() == "AppKey")
                    c->setCurrentIndex(0);
            QVERIFY(!ok->isEnabled());
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
    }

    void cancelAfterImportKeepsFile()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        const QByteArray before = p.bytes();
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            mapSerialToDeviceEUI(imp);
            imp.findChild<QCheckBox*>("CB_SkipBad")->setChecked(true);
            imp.Btn_OKClick();
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
        // The device reached the window's table, yet Cancel must leave the gateway file as it was.
        QCOMPARE(deviceCell(dlg, 2, 2), QString("0000000000000002"));
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(p.bytes(), before);
    }

    // Replace drops device 1 and its rules: asked first; No keeps the import dialog open.
    void replaceAsksFirst()
    {
        Project p;
        MessageRecorder rec;
        // Answers are used in order: No for the first question, Yes for the second.
        rec.answers = {MessageService::Answer::No, MessageService::Answer::Yes};
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        whenImportOpens(dlg, [&rec](TFDeviceImport& imp) {
            mapSerialToDeviceEUI(imp);
            imp.findChild<QCheckBox*>("CB_SkipBad")->setChecked(true);
            imp.findChild<QRadioButton*>("RB_Replace")->setChecked(true);
            imp.Btn_OKClick();
            // After No, the import dialog stays open with its choices.
            QVERIFY(imp.isVisible());
            QCOMPARE(rec.lastText(),
                     QString("1 devices that are not in the file will be removed with their rules. Replace the "
                             "device list?"));
            imp.Btn_OKClick();
            QVERIFY(!imp.isVisible());
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
        // Replace leaves only the imported good line: device 2 at row 1 and nothing at row 2. The
        // two boxes are the two questions.
        QCOMPARE(deviceCell(dlg, 1, 2), QString("0000000000000002"));
        QCOMPARE(deviceCell(dlg, 2, 2), QString());
        QCOMPARE(rec.boxes.size(), 2);
    }

    // The first address for OTAA devices that need one, each shown as a note;
    // a column no field takes is named.
    void addressFieldAndNotes()
    {
        Project p;
        MessageRecorder rec;
        QFile f(p.deviceFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lower-case headings and LF line ends; the room column matches no field.
        f.write(
            "dev_eui;join_eui;app_key;room\n0000000000000002;0000000000000000;00112233445566778899AABBCCDDEEFF;1\n");
        f.close();
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            imp.findChild<QLineEdit*>("ED_AddressFrom")->setText("26000100");
            // Preview columns 5, 6 and 7 hold the assigned address, the problems (none here) and
            // the notes.
            QCOMPARE(previewCell(imp, 0, 5), QString("26000100"));
            QCOMPARE(previewCell(imp, 0, 6), QString());
            QCOMPARE(previewCell(imp, 0, 7), QString("DeviceAddress: Device Address assigned: 26000100"));
            QCOMPARE(imp.findChild<QLabel*>("L_Unused")->text(), QString("Unused columns: room"));
            QVERIFY(imp.findChild<QPushButton*>("Btn_OK")->isEnabled());
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
    }

    // A spreadsheet's CSV in Windows-1250: the preview shows the decoded names;
    // another character set chosen reads the file again.
    void characterSetChoice()
    {
        Project p;
        MessageRecorder rec;
        QFile f(p.deviceFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name is written as raw bytes, not UTF-8, so the dialog must detect the character
        // set; its label names the set it chose.
        f.write("dev_eui;join_eui;app_key;name\n0000000000000002;0000000000000000;00112233445566778899AABBCCDDEEFF;"
                "\x8A\xE1"
                "rka\n");
        f.close();
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        whenImportOpens(dlg, [](TFDeviceImport& imp) {
            QCOMPARE(previewCell(imp, 0, 3), QString::fromUtf8("Sárka"));
            QVERIFY(imp.findChild<QLabel*>("L_Encoding")->text().contains("WINDOWS-1250"));
            // Picking another set in CB_Encoding decodes the file again.
            imp.findChild<QComboBox*>("CB_Encoding")->setCurrentText("ISO-8859-1");
            // Byte 0x8A is a control character in that set: a problem of its row.
            QCOMPARE(previewCell(imp, 0, 3), QString());
            QCOMPARE(previewCell(imp, 0, 6), QString("name: Control character (code 138) in the value"));
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
    }

    // The editor's action gives the selected OTAA devices a new address.
    void assignAddresses()
    {
        Project p;
        MessageRecorder rec;
        // The queued text answers the address prompt.
        rec.texts = {"26000200"};
        TFLoRaWAN_Gateway dlg;
        open(dlg, p.deviceFile);
        auto* v = dlg.findChild<QTableView*>("ASG_LoRaWAN_Device_List");
        // Makes device 1, the OTAA device, the selected one.
        v->setCurrentIndex(v->model()->index(0, 2));
        auto* assign = dlg.findChild<QAction*>("A_AssignAddresses");
        // The action must be one of the device table's own actions.
        QVERIFY(assign && v->actions().contains(assign));
        QCOMPARE(assign->text(), QString("Assign addresses"));
        assign->trigger();
        QCOMPARE(rec.lastText(), QString("First Device Address (empty: after the highest in use):"));
        // Column 9 of device 1 then holds the address typed at the prompt.
        QCOMPARE(deviceCell(dlg, 1, 9), QString("26000200"));
    }

    void exportAsksForKeys_data()
    {
        // Filters 0 and 2 index the formats array below; keys says whether the keys question is
        // answered Yes.
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("keys");
        QTest::newRow("own CSV without keys") << 0 << false;
        QTest::newRow("server JSON with keys") << 2 << true;
    }
    void exportAsksForKeys()
    {
        QFETCH(int, filter);
        QFETCH(bool, keys);
        Project p;
        MessageRecorder rec;
        rec.answers = {keys ? MessageService::Answer::Yes : MessageService::Answer::No};
        TFLoRaWAN_Gateway dlg;
        const QString out = joinPath(p.programPath(), "out.txt");
        // The path ends in .txt: the format comes from the filter index, not from the extension.
        open(dlg, out, filter);
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Export"), Qt::LeftButton);
        QCOMPARE(rec.lastText(), QString("Export the keys too?"));
        LoRaDeviceList list;
        // The expected bytes come from exporting a list that holds only device 1 with the same
        // settings, so the window's file must match byte for byte.
        list[0] = ruledDevice();
        const DeviceListFormat formats[] = {DeviceListFormat::Csv, DeviceListFormat::TtsCsv, DeviceListFormat::TtsJson};
        ExportSettings settings;
        settings.withKeys = keys;
        settings.frequencyPlanId = frequencyPlanIdOf(appState().ParGen_File);
        QByteArray expected;
        QVERIFY(exportDeviceList(list, formats[filter], settings, expected).ok);
        QCOMPARE(fileBytes(out), expected);
    }

    // The file dialogs start in the folder of the last file imported or
    // exported, and the next run of the program starts there too.
    void fileDialogStartsWhereTheLastFileWas()
    {
        Project p;
        MessageRecorder rec;
        const QString first = joinPath(p.programPath(), "lists");
        const QString second = joinPath(p.programPath(), "exports");
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        appState().deviceFileFolder = first; // as the settings file gave it
        TFLoRaWAN_Gateway dlg;
        // No chooser is set, so Export and Import open the real file dialog.
        showActive(dlg);

        QString shown;
        whenFileDialogOpens(dlg, [&](QFileDialog& files) {
            shown = files.directory().absolutePath();
            files.selectFile(joinPath(second, "out.csv"));
            static_cast<QDialog&>(files).accept(); // as the Save button does
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Export"), Qt::LeftButton);
        // The export dialog started in the remembered folder, the file was saved in the other
        // folder, and that folder is now the one remembered.
        QCOMPARE(shown, first);
        QVERIFY(QFile::exists(joinPath(second, "out.csv")));
        QCOMPARE(appState().deviceFileFolder, second);

        whenFileDialogOpens(dlg, [&](QFileDialog& files) {
            shown = files.directory().absolutePath();
            files.reject();
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
        QCOMPARE(shown, second);
        QCOMPARE(appState().deviceFileFolder, second); // nothing chosen, nothing forgotten

        // Saved, then read back into a fresh AppState for the same program folder, the folder
        // survives a restart.
        QVERIFY(Save_Setting(appState()).ok);
        AppState next;
        next.setProgramFolder(p.programPath());
        QVERIFY(Load_Setting(next).ok);
        QCOMPARE(next.deviceFileFolder, second);
        // Cleared, so that later tests start with no remembered folder.
        appState().deviceFileFolder.clear();
    }
};

QTEST_MAIN(TstDeviceImportWindow)
#include "tst_device_import_window.moc"
