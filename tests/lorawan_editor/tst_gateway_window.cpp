/*
 * Exercises the LoRaWAN gateway dialog end to end, the way a user drives it. Each test builds a
 * Project (a program folder with one open project), may write a device list into its file, creates
 * a MessageRecorder and then the dialog, opens it, and drives it with real mouse clicks and key
 * presses through the helpers below. The MessageRecorder logs each message box the dialog shows
 * and answers it from its answers list. The tests then check table cells, item flags, the recorded
 * boxes and the bytes of the project file. The helpers take rows counted from 1, as the row
 * headings show them, and turn them into model rows counted from 0.
 */
#include "ActiveWindow.h"
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {
// Activation method texts as Latin-1 strings, so they compare directly with the Method cell's
// EditRole text.
const QString kOTAA = QString::fromLatin1(kActMethodOTAA);
const QString kABP = QString::fromLatin1(kActMethodABP);
// Column indices of the device table. Column 1 is the Enable check box, column 3 the Join EUI and
// column 9 the Device Address, as the hex test data shows.
constexpr int kEui = 2, kMethod = 5, kNetKey = 6, kAppSessKey = 7, kAppKey = 8, kName = 4;

// An ABP device named "dev " plus its EUI, with one uplink rule whose port cell shows "10". The
// tests treat it as a device that passes the OK checks, so any box they see comes from the case
// under test.
TDeviceLoRa validDevice(const QString& eui)
{
    TDeviceLoRa d = abpDevice(eui, "dev " + eui);
    d.UpLinkRules = {uplinkRule(10)};
    return d;
}

// A program folder with one open project.
struct Project : GatewayProject {
    // Writes the ParGen file with only a LoRaWAN_Mode element. endNodeLayout passes "End Node". If
    // the file cannot be opened, QVERIFY fails the test and returns from this function before
    // anything is written.
    void writeParGen(const QString& mode) const
    {
        QFile f(appState().ParGen_File);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<ParGen><LoRaWAN_Mode>" + mode.toUtf8() + "</LoRaWAN_Mode></ParGen>");
    }
};

// Finds a descendant widget by object name. When none matches, it logs the missing name and
// returns null, so the log shows which name a later crash came from.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

QTableView* table(QWidget& w, const char* name) { return child<QTableView>(w, name); }

// Reads a cell's EditRole text at a 1-based row. An empty cell gives an empty QString, which the
// tests compare against.
QString cell(QTableView* v, int row, int col) { return v->model()->index(row - 1, col).data(Qt::EditRole).toString(); }

// Scrolls first because visualRect of a row outside the viewport lies off screen and the click
// would miss. Clicking the centre makes the cell current, which in the device table also picks
// which device the rule tables show.
void clickCell(QTableView* v, int row, int col)
{
    const QModelIndex idx = v->model()->index(row - 1, col);
    v->scrollTo(idx);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx).center());
}

// Types into a cell through its editor and leaves the editor open, as a user
// who goes straight to a button would.
void typeInto(QTableView* v, int row, int col, const QString& text)
{
    // The click makes the cell current first, so edit() opens the editor on the row the dialog
    // treats as selected.
    clickCell(v, row, col);
    const QModelIndex idx = v->model()->index(row - 1, col);
    v->edit(idx);
    // indexWidget returns the editor that edit() just opened. A null result means the delegate
    // made no QLineEdit for this column, and the test stops here.
    auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(idx));
    QVERIFY(editor);
    // Selecting everything first makes the typed text replace the cell's old value instead of
    // being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// A real mouse click on the named push button, so focus moves out of any open editor just as it
// would for a user.
void click(QWidget& w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }

// Opens the dialog as the main window would (but without blocking).
void open(TFLoRaWAN_Gateway& dlg) { showActive(dlg); }
} // namespace

