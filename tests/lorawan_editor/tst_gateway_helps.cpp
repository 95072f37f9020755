/*
 * Checks the gateway editor's table behaviour through its widgets. A failed OK check must select
 * and show the faulty cell, and leaving asks only after a real change. Delete, copy, paste, undo,
 * redo, search, Enter and header double-click are checked on the device and rule tables. Each test
 * writes a project of devices from validDevice, shows a TFLoRaWAN_Gateway, drives it with QTest
 * keys and clicks, and reads cells back through at() and cell(), which take 1-based rows.
 * MessageRecorder answers the questions and records every box, so most tests end by checking for
 * stray boxes; editing() reports unsaved changes and redo, and editor().DeviceList shows what the
 * tables stored.
 */
#include "ActiveWindow.h"
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/table/DeviceTable.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QClipboard>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The gateway editor as a spreadsheet user meets it: failed checks lead to
// the cell, edits are not lost silently, block keys, undo, search, options.
namespace {
using T = DeviceTable;
// QString forms of the method names, for comparing and pasting cell texts.
const QString kOTAA = QString::fromLatin1(kActMethodOTAA);
const QString kABP = QString::fromLatin1(kActMethodABP);

TDeviceLoRa validDevice(int n, const QString& name = {})
{
    // The EUI is n in decimal padded to 16 digits, e.g. 300 gives 0000000000000300; the name
    // defaults to "dev n". The one uplink rule comes from n, and the tests read it back as port n.
    TDeviceLoRa d = abpDevice(QStringLiteral("%1").arg(n, 16, 10, QLatin1Char('0')),
                              name.isEmpty() ? QStringLiteral("dev %1").arg(n) : name);
    d.UpLinkRules = {uplinkRule(n)};
    return d;
}

// One open project whose gateway file holds `devices`.
struct Project : GatewayProject {
    explicit Project(const QList<TDeviceLoRa>& devices = {})
    {
        // Both options start off in every test; a test that needs one sets it after building the
        // Project and before making the window.
        appState().Enable_Jump_Field_Tables = false;
        appState().Double_Click_Auto_Size = false;
        write(devices);
    }
};

QList<TDeviceLoRa> devices(int count)
{
    // Devices 1 to count in order, so list index i holds device i+1.
    QList<TDeviceLoRa> out;
    for (int i = 1; i <= count; ++i)
        out << validDevice(i);
    return out;
}

QTableView* table(QWidget& w, const char* name) { return w.findChild<QTableView*>(QString::fromLatin1(name)); }
// The row is 1-based and the column a 0-based model column.
QModelIndex at(QTableView* v, int row, int col) { return v->model()->index(row - 1, col); }
QString cell(QTableView* v, int row, int col) { return at(v, row, col).data(Qt::EditRole).toString(); }

void open(TFLoRaWAN_Gateway& dlg) { showActive(dlg); }

// Selects the block of table cells from (r1, c1) to (r2, c2), current cell at its top left.
void selectBlock(QTableView* v, int r1, int c1, int r2, int c2)
{
    v->setFocus();
    // Setting the current index changes the selection itself, so the block is selected after it,
    // and ClearAndSelect replaces whatever it left.
    v->setCurrentIndex(at(v, r1, c1));
    v->selectionModel()->select(QItemSelection(at(v, r1, c1), at(v, r2, c2)), QItemSelectionModel::ClearAndSelect);
}

void typeInto(QTableView* v, int row, int col, const QString& text)
{
    v->setFocus();
    v->setCurrentIndex(at(v, row, col));
    // Opens the cell's editor, which must be a QLineEdit, and types over its whole text; the
    // editor stays open until the caller sends Return.
    v->edit(at(v, row, col));
    auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(at(v, row, col)));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}
} // namespace

class TstGatewayHelps : public QObject {
    Q_OBJECT
private slots:
    void init() { appState().catalogue.Fill_Default_Texts(); }

    void windowIsNamedAfterItsClass()
    {
        Project p;
        TFLoRaWAN_Gateway dlg;
        QCOMPARE(dlg.objectName(), QString("TFLoRaWAN_Gateway"));
    }