// Each private slot is a test. A slot whose name ends in _data supplies the rows for the test of
// the same name.
class TstGatewayWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function. Restoring the default texts here undoes the
    // setText calls of the language tests, so no test sees another's texts.
    void init() { appState().catalogue.Fill_Default_Texts(); }
    void layoutAndTexts_data();
    void layoutAndTexts();
    void hexValuesShowWhole_data();
    void hexValuesShowWhole();
    void headingsReadable_data();
    void headingsReadable();
    void newProjectOpensEmpty();
    void editAndSave();
    void otaaLocksKeyCells();
    void dropDownChoiceThroughItsList();
    void checkBoxCells_data();
    void checkBoxCells();
    void copyAndPasteRows();
    void okWithFailingCheck();
    void deviceNamesTheDeviceCannotHold_data();
    void deviceNamesTheDeviceCannotHold();
    void fileChangedOnDiskIsAsked_data();
    void fileChangedOnDiskIsAsked();
    void okAfterFailedReading();
    void failedSaveKeepsDialogOpen();
    void cancelDiscardsEdits();
    void rulesFollowTheSelectedDevice();
    void endNodeLayout();
};

void TstGatewayWindow::layoutAndTexts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("OK") << "Btn_OK"
                        << "OK"
                        << "Confirm and save the LoRaWAN Configuration";
    QTest::newRow("Cancel") << "Btn_Cancel"
                            << "Cancel"
                            << "Exit without save the LoRaWAN Configuration";
    QTest::newRow("DelRow") << "Btn_DelRow"
                            << "Delete Row"
                            << "Delete the Selected Row in the table";
    QTest::newRow("InsRow") << "Btn_InsRow"
                            << "Insert Row"
                            << "Insert a Row in the Table";
    QTest::newRow("CopyRow") << "Btn_CopyRow"
                             << "Copy Row"
                             << "Copy all Fields of the Selected Row";
    QTest::newRow("PasteRow") << "Btn_PasteRow"
                              << "Paste Row"
                              << "Paste the Copied Fields in the Selected Row";
}

// Checks one button's caption and tooltip per data row. The window size, titles and table shapes
// are checked again in every row.
void TstGatewayWindow::layoutAndTexts()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    // Declared before the dialog, so the project folder exists when the dialog is built and is
    // removed only after the dialog is gone.
    Project p;
    TFLoRaWAN_Gateway dlg;
    auto* b = dlg.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), tip);

    // Its first size, or less where the screen is smaller.
    const QSize room = dlg.screen()->availableGeometry().size();
    // The expected size is 1150x660, shrunk to fit the screen minus 8 px of width and 32 px of
    // height. For example, an available area of 1920x1040 gives 1150x660, while 1280x600 gives
    // 1150x568.
    QCOMPARE(dlg.size(), QSize(std::min(1150, room.width() - 8), std::min(660, room.height() - 32)));
    QVERIFY(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(dlg.windowTitle(), QString("LoRaWAN Gateway Access"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Desc")->text(), QString("LoRaWAN Gateway Set Access"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Code")->text(), QString("KX48R21"));
    QCOMPARE(child<QLabel>(dlg, "L_Devices_List")->text(), QString("LoRaWAN Gateway Devices List"));
    QCOMPARE(child<QLabel>(dlg, "L_Rules_List")->text(), QString("LoRaWAN Gateway Device Rules List"));

    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    // The device table has a fixed 1000 rows and 14 columns. The vertical heading counts from 1,
    // so model row 999 reads "1000".
    QCOMPARE(dev->model()->rowCount(), 1000);
    QCOMPARE(dev->model()->columnCount(), 14);
    QCOMPARE(dev->model()->headerData(12, Qt::Horizontal).toString(), QString("RX2 Datarate"));
    QCOMPARE(dev->model()->headerData(999, Qt::Vertical).toString(), QString("1000"));
    for (const char* name : {"ACG_LoRaWAN_Uplink", "ACG_LoRaWAN_Downlink"}) {
        // Both rule tables have a fixed 1024 rows and 11 columns each.
        QCOMPARE(table(dlg, name)->model()->rowCount(), 1024);
        QCOMPARE(table(dlg, name)->model()->columnCount(), 11);
    }
    QCOMPARE(table(dlg, "ACG_LoRaWAN_Uplink")->model()->headerData(6, Qt::Horizontal).toString(),
             QString("Value Test"));
    QCOMPARE(table(dlg, "ACG_LoRaWAN_Downlink")->model()->headerData(8, Qt::Horizontal).toString(),
             QString("Time (ms)"));

    // A language switch re-texts the window.
    appState().catalogue.setText(5406, "Copia Riga");
    dlg.Set_Lang();
    QCOMPARE(child<QPushButton>(dlg, "Btn_CopyRow")->text(), QString("Copia Riga"));
}

void TstGatewayWindow::hexValuesShowWhole_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("digits");
    // Digit counts are the full lengths: 16 hex digits for the EUIs, 32 for the keys and 8 for the
    // device address.
    QTest::newRow("Device EUI") << kEui << 16;
    QTest::newRow("Join EUI") << 3 << 16;
    QTest::newRow("Network Session Key") << kNetKey << 32;
    QTest::newRow("Application Session Key") << kAppSessKey << 32;
    QTest::newRow("Application Key") << kAppKey << 32;
    QTest::newRow("Device Address") << 9 << 8;
}

// A full-length value fits its column without being cut short.
void TstGatewayWindow::hexValuesShowWhole()
{
    QFETCH(int, col);
    QFETCH(int, digits);
    Project p;
    TFLoRaWAN_Gateway dlg;
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    // A string of that many 'D' characters. The column must be at least as wide as its rendered
    // width plus 8 px.
    const QString value(digits, QLatin1Char('D'));
    // On failure, the message shows the column width and the text width side by side.
    QVERIFY2(
        dev->columnWidth(col) >= dev->fontMetrics().horizontalAdvance(value) + 8,
        qPrintable(QString("%1 < %2").arg(dev->columnWidth(col)).arg(dev->fontMetrics().horizontalAdvance(value))));
}

void TstGatewayWindow::headingsReadable_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::newRow("devices") << "ASG_LoRaWAN_Device_List";
    QTest::newRow("uplink") << "ACG_LoRaWAN_Uplink";
    QTest::newRow("downlink") << "ACG_LoRaWAN_Downlink";
}

// Every heading fits its column, also after a language switch to longer texts.
void TstGatewayWindow::headingsReadable()
{
    QFETCH(QString, tableName);
    Project p;
    TFLoRaWAN_Gateway dlg;
    auto* v = dlg.findChild<QTableView*>(tableName);
    auto check = [v] {
        // Starts at column 1, so column 0 is not checked. Every other column must be at least as
        // wide as its header's size hint.
        for (int c = 1; c < v->model()->columnCount(); ++c)
            QVERIFY2(v->columnWidth(c) >= v->horizontalHeader()->sectionSizeHint(c),
                     qPrintable(v->model()->headerData(c, Qt::Horizontal).toString()));
    };
    check();
    // Lengthens five catalogue texts. Set_Lang must then widen the columns whose headings grew, or
    // the second check fails.
    for (int i : {5427, 5429, 5445, 5452, 5472})
        appState().catalogue.setText(i, appState().catalogue.text(i) + " (longer text)");
    dlg.Set_Lang();
    check();
}