    void failedCheckLeadsToTheCell_data()
    {
        QTest::addColumn<int>("faultyDevice"); // 1-based
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("message");
        // Each row faults one device out of 300: an address of only 2 bytes, a second uplink rule
        // with a non-numeric port, or a third downlink rule with 0 bits. row and col give the cell
        // the check must land on, and page gives the rules tab, empty for the device list.
        QTest::newRow("device beyond the first screen")
            << 300 << "ASG_LoRaWAN_Device_List"
            << "" << 300 << int(T::ColDevAdd) << "Error Device 300!! Device Address must have 4 bytes (8 characters)";
        QTest::newRow("uplink rule") << 40 << "ACG_LoRaWAN_Uplink"
                                     << "TS_Uplink" << 2 << 2
                                     << "Error Device 40, UpLink Rule 2!! Port must be between 0 and 65535";
        QTest::newRow("downlink rule") << 2 << "ACG_LoRaWAN_Downlink"
                                       << "TS_Downlink" << 3 << 4
                                       << "Error Device 2, DownLink Rule 3!! Number Bytes must be between 1 and 1536";
    }
    void failedCheckLeadsToTheCell()
    {
        QFETCH(int, faultyDevice);
        QFETCH(QString, tableName);
        QFETCH(QString, page);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, message);
        QList<TDeviceLoRa> list = devices(300);
        // A reference, so that the fault is made in the list before the Project writes it.
        TDeviceLoRa& d = list[faultyDevice - 1];
        if (tableName == "ASG_LoRaWAN_Device_List") {
            d.FDevAdd = "0102";
        } else if (tableName == "ACG_LoRaWAN_Uplink") {
            // The first rule is copied so that the fault sits in rule 2.
            d.UpLinkRules << d.UpLinkRules.first();
            d.UpLinkRules[1].FPort = "x";
        } else {
            TRuleLoRa down;
            down.FPort = "1";
            down.FStartBit = "0";
            down.FNumBits = "1";
            down.FPosBit = "0";
            d.DownLinkRules = {down, down, down};
            d.DownLinkRules[2].FNumBits = "0";
        }
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        // OK shows exactly one box, the message of the faulty cell.
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);

        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, message);
        QTableView* v = table(dlg, qPrintable(tableName));
        // The faulty cell must be current, selected, focused and scrolled into view; focus is
        // polled with QTRY_VERIFY.
        QCOMPARE(v->currentIndex(), at(v, row, col));
        QVERIFY(v->selectionModel()->isSelected(at(v, row, col)));
        QTRY_VERIFY(v->hasFocus());
        QVERIFY(v->viewport()->rect().contains(v->visualRect(at(v, row, col)).center()));
        // For a rule fault, the rules tab and the owning device must also be selected, and the
        // label must name that device.
        if (!page.isEmpty()) {
            QCOMPARE(dlg.findChild<QTabWidget*>("PC_Rules")->currentWidget()->objectName(), page);
            QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
            QCOMPARE(dev->currentIndex().row(), faultyDevice - 1);
            QCOMPARE(dlg.findChild<QLabel*>("L_Rules_List")->text(),
                     QStringLiteral("Rules of device %1 \u2014 dev %1").arg(faultyDevice));
        }
    }

    void leavingAsksOnlyAfterAnEdit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("edited");
        // Six rows: each way of leaving, with and without an edit.
        for (const char* how : {"Escape", "Cancel", "close box"}) {
            QTest::addRow("%s after an edit", how) << how << true;
            QTest::addRow("%s without an edit", how) << how << false;
        }
    }
    void leavingAsksOnlyAfterAnEdit()
    {
        QFETCH(QString, how);
        QFETCH(bool, edited);
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        dev->setFocus();
        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName)); // moving around is no edit
        // setData on the model counts as an edit, just as typing would.
        if (edited)
            QVERIFY(dev->model()->setData(at(dev, 2, T::ColDeviceName), "changed"));
        const auto leave = [&] {
            if (how == "Escape")
                QTest::keyClick(dev, Qt::Key_Escape);
            else if (how == "Cancel")
                QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            else
                dlg.close();
        };
        // Only one answer is queued, No, for the first question.
        rec.answers << MessageService::Answer::No;
        leave();
        if (!edited) {
            QVERIFY(rec.boxes.isEmpty());
            QVERIFY(!dlg.isVisible());
            return;
        }
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Question);
        QCOMPARE(rec.boxes[0].text, QString("Do you want to exit without saving changes?"));
        QVERIFY(dlg.isVisible()); // No: stay
        leave();                  // Yes this time
        QCOMPARE(rec.boxes.size(), 2);
        QVERIFY(!dlg.isVisible());
    }

    void undoneEditIsNoChange()
    {
        Project p(devices(1));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // Delete on one cell marks the window changed; undoing it brings the text back and clears
        // the mark, so Cancel asks nothing.
        selectBlock(dev, 1, T::ColDeviceName, 1, T::ColDeviceName);
        QTest::keyClick(dev, Qt::Key_Delete);
        QVERIFY(dlg.editing().changed());
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("dev 1"));
        QVERIFY(!dlg.editing().changed());
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(rec.boxes.isEmpty());
    }

    void deleteClearsEditableCellsOnly()
    {
        QList<TDeviceLoRa> list = devices(2);
        // Device 2 becomes OTAA with a key, so its session-key cells are locked.
        list[1].FActMethod = kOTAA;
        list[1].FAppKey = QString(32, '3');
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // The block spans both rows, from Device Name across to the App Session Key column.
        selectBlock(dev, 1, T::ColDeviceName, 2, T::ColAppSessKey);
        QTest::keyClick(dev, Qt::Key_Delete);

        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString());
        QCOMPARE(cell(dev, 1, T::ColActMethod), QString());
        QCOMPARE(cell(dev, 1, T::ColNetSessKey), QString());
        // Row 2 is OTAA: its session keys were locked and keep their text.
        QCOMPARE(cell(dev, 2, T::ColNetSessKey), QString(32, '1'));
        QCOMPARE(cell(dev, 2, T::ColAppSessKey), QString(32, '2'));
        QCOMPARE(cell(dev, 2, T::ColActMethod), QString());
        QCOMPARE(cell(dev, 1, T::ColDeviceEUI), QString("0000000000000001")); // outside the block
        // The clearing reached the stored list, not only the table.
        QCOMPARE(dlg.editor().DeviceList[0].FDeviceName, QString());

        // One undo restores the whole Delete, method included, and with OTAA back the session keys
        // are locked again.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColActMethod), kOTAA);
        QVERIFY(!(at(dev, 2, T::ColNetSessKey).flags() & Qt::ItemIsEditable)); // locked again
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("dev 1"));
        QVERIFY(rec.boxes.isEmpty());
    }

    void copyAndPasteBlock()
    {
        Project p(devices(3));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // A tab inside a cell, to see how copying quotes it.
        QVERIFY(dev->model()->setData(at(dev, 2, T::ColDeviceName), "tab\there"));

        selectBlock(dev, 1, T::ColJoinEUI, 3, T::ColDeviceName); // 3 rows x 2 columns
        QTest::keyClick(dev, Qt::Key_C, Qt::ControlModifier);
        // Cells are tab-separated, each row ends in a newline, and the cell holding a tab is
        // wrapped in double quotes.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("0102030405060708\tdev 1\n0102030405060708\t\"tab\there\"\n0102030405060708\tdev 3\n"));

        selectBlock(dev, 10, T::ColJoinEUI, 10, T::ColJoinEUI);
        // Pasted at a single cell, the three-by-two block spreads down from row 10, with the
        // quotes removed.
        QTest::keyClick(dev, Qt::Key_V, Qt::ControlModifier);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(cell(dev, 10 + r, T::ColJoinEUI), QString("0102030405060708"));
        QCOMPARE(cell(dev, 11, T::ColDeviceName), QString("tab\there"));
        QCOMPARE(cell(dev, 12, T::ColDeviceName), QString("dev 3"));
        // DeviceList is 0-based: index 11 is row 12.
        QCOMPARE(dlg.editor().DeviceList[11].FDeviceName, QString("dev 3"));
        QVERIFY(rec.boxes.isEmpty());

        // One undo takes the whole paste back.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        for (int r = 10; r <= 12; ++r)
            QCOMPARE(cell(dev, r, T::ColDeviceName), QString());
    }

    void pasteSkipsReadOnlyAndInvalidChoices()
    {
        QList<TDeviceLoRa> list = devices(1);
        list[0].FActMethod = kOTAA;
        list[0].FAppKey = QString(32, '3');
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // Method stays OTAA, so both session keys stay locked; "Z" is no class.
        QGuiApplication::clipboard()->setText(QString("%1\tAAAA\tBBBB\tCCCC\n").arg(kOTAA));
        selectBlock(dev, 1, T::ColActMethod, 1, T::ColActMethod);
        QTest::keyClick(dev, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColNetSessKey), QString(32, '1'));
        QCOMPARE(cell(dev, 1, T::ColAppSessKey), QString(32, '2'));
        QCOMPARE(cell(dev, 1, T::ColAppKey), QString("CCCC"));
        // The two cells left out give one warning with their count.
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, MessageService::Kind::Warning);
        QCOMPARE(rec.boxes[0].text, QString("2 cells were not pasted: they are read-only, outside the table or not "
                                            "among the choices."));

        rec.clear();
        QGuiApplication::clipboard()->setText("Z\n");
        selectBlock(dev, 1, T::ColClass, 1, T::ColClass);
        QTest::keyClick(dev, Qt::Key_V, Qt::ControlModifier);
        // The invalid Class choice is dropped and warned about.
        QCOMPARE(cell(dev, 1, T::ColClass), QString());
        QCOMPARE(rec.boxes.size(), 1);

        // A pasted method re-locks the key cells of its row.
        rec.clear();
        // After ABP is pasted, the session keys become editable and the App Key is locked.
        QGuiApplication::clipboard()->setText(kABP + "\n");
        selectBlock(dev, 1, T::ColActMethod, 1, T::ColActMethod);
        QTest::keyClick(dev, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(at(dev, 1, T::ColNetSessKey).flags() & Qt::ItemIsEditable);
        QVERIFY(!(at(dev, 1, T::ColAppKey).flags() & Qt::ItemIsEditable));
        QVERIFY(rec.boxes.isEmpty());
    }

    void ruleTablesTakeBlocksToo()
    {
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
        // Enable, Port, Start Test, Len Test, Hex: "maybe" is no tick.
        QGuiApplication::clipboard()->setText("n\t7\t\t\tmaybe\n");
        // Pasting on row 2 of a device with one rule adds that row.
        selectBlock(up, 2, 1, 2, 1);
        QTest::keyClick(up, Qt::Key_V, Qt::ControlModifier);
        // A lower-case n is taken as N, and "maybe" is refused, so the Hex box stays N; the
        // refusal gives the one warning.
        QCOMPARE(cell(up, 2, 1), QString("N"));
        QCOMPARE(cell(up, 2, 2), QString("7"));
        QCOMPARE(cell(up, 2, 5), QString("N"));
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(dlg.editor().DeviceList[0].UpLinkRules.size(), 2); // stored into the shown device

        // Delete unticks boxes and empties texts.
        rec.clear();
        selectBlock(up, 1, 1, 1, 2);
        QTest::keyClick(up, Qt::Key_Delete);
        QCOMPARE(cell(up, 1, 1), QString("N"));
        QCOMPARE(cell(up, 1, 2), QString());
        QVERIFY(rec.boxes.isEmpty());
    }

    void undoAfterDeleteRow()
    {
        QList<TDeviceLoRa> list = devices(3);
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        dev->setFocus();
        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName));
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_DelRow"), Qt::LeftButton); // answered Yes
        // Deleting row 2 moves device 3 up.
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 3"));

        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));
        QCOMPARE(cell(dev, 3, T::ColDeviceName), QString("dev 3"));
        // The device came back with its rules.
        QCOMPARE(dlg.editor().DeviceList[1].UpLinkRules.value(0).FPort, QString("2"));
        QCOMPARE(cell(table(dlg, "ACG_LoRaWAN_Uplink"), 1, 2), QString("2"));
        // Undo returns to the saved state, so nothing counts as changed.
        QVERIFY(!dlg.editing().changed());
        // Nothing left to undo: a further Ctrl+Z changes nothing.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));
    }

    // Undone, a rule edit goes back to the device it was made on, not the one shown now.
    void undoRuleEditAfterSelectingAnotherDevice()
    {
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
        // Device 1's first uplink port is set to 9 and committed with Return.
        typeInto(up, 1, 2, "9");
        QTest::keyClick(up->indexWidget(at(up, 1, 2)), Qt::Key_Return);
        QTRY_VERIFY(!up->indexWidget(at(up, 1, 2)));
        dev->setFocus();
        // Selecting device 2 shows its own rule, port 2.
        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName));
        QCOMPARE(cell(up, 1, 2), QString("2"));

        // Undo selects device 1 and its rules again before restoring port 1, leaving device 2's
        // rule untouched.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dev->currentIndex().row() + 1, 1);
        QCOMPARE(dlg.findChild<QLabel*>("L_Rules_List")->text(), QString("Rules of device 1 \u2014 dev 1"));
        QCOMPARE(cell(up, 1, 2), QString("1"));
        QCOMPARE(dlg.editor().DeviceList[0].UpLinkRules.value(0).FPort, QString("1"));
        QCOMPARE(dlg.editor().DeviceList[1].UpLinkRules.value(0).FPort, QString("2"));
        QVERIFY(!dlg.editing().changed());
        QVERIFY(rec.boxes.isEmpty());
    }

    // An editor confirmed without a change is no step: Ctrl+Z takes back the edit before it.
    void unchangedEditAddsNoUndoStep()
    {
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // A committed edit of device 1 makes one undo step.
        typeInto(dev, 1, T::ColDeviceName, "typed");
        QTest::keyClick(dev->indexWidget(at(dev, 1, T::ColDeviceName)), Qt::Key_Return);
        QTRY_VERIFY(!dev->indexWidget(at(dev, 1, T::ColDeviceName)));

        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName));
        // Device 2's editor is opened and confirmed with Return, nothing typed.
        dev->edit(at(dev, 2, T::ColDeviceName));
        QWidget* editor = dev->indexWidget(at(dev, 2, T::ColDeviceName));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!dev->indexWidget(at(dev, 2, T::ColDeviceName)));
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));

        // The single Ctrl+Z undoes device 1's edit, so the unchanged confirm added no step.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("dev 1"));
        QVERIFY(!dlg.editing().changed());
        QVERIFY(rec.boxes.isEmpty());
    }

    // Ctrl+Z and Ctrl+Y belong to the whole window: after pressing Delete
    // Row the focus is on that button, and the undo must still happen; Ctrl+Y
    // then makes again what Ctrl+Z took back.
    void undoAndRedoWhereverTheFocusIs_data()
    {
        QTest::addColumn<bool>("focusOnButton");
        QTest::newRow("focus on Delete Row") << true;
        QTest::newRow("focus on the table") << false;
    }
    void undoAndRedoWhereverTheFocusIs()
    {
        QFETCH(bool, focusOnButton);
        Project p(devices(3));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        dev->setFocus();
        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName));
        auto* del = dlg.findChild<QPushButton*>("Btn_DelRow");
        del->setFocus();
        // Space clicks the focused button, as a user would.
        QTest::keyClick(del, Qt::Key_Space); // answered Yes
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 3"));
        QCOMPARE(QApplication::focusWidget(), del);
        // Each data row sends the keys to a different widget.
        QWidget* focus = focusOnButton ? static_cast<QWidget*>(del) : dev;
        focus->setFocus();

        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));
        QVERIFY(!dlg.editing().changed());
        // Ctrl+Y makes the row deletion again.
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 3"));
        QCOMPARE(cell(dev, 3, T::ColDeviceName), QString());
        // The device moved up with its rules, as Delete Row left it.
        QCOMPARE(dlg.editor().DeviceList[1].FDeviceName, QString("dev 3"));
        QCOMPARE(dlg.editor().DeviceList[1].UpLinkRules.value(0).FPort, QString("3"));
        QVERIFY(dlg.editing().changed());
        // Nothing left to redo; undo and redo go on taking turns.
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 3"));
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));
        QVERIFY(!dlg.editing().changed());
        QCOMPARE(rec.boxes.size(), 1); // Delete Row's question only
    }

    // Steps are made again newest-undone first; a rule edit goes back to its device.
    void redoRetracesTheEdits()
    {
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        QTableView* up = table(dlg, "ACG_LoRaWAN_Uplink");
        // Two steps: a name edit on device 1, then a port edit on its rule.
        typeInto(dev, 1, T::ColDeviceName, "typed");
        QTest::keyClick(dev->indexWidget(at(dev, 1, T::ColDeviceName)), Qt::Key_Return);
        QTRY_VERIFY(!dev->indexWidget(at(dev, 1, T::ColDeviceName)));
        typeInto(up, 1, 2, "9");
        QTest::keyClick(up->indexWidget(at(up, 1, 2)), Qt::Key_Return);
        QTRY_VERIFY(!up->indexWidget(at(up, 1, 2)));

        // Two undos take both back, newest first.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("dev 1"));
        QVERIFY(!dlg.editing().changed());

        // The first redo makes the older step again, the name, and leaves the port at 1.
        QTest::keyClick(dev, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("typed"));
        QCOMPARE(dlg.editor().DeviceList[0].UpLinkRules.value(0).FPort, QString("1"));
        // Device 2 is selected before the next redo.
        dev->setCurrentIndex(at(dev, 2, T::ColDeviceName));
        QCOMPARE(cell(up, 1, 2), QString("2"));
        // Redoing the rule edit goes back to device 1 and sets port 9 there; device 2 keeps port
        // 2.
        QTest::keyClick(dev, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(dev->currentIndex().row() + 1, 1);
        QCOMPARE(cell(up, 1, 2), QString("9"));
        QCOMPARE(dlg.editor().DeviceList[0].UpLinkRules.value(0).FPort, QString("9"));
        QCOMPARE(dlg.editor().DeviceList[1].UpLinkRules.value(0).FPort, QString("2"));
        QVERIFY(rec.boxes.isEmpty());
    }

    // A new edit after an undo starts a new line of edits: nothing is left to redo.
    void newEditClearsRedo()
    {
        Project p(devices(2));
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        selectBlock(dev, 1, T::ColDeviceName, 1, T::ColDeviceName);
        QTest::keyClick(dev, Qt::Key_Delete);
        // Delete then undo leaves one step to redo.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(dlg.editing().canRedo());
        // A new Delete on row 2 clears that redo.
        selectBlock(dev, 2, T::ColDeviceName, 2, T::ColDeviceName);
        QTest::keyClick(dev, Qt::Key_Delete);
        QVERIFY(!dlg.editing().canRedo());

        // Ctrl+Y now does nothing: row 1 keeps its restored name.
        QTest::keyClick(dev, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(dev, 1, T::ColDeviceName), QString("dev 1"));
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString());
        // The new edit is the one undone next.
        QTest::keyClick(dev, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(dev, 2, T::ColDeviceName), QString("dev 2"));
        QVERIFY(!dlg.editing().changed());
    }

    // A whole row picked by its heading, copied and pasted onto another
    // row's heading, lands in the same columns, as Paste Row puts it.
    void rowByHeadingPastesIntoSameColumns()
    {
        QList<TDeviceLoRa> list = devices(2);
        // Device 1 gets two rules that differ in port, and its first rule also in StartTest, so
        // pasting really changes row 2.
        list[0].UpLinkRules = {uplinkRule(7), uplinkRule(9)};
        list[0].UpLinkRules[0].FStartTest = QStringLiteral("3");
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* v = table(dlg, "ACG_LoRaWAN_Uplink");
        const int columns = v->model()->columnCount();
        QStringList first;
        for (int c = 1; c < columns; ++c)
            first << cell(v, 1, c);

        // Clicks 4 pixels into the vertical header at the given 1-based row, which selects the
        // whole row.
        const auto clickHeading = [v](int row) {
            QTest::mouseClick(v->verticalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(4, v->rowViewportPosition(row - 1) + 4));
        };
        v->setFocus();
        clickHeading(1);
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        clickHeading(2);
        QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(rec.boxes.isEmpty());
        QStringList second;
        for (int c = 1; c < columns; ++c)
            second << cell(v, 2, c);
        // Row 2 now equals row 1, column for column, with no warning.
        QCOMPARE(second, first);
    }

    void searchGoesToTheNextMatch()
    {
        QList<TDeviceLoRa> list = devices(20);
        // Names differing in case, a mnemonic and the EUIs give the three kinds of match.
        list[11] = validDevice(12, "Boiler room");
        list[16] = validDevice(17, "boiler 2");
        list[4].FMnemonic = "PUMP";
        Project p(list);
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        auto* find = dlg.findChild<QLineEdit*>("E_Find_Device");
        // The search runs while typing and ignores case: the first match, device 12, becomes
        // current and its rules are shown.
        QTest::keyClicks(find, "BOILER");
        QCOMPARE(dev->currentIndex().row() + 1, 12);
        QCOMPARE(dlg.findChild<QLabel*>("L_Rules_List")->text(), QString("Rules of device 12 \u2014 Boiler room"));
        QCOMPARE(cell(table(dlg, "ACG_LoRaWAN_Uplink"), 1, 2), QString("12"));
        // Return goes on to the next match, device 17.
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(dev->currentIndex().row() + 1, 17);
        QTest::keyClick(find, Qt::Key_Return); // from the last match back to the first
        QCOMPARE(dev->currentIndex().row() + 1, 12);

        find->clear();
        QTest::keyClicks(find, "pump");
        QCOMPARE(dev->currentIndex().row() + 1, 5);
        find->clear();
        QTest::keyClicks(find, "0000000000000019"); // the EUI
        QCOMPARE(dev->currentIndex().row() + 1, 19);
        // Appends x to the EUI typed before.
        QTest::keyClicks(find, "x"); // no match: stays
        QCOMPARE(dev->currentIndex().row() + 1, 19);
    }

    void enterFollowsTheOption_data()
    {
        QTest::addColumn<bool>("jump");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("expectedCol");
        QTest::addColumn<int>("expectedRow");
        // With the option on, Enter moves to the next column, and from the last column, Mnemonic,
        // to Enable on the next row; with it off, the current cell stays.
        QTest::newRow("on, in an editor") << true << true << int(T::ColActMethod) << 1;
        QTest::newRow("on, on a cell") << true << false << int(T::ColActMethod) << 1;
        QTest::newRow("on, last column") << true << false << int(T::ColEnable) << 2;
        QTest::newRow("off, in an editor") << false << true << int(T::ColDeviceName) << 1;
        QTest::newRow("off, on a cell") << false << false << int(T::ColDeviceName) << 1;
    }
    void enterFollowsTheOption()
    {
        QFETCH(bool, jump);
        QFETCH(bool, editing);
        QFETCH(int, expectedCol);
        QFETCH(int, expectedRow);
        Project p(devices(2));
        appState().Enable_Jump_Field_Tables = jump;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        // Only the last-column row starts at Mnemonic; it is picked by its data tag.
        const int startCol = QTest::currentDataTag() == QByteArray("on, last column") ? int(T::ColMnemonic)
                                                                                      : int(T::ColDeviceName);
        if (editing) {
            typeInto(dev, 1, startCol, "typed");
            QTest::keyClick(dev->indexWidget(at(dev, 1, startCol)), Qt::Key_Return);
            QTRY_VERIFY(!dev->indexWidget(at(dev, 1, startCol)));
            QCOMPARE(cell(dev, 1, startCol), QString("typed"));
        } else {
            dev->setFocus();
            dev->setCurrentIndex(at(dev, 1, startCol));
            QTest::keyClick(dev, Qt::Key_Return);
        }
        QCOMPARE(dev->currentIndex(), at(dev, expectedRow, expectedCol));
        QVERIFY(rec.boxes.isEmpty());
    }

    void doubleClickOnBorderFollowsTheOption_data()
    {
        QTest::addColumn<bool>("autoSize");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void doubleClickOnBorderFollowsTheOption()
    {
        QFETCH(bool, autoSize);
        // A name of 60 wide letters needs far more than the 40 pixels the column is given.
        Project p({validDevice(1, QString(60, 'W'))});
        appState().Double_Click_Auto_Size = autoSize;
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        QTableView* dev = table(dlg, "ASG_LoRaWAN_Device_List");
        dev->setColumnWidth(T::ColDeviceName, 40);
        const int narrow = dev->columnWidth(T::ColDeviceName);
        QHeaderView* header = dev->horizontalHeader();
        // The handle of a section is its right border.
        const int border = header->sectionViewportPosition(T::ColDeviceName) + header->sectionSize(T::ColDeviceName)
                           - 1;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(border, header->height() / 2));
        // Auto-size widens the column to at least the name's width; with the option off, the
        // double-click leaves the width as it was set.
        if (autoSize)
            QVERIFY(dev->columnWidth(T::ColDeviceName) >= dev->fontMetrics().horizontalAdvance(QString(60, 'W')));
        else
            QCOMPARE(dev->columnWidth(T::ColDeviceName), narrow);
    }
};

QTEST_MAIN(TstGatewayHelps)
#include "tst_gateway_helps.moc"