// With no project file, opening shows no box, leaves the tables empty and does not create the
// file.
void TstGatewayWindow::newProjectOpensEmpty()
{
    Project p;
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QVERIFY(rec.boxes.isEmpty());
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    for (int row : {1, 500, 1000}) {
        // An empty row has nothing to enable: its box shows unticked and grey.
        const QModelIndex enable = dev->model()->index(row - 1, 1);
        QCOMPARE(enable.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // The Enable box of an empty row is both unchecked and disabled, and this holds for the
        // first, a middle and the last row.
        QVERIFY(!(enable.flags() & Qt::ItemIsEnabled));
        QCOMPARE(cell(dev, row, kEui), QString());
    }
    QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
    // In the uplink table even the last, empty row shows Enable ticked, while the Hex column (5)
    // starts unticked.
    QCOMPARE(up->model()->index(1023, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(up->model()->index(0, 5).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QVERIFY(!QFile::exists(p.file()));
}

// Loads one device, edits its name and a second uplink rule, and presses OK while the last editor
// is still open. The pending edit must still reach the file.
void TstGatewayWindow::editAndSave()
{
    Project p;
    p.write({validDevice("0000000000000001")});
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    QCOMPARE(cell(dev, 1, kEui), QString("0000000000000001"));
    QCOMPARE(cell(table(dlg, "ACG_LoRaWAN_Uplink"), 1, 2), QString("10"));

    typeInto(dev, 1, kName, "renamed");
    QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
    typeInto(up, 2, 2, "11");
    typeInto(up, 2, 7, "0");
    typeInto(up, 2, 9, "2"); // beside the first rule's bytes: no overlap to ask about
    // Column 8 is what gets saved as FNumBits, as the checks below show.
    typeInto(up, 2, 8, "1"); // still editing when OK is pressed
    click(dlg, "Btn_OK");

    // If any box appeared, the failure message shows its text.
    QVERIFY2(rec.boxes.isEmpty(), qPrintable(rec.lastText()));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const LoRaDeviceList saved = p.read();
    QCOMPARE(saved[0].FDeviceName, QString("renamed"));
    // The second rule typed into uplink row 2 belongs to device 1, the current device row. The
    // file now holds two rules for it.
    QCOMPARE(saved[0].UpLinkRules.size(), 2);
    QCOMPARE(saved[0].UpLinkRules[1].FPort, QString("11"));
    QCOMPARE(saved[0].UpLinkRules[1].FNumBits, QString("1"));
}

// In a new row, ABP is in effect: the network and application session key cells are editable and
// the application key cell is not. Choosing OTAA swaps this for that row only.
void TstGatewayWindow::otaaLocksKeyCells()
{
    Project p;
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    auto editable = [dev](int row, int col) {
        return bool(dev->model()->index(row - 1, col).flags() & Qt::ItemIsEditable);
    };
    QVERIFY(editable(2, kNetKey) && editable(2, kAppSessKey) && !editable(2, kAppKey));

    // Choose OTAA in the drop-down of row 2: it offers the two methods only.
    clickCell(dev, 2, kMethod);
    const QModelIndex idx = dev->model()->index(1, kMethod);
    // Opens the Method cell's editor, which must be a non-editable combo box holding exactly the
    // two activation methods, with OTAA second.
    dev->edit(idx);
    auto* combo = qobject_cast<QComboBox*>(dev->indexWidget(idx));
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), kOTAA);
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, since Qt emits that only for a user's choice. The
    // test emits it so the table handles the pick as if the user had clicked it.
    emit combo->activated(1);

    QCOMPARE(cell(dev, 2, kMethod), kOTAA);
    QVERIFY(!editable(2, kNetKey) && !editable(2, kAppSessKey) && editable(2, kAppKey));
    // A locked key cell refuses setData, so even a write that bypasses the editor cannot fill it.
    QVERIFY(!dev->model()->setData(dev->model()->index(1, kNetKey), "typed", Qt::EditRole));
    QVERIFY(editable(3, kNetKey) && !editable(3, kAppKey));                      // other rows unchanged
    // A locked cell has a BackgroundRole value, which is how it shows grey.
    QVERIFY(dev->model()->index(1, kNetKey).data(Qt::BackgroundRole).isValid()); // greyed

    // And back to ABP.
    QVERIFY(dev->model()->setData(idx, kABP, Qt::EditRole));
    QVERIFY(editable(2, kNetKey) && !editable(2, kAppKey));
}

// The list of a drop-down opens in a window of its own: the table must not
// take that as being left, or the editor closes under the user's hand.
void TstGatewayWindow::dropDownChoiceThroughItsList()
{
    Project p;
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    clickCell(dev, 2, kMethod);
    const QModelIndex idx = dev->model()->index(1, kMethod);
    dev->edit(idx);
    // QPointer turns null if the editor is deleted. The check after the popup opens catches the
    // table closing the editor when focus moves to the popup's own window.
    QPointer<QComboBox> combo = qobject_cast<QComboBox*>(dev->indexWidget(idx));
    QVERIFY(combo);
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // QTRY_VERIFY keeps the event loop running until the popup list is shown or the timeout
    // passes.
    QTRY_VERIFY(list->isVisible());
    QVERIFY(combo);
    QVERIFY(dev->indexWidget(idx));
    const QModelIndex otaa = list->model()->index(1, 0);
    list->scrollTo(otaa);
    // Clicks the OTAA entry in the popup list itself. The choice must reach the cell and lock the
    // keys just as the activated path does.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(otaa).center());
    QTRY_COMPARE(cell(dev, 2, kMethod), kOTAA);
    QVERIFY(!(dev->model()->index(1, kNetKey).flags() & Qt::ItemIsEditable));
    QVERIFY(dev->model()->index(1, kAppKey).flags() & Qt::ItemIsEditable);
}

void TstGatewayWindow::checkBoxCells_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("initially");
    // The Enable columns of the loaded device and its rule start ticked; Hex and On Timer start
    // unticked.
    QTest::newRow("device Enable") << "ASG_LoRaWAN_Device_List" << 1 << true;
    QTest::newRow("uplink Enable") << "ACG_LoRaWAN_Uplink" << 1 << true;
    QTest::newRow("uplink Hex") << "ACG_LoRaWAN_Uplink" << 5 << false;
    QTest::newRow("downlink On Timer") << "ACG_LoRaWAN_Downlink" << 7 << false;
}

void TstGatewayWindow::checkBoxCells()
{
    QFETCH(QString, tableName);
    QFETCH(int, col);
    QFETCH(bool, initially);
    Project p;
    p.write({validDevice("0000000000000001")});
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    auto* v = dlg.findChild<QTableView*>(tableName);
    const QModelIndex idx = v->model()->index(0, col);
    // Check-box cells are user-checkable but not editable, so they toggle without opening a text
    // editor.
    QVERIFY(idx.flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(idx.flags() & Qt::ItemIsEditable));
    QCOMPARE(idx.data(Qt::CheckStateRole).value<Qt::CheckState>(), initially ? Qt::Checked : Qt::Unchecked);

    QVERIFY(v->model()->setData(idx, initially ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    // The rule tables keep the tick as "Y" or "N" text under EditRole. The device table's text is
    // not checked here.
    if (tableName != "ASG_LoRaWAN_Device_List")
        QCOMPARE(idx.data(Qt::EditRole).toString(), QString(initially ? "N" : "Y"));
    QCOMPARE(idx.data(Qt::CheckStateRole).value<Qt::CheckState>(), initially ? Qt::Unchecked : Qt::Checked);
}

// Copies device row 1 into empty row 3 without any question, then tests pasting into a used row,
// pasting across tables and copying within a rule table.
void TstGatewayWindow::copyAndPasteRows()
{
    Project p;
    p.write({validDevice("0000000000000001"), validDevice("0000000000000002")});
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");

    clickCell(dev, 1, kEui);
    click(dlg, "Btn_CopyRow");
    clickCell(dev, 3, kEui);
    click(dlg, "Btn_PasteRow");
    QVERIFY(rec.boxes.isEmpty());
    QCOMPARE(cell(dev, 3, kEui), QString("0000000000000001"));
    QCOMPARE(cell(dev, 3, kName), QString("dev 0000000000000001"));

    // Into a used row: asked first; No keeps the row.
    clickCell(dev, 2, kEui);
    // The recorder gives No to the overwrite question. The paste must then leave row 2's EUI as it
    // was.
    rec.answers = {MessageService::Answer::No};
    click(dlg, "Btn_PasteRow");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Question);
    QCOMPARE(rec.boxes[0].text, QString("Row Already used. Do you want to overwrite the values?"));
    QCOMPARE(cell(dev, 2, kEui), QString("0000000000000002"));

    // A device row cannot be pasted into a rule table.
    rec.clear();
    // The clipboard still holds a device row, so pasting into the uplink table must fail with an
    // error box and change nothing.
    clickCell(table(dlg, "ACG_LoRaWAN_Uplink"), 3, 2);
    click(dlg, "Btn_PasteRow");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(rec.boxes[0].text, QString("Error!!! Copy a valid row before Paste it"));

    // A rule row is copied and pasted within its table, and stored.
    rec.clear();
    QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
    // The last device row clicked was row 2, so the uplink table now shows device 2's rules, and
    // the pasted rule goes to that device.
    clickCell(up, 1, 2);
    click(dlg, "Btn_CopyRow");
    clickCell(up, 2, 2);
    click(dlg, "Btn_PasteRow");
    QVERIFY(rec.boxes.isEmpty());
    QCOMPARE(cell(up, 2, 2), QString("10"));
    // They belong to the device of the selected row 2.
    QCOMPARE(dlg.editor().DeviceList[1].UpLinkRules.size(), 2);
    QCOMPARE(dlg.editor().DeviceList[0].UpLinkRules.size(), 1);
}

// A 3-character EUI fails the OK check. The test expects exactly one error box naming device 1,
// the dialog still open, the file bytes unchanged and the bad text still in the cell for
// correction.
void TstGatewayWindow::okWithFailingCheck()
{
    Project p;
    p.write({validDevice("0000000000000001")});
    const QByteArray before = p.bytes();
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    typeInto(table(dlg, "ASG_LoRaWAN_Device_List"), 1, kEui, "123");
    click(dlg, "Btn_OK");

    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(rec.boxes[0].text, QString("Error Device 1!! Device EUI must have 8 bytes (16 characters)"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(p.bytes(), before);
    QCOMPARE(cell(table(dlg, "ASG_LoRaWAN_Device_List"), 1, kEui), QString("123"));
}

void TstGatewayWindow::deviceNamesTheDeviceCannotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // One row has 17 characters, one more than the 16 allowed. In the other, the euro sign is
    // character 7 of "Meter €" and falls outside Latin-1.
    QTest::newRow("17 characters") << QString(17, 'n')
                                   << QString("Error Device 1!! Device Name must have at most 16 characters");
    QTest::newRow("euro sign") << QStringLiteral("Meter \u20ac")
                               << QString("Error Device 1!! Device Name character 7 cannot be stored by the device "
                                          "(only Latin-1 characters)");
}

// A name from the file that the device cannot hold leads to its cell, and
// the cell takes no more than the device holds.
void TstGatewayWindow::deviceNamesTheDeviceCannotHold()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Project p;
    TDeviceLoRa d = validDevice("0000000000000001");
    d.FDeviceName = name;
    p.write({d});
    const QByteArray before = p.bytes();
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    // The name came from the file, not from the editor, so OK is the first place it is rejected.
    // The failed check then makes the offending cell current: model row 0, Name column.
    click(dlg, "Btn_OK");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].text, message);
    QCOMPARE(p.bytes(), before);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    QCOMPARE(dev->currentIndex().row(), 0);
    QCOMPARE(dev->currentIndex().column(), kName);

    // The cell's editor takes no more than the device holds.
    const QModelIndex nameCell = dev->model()->index(0, kName);
    // Builds a Name editor straight from the delegate with default style options. The unique_ptr
    // deletes it at the end of the test.
    std::unique_ptr<QWidget> editor(dev->itemDelegate()->createEditor(dev->viewport(), {}, nameCell));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(line);
    QCOMPARE(line->maxLength(), 16);
    // Exactly 16 characters pass. The box count staying at 1 shows that this second OK raised no
    // new box, and the file now holds the name.
    QVERIFY(dev->model()->setData(nameCell, QString(16, 'x'), Qt::EditRole));
    click(dlg, "Btn_OK");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(p.read()[0].FDeviceName, QString(16, 'x'));
}

void TstGatewayWindow::fileChangedOnDiskIsAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedName"); // of device 1 in the file afterwards
    QTest::addColumn<bool>("stillOpen");
    // Yes reloads the file and keeps the dialog open. No writes the user's edits and closes the
    // dialog. Cancel leaves the file as it is and keeps the dialog open.
    QTest::newRow("reload") << int(MessageService::Answer::Yes) << "imported" << true;
    QTest::newRow("overwrite") << int(MessageService::Answer::No) << "mine" << false;
    QTest::newRow("cancel") << int(MessageService::Answer::Cancel) << "imported" << true;
}

// A command-line import while the window is open: OK no longer writes the
// window's old list over it unasked.
void TstGatewayWindow::fileChangedOnDiskIsAsked()
{
    QFETCH(int, answer);
    QFETCH(QString, savedName);
    QFETCH(bool, stillOpen);
    Project p;
    p.write({validDevice("0000000000000001")});
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    typeInto(dev, 1, kName, "mine");
    TDeviceLoRa imported = validDevice("0000000000000001");
    imported.FDeviceName = QStringLiteral("imported");
    // Rewrites the file while the dialog is open, adding a second device, so on OK the file on
    // disk no longer matches what the dialog loaded.
    p.write({imported, validDevice("0000000000000002")});

    rec.answers = {MessageService::Answer(answer)};
    click(dlg, "Btn_OK");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Question);
    // The question's text is catalogue text 1711, taken from the catalogue so the test follows any
    // change to that text.
    QCOMPARE(rec.boxes[0].text, appState().catalogue.text(1711));
    QCOMPARE(p.read()[0].FDeviceName, savedName);
    QCOMPARE(dlg.isVisible(), stillOpen);
    // After a reload, the tables show the imported name and the second device from disk, and the
    // typed "mine" is gone.
    if (answer == int(MessageService::Answer::Yes)) {
        // The window shows the file as it is now.
        QCOMPARE(cell(dev, 1, kName), QString("imported"));
        QCOMPARE(cell(dev, 2, kEui), QString("0000000000000002"));
    }
}

void TstGatewayWindow::okAfterFailedReading()
{
    Project p;
    p.write({validDevice("0000000000000001")});
    QFile f(p.file());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Removes one attribute from the written file and writes the rest back over it, so that
    // reading the project fails when the dialog opens.
    const QByteArray broken = f.readAll().replace("Mnemonic=\"\"", "");
    f.resize(0);
    f.write(broken);
    f.close();

    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Error);
    QVERIFY(!rec.boxes[0].text.trimmed().isEmpty());
    // After the failed read, the tables stay empty instead of showing a partial list.
    QCOMPARE(cell(table(dlg, "ASG_LoRaWAN_Device_List"), 1, kEui), QString()); // tables left empty

    rec.clear();
    click(dlg, "Btn_OK");
    QCOMPARE(rec.boxes.size(), 1);
    // OK is refused with catalogue text 5431 and writes nothing, so the broken file keeps its
    // exact bytes.
    QCOMPARE(rec.boxes[0].text, appState().catalogue.text(5431));
    QVERIFY(dlg.isVisible());
    QCOMPARE(p.bytes(), broken);
}

void TstGatewayWindow::failedSaveKeepsDialogOpen()
{
    Project p;
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    // Deletes the whole project folder after opening, so the save on OK has nowhere to write. The
    // error must leave the dialog open.
    QVERIFY(QDir(appState().Project_Path).removeRecursively());
    click(dlg, "Btn_OK");
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Error);
    QVERIFY(dlg.isVisible());
}

void TstGatewayWindow::cancelDiscardsEdits()
{
    Project p;
    p.write({validDevice("0000000000000001")});
    const QByteArray before = p.bytes();
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    typeInto(dev, 1, kName, "edited");
    typeInto(table(dlg, "ACG_LoRaWAN_Uplink"), 1, 2, "99");
    // With no answers queued, the recorder answers the question with Yes, as the existing note
    // says.
    click(dlg, "Btn_Cancel"); // answered Yes: leave without saving
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.lastText(), QString("Do you want to exit without saving changes?"));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    // The file keeps its exact bytes after Cancel.
    QCOMPARE(p.bytes(), before);

    rec.clear();
    // Showing the same dialog object again reloads the file. Both the device edit and the rule
    // edit are gone, and no box appears.
    open(dlg);
    QCOMPARE(cell(dev, 1, kName), QString("dev 0000000000000001"));
    QCOMPARE(cell(table(dlg, "ACG_LoRaWAN_Uplink"), 1, 2), QString("10"));
    QVERIFY(rec.boxes.isEmpty());
}

// Device 2's single rule has port 20, so the uplink table shows which device it belongs to.
void TstGatewayWindow::rulesFollowTheSelectedDevice()
{
    Project p;
    TDeviceLoRa second = validDevice("0000000000000002");
    second.UpLinkRules[0].FPort = "20";
    p.write({validDevice("0000000000000001"), second});
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
    QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");

    // The rule typed into row 2 goes to device 1, which is current because no device row has been
    // clicked yet.
    typeInto(up, 2, 2, "12");
    clickCell(dev, 2, kEui);
    QCOMPARE(cell(up, 1, 2), QString("20"));
    // Device 2 shows only its own rule: row 2 is empty here, and the typed "12" reappears when
    // device 1 is selected again.
    QCOMPARE(cell(up, 2, 2), QString());
    clickCell(dev, 1, kEui);
    QCOMPARE(cell(up, 2, 2), QString("12"));

    // Deleting device row 1 shows the rules of the device now in that row.
    rec.answers = {MessageService::Answer::Yes};
    // Deletes the current device row 1 after a Yes. Device 2 moves up into row 1, and the rule
    // tables switch to its rules right away.
    click(dlg, "Btn_DelRow");
    QCOMPARE(rec.lastText(), QString("Are you sure to delete the Row number 1 in Devices List Grid?"));
    QCOMPARE(cell(dev, 1, kEui), QString("0000000000000002"));
    QCOMPARE(cell(up, 1, 2), QString("20"));
    QCOMPARE(cell(up, 2, 2), QString());
}

void TstGatewayWindow::endNodeLayout()
{
    Project p;
    // End Node mode is read from the ParGen file when the dialog is shown. Removing the file
    // before the next showing returns the dialog to the gateway layout.
    p.writeParGen("End Node");
    MessageRecorder rec;
    TFLoRaWAN_Gateway dlg;
    open(dlg);
    auto* pages = child<QTabWidget>(dlg, "PC_Rules");
    // The device page and the splitter handle are hidden, and the page named TS_Downlink comes
    // first under the "Uplink Rules" tab text.
    QVERIFY(child<QWidget>(dlg, "P_Devices")->isHidden());
    QVERIFY(child<QSplitterHandle>(dlg, "Splitter1")->isHidden());
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->widget(0)->objectName(), QString("TS_Downlink"));
    QCOMPARE(pages->tabText(0), QString("Uplink Rules"));
    QCOMPARE(pages->widget(1)->objectName(), QString("TS_Uplink"));
    QCOMPARE(pages->tabText(1), QString("Downlink Rules"));

    // Rules typed in END NODE mode belong to device 1, written on OK.
    typeInto(table(dlg, "ACG_LoRaWAN_Downlink"), 1, 2, "5");
    typeInto(table(dlg, "ACG_LoRaWAN_Downlink"), 1, 3, "0");
    typeInto(table(dlg, "ACG_LoRaWAN_Downlink"), 1, 4, "1");
    typeInto(table(dlg, "ACG_LoRaWAN_Downlink"), 1, 9, "0");
    click(dlg, "Btn_OK");
    QVERIFY2(rec.boxes.isEmpty(), qPrintable(rec.lastText()));
    const LoRaDeviceList saved = p.read();
    // The single device written in End Node mode has the EUI kEndNodePlaceholderEUI and holds the
    // one downlink rule.
    QCOMPARE(saved[0].FDeviceEUI, QString(kEndNodePlaceholderEUI));
    QCOMPARE(saved[0].DownLinkRules.size(), 1);

    // Back in gateway mode at the next showing.
    QVERIFY(QFile::remove(appState().ParGen_File));
    open(dlg);
    QVERIFY(!child<QWidget>(dlg, "P_Devices")->isHidden());
    QVERIFY(!child<QSplitterHandle>(dlg, "Splitter1")->isHidden());
    QCOMPARE(pages->widget(0)->objectName(), QString("TS_Uplink"));
    QCOMPARE(pages->tabText(0), QString("Uplink Rules"));
}

// Creates the application, runs every private slot as a test and then exits. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstGatewayWindow)
#include "tst_gateway_window.moc"
