/*
 * Tests the gateway editor's data area map: a grid of byte cells that shows, per byte, which
 * device rules write it (uplink) or read it (downlink), where writers overlap, and where the
 * gateway's diagnostic block lies. Project writes a two-device gateway project and the general
 * parameter file before TFLoRaWAN_Gateway is built; the map opens from the Btn_Data_Area button.
 * The slots check the grid's geometry, each byte's tooltip and colour, that a click selects the
 * device and rule in the editor tables, that the map follows unsaved edits, and which questions OK
 * asks when bytes overlap, as MessageRecorder records them.
 */
#include "ActiveWindow.h"
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "ui/lorawan/DataAreaGrid.h"
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {
// pos is the first byte and num the byte count, as the Project comment reads them: "0" and "4"
// cover bytes 0..3. Every rule here is on port 10 with start bit 0.
TRuleLoRa uplink(const QString& pos, const QString& num, const QString& mnemonic = QString(), bool enabled = true)
{
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = QStringLiteral("10");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = num;
    r.FPosBit = pos;
    r.FMnemonic = mnemonic;
    return r;
}

// An uplink rule with FTime set to "0", used for each downlink rule here.
TRuleLoRa downlink(const QString& pos, const QString& num)
{
    TRuleLoRa r = uplink(pos, num);
    r.FTime = QStringLiteral("0");
    return r;
}

// A project whose two devices both write bytes 2..3.
//   device 1 "Boiler": uplink 0..3 "temps", disabled uplink 10
//   device 2 "Pump":   uplink 2..3, downlink 20..21
struct Project : GatewayProject {
    // The diagnostic block (one byte per device) where the gateway writes it.
    void writeDiagnosticPosition(int position) const
    {
        // The position goes to the parameter file named in appState, as the only element under
        // Par_Gen; the tag is spelled as the gateway file reads it.
        QFile par(appState().ParGen_File);
        QVERIFY(par.open(QIODevice::WriteOnly));
        par.write(QStringLiteral("<Par_Gen><LoRaWAN_Diagostic_Position>%1</LoRaWAN_Diagostic_Position></Par_Gen>")
                      .arg(position)
                      .toLatin1());
    }
    // Away from the diagnostic block unless `overlapping`.
    void write(bool overlapping = true) const
    {
        // With two devices, the block at 100 covers bytes 100..101, clear of every rule.
        writeDiagnosticPosition(100);
        TDeviceLoRa boiler = abpDevice(QStringLiteral("0000000000000001"), QStringLiteral("Boiler"));
        boiler.UpLinkRules = {uplink(QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("temps")),
                              uplink(QStringLiteral("10"), QStringLiteral("1"), QString(), false)};
        TDeviceLoRa pump = abpDevice(QStringLiteral("0000000000000002"), QStringLiteral("Pump"));
        // Without the overlap, Pump's uplink moves from 2..3 to 4..5, just past Boiler's 0..3.
        pump.UpLinkRules = {uplink(overlapping ? QStringLiteral("2") : QStringLiteral("4"), QStringLiteral("2"))};
        pump.DownLinkRules = {downlink(QStringLiteral("20"), QStringLiteral("2"))};
        GatewayProject::write({boiler, pump});
    }
};

void open(TFLoRaWAN_Gateway& dlg) { showActive(dlg); }

// Returns null when the click made no window or left it hidden, so the caller's QVERIFY fails
// there.
DataAreaWindow* openMap(TFLoRaWAN_Gateway& dlg)
{
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_Data_Area")), Qt::LeftButton);
    DataAreaWindow* w = dlg.dataAreaWindow();
    return w && w->isVisible() ? w : nullptr;
}

QTableView* table(QWidget& w, const char* name) { return w.findChild<QTableView*>(QLatin1String(name)); }
} // namespace

class TstDataAreaWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, filling the default texts the captions and messages are compared
    // against.
    void init() { appState().catalogue.Fill_Default_Texts(); }

    // The addresses on the left and the offsets on top take room of their
    // own: every cell is still found where it is drawn, and none lies there.
    void addressesBesideTheCells_data()
    {
        QTest::addColumn<int>("byte");
        // The first byte, the last of the first row, the first of the second row and the very last
        // byte.
        for (int byte :
             {0, DataAreaGrid::kColumns - 1, DataAreaGrid::kColumns, DataAreaGrid::kColumns * DataAreaGrid::kRows - 1})
            QTest::addRow("byte %d", byte) << byte;
    }
    void addressesBesideTheCells()
    {
        QFETCH(int, byte);
        DataAreaGrid grid;
        // The centre of a cell's rectangle must map back to that byte.
        QCOMPARE(grid.byteAt(grid.cellRect(byte).center()), byte);
        // A point in the address margin, at the height of the same cell, hits no byte.
        QCOMPARE(grid.byteAt(QPoint(DataAreaGrid::kAddressWidth / 2, grid.cellRect(byte).center().y())), -1);
        QCOMPARE(grid.byteAt(QPoint(grid.cellRect(byte).center().x(), DataAreaGrid::kOffsetHeight / 2)), -1);
        QVERIFY(grid.rect().contains(grid.cellRect(byte)));
        // The longest address fits its margin.
        QFont small = grid.font();
        // The addresses are checked at a pixel size four below the cell size.
        small.setPixelSize(DataAreaGrid::kCell - 4);
        // The address of the last row's first byte is the longest one printed in the margin.
        const int last = (DataAreaGrid::kRows - 1) * DataAreaGrid::kColumns;
        QVERIFY(QFontMetrics(small).horizontalAdvance(QString::number(last)) <= DataAreaGrid::kAddressWidth - 4);
    }

    void buttonTexts()
    {
        Project p;
        TFLoRaWAN_Gateway dlg;
        auto* b = dlg.findChild<QPushButton*>(QStringLiteral("Btn_Data_Area"));
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("Data Area"));
        QCOMPARE(b->toolTip(), QStringLiteral("Show which rules write and read each byte of the gateway's data area"));
    }

    void byteToolTipsAndColours_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QColor>("colour");
        // The tooltip starts with "Byte n", then lists writers as device and rule numbers from 1,
        // with device name and mnemonic in brackets.
        QTest::newRow("one writer") << 0 << "Byte 0\nWritten:\n  Device 1, rule 1 (Boiler, temps)"
                                    << DataAreaWindow::kWritten;
        QTest::newRow("overlap")
            << 3 << "Byte 3\nWritten:\n  Device 1, rule 1 (Boiler, temps)\n  Device 2, rule 1 (Pump)\nOverlap"
            << DataAreaWindow::kOverlap;
        // A disabled rule is not counted as a writer; it is listed under "Uplink Rules" with
        // "[Enable: N]".
        QTest::newRow("disabled rule") << 10 << "Byte 10\nUplink Rules:\n  Device 1, rule 2 (Boiler) [Enable: N]"
                                       << DataAreaWindow::kDisabled;
        // Byte 21 is the second byte of Pump's downlink at 20..21, so the tip lists it as a
        // reader.
        QTest::newRow("reader") << 21 << "Byte 21\nRead:\n  Device 2, rule 1 (Pump)" << DataAreaWindow::kRead;
        QTest::newRow("diagnostic, one byte per device")
            << 101 << "Byte 101\nDiagnostic" << DataAreaWindow::kDiagnostic;
        QTest::newRow("free") << 1535 << "Byte 1535" << DataAreaWindow::kFree;
    }
    void byteToolTipsAndColours()
    {
        QFETCH(int, byte);
        QFETCH(QString, tip);
        QFETCH(QColor, colour);
        Project p;
        p.write();
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        DataAreaWindow* w = openMap(dlg);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Data Area"));
        QCOMPARE(w->colourOf(byte), colour);

        // The tooltip the grid shows when the mouse rests on the byte's cell.
        DataAreaGrid* grid = w->grid();
        const QPoint at = grid->cellRect(byte).center();
        // Sends the same event the grid would receive when the mouse rests on the cell, so the
        // tooltip text can be compared at once.
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        QCOMPARE(QToolTip::text(), tip);
        // Hidden so that no tooltip is left over for the next data row.
        QToolTip::hideText();
    }

    void clickSelectsTheRule_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("deviceRow");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("ruleRow");
        // Uses the non-overlapping project, where byte 4 belongs only to Pump's uplink at 4..5.
        QTest::newRow("uplink of device 2") << 4 << 2 << "TS_Uplink" << 1;
        QTest::newRow("downlink") << 20 << 2 << "TS_Downlink" << 1;
        // A disabled rule can still be selected from the map.
        QTest::newRow("disabled uplink") << 10 << 1 << "TS_Uplink" << 2;
    }
    void clickSelectsTheRule()
    {
        QFETCH(int, byte);
        QFETCH(int, deviceRow);
        QFETCH(QString, page);
        QFETCH(int, ruleRow);
        Project p;
        p.write(false);
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        DataAreaWindow* w = openMap(dlg);
        QVERIFY(w);
        QTest::mouseClick(w->grid(), Qt::LeftButton, {}, w->grid()->cellRect(byte).center());

        // The view's row index counts from 0, the expected rows from 1; the editor's own Row
        // counts from 1 as well.
        QCOMPARE(table(dlg, "ASG_LoRaWAN_Device_List")->currentIndex().row() + 1, deviceRow);
        QCOMPARE(dlg.editor().Devices.grid().Row, deviceRow);
        auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("PC_Rules"));
        QCOMPARE(tabs->currentWidget()->objectName(), page);
        QTableView* rules = table(dlg,
                                  page == QLatin1String("TS_Uplink") ? "ACG_LoRaWAN_Uplink" : "ACG_LoRaWAN_Downlink");
        QCOMPARE(rules->currentIndex().row() + 1, ruleRow);
        // The table shows the rules of the selected device.
        QCOMPARE(rules->model()->index(0, 9).data().toString(),
                 page == QLatin1String("TS_Uplink") ? (deviceRow == 2 ? QStringLiteral("4") : QStringLiteral("0"))
                                                    : QStringLiteral("20"));
    }

    // The gateway writes its diagnostic block itself: a rule writing there overlaps.
    void ruleInTheDiagnosticBlock()
    {
        Project p;
        p.write(false);
        // Two devices make the block bytes 3..4: byte 3 meets Boiler's 0..3 and byte 4 Pump's
        // 4..5, so exactly two bytes overlap.
        p.writeDiagnosticPosition(3); // bytes 3..4; Boiler's first rule writes 0..3
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        DataAreaWindow* w = openMap(dlg);
        QVERIFY(w);
        QCOMPARE(w->colourOf(3), DataAreaWindow::kOverlap);
        QCOMPARE(w->colourOf(4), DataAreaWindow::kOverlap); // Pump's rule writes 4..5
        QCOMPARE(w->colourOf(2), DataAreaWindow::kWritten);
        QVERIFY(w->byteToolTip(3).contains(QStringLiteral("Overlap")));
        QCOMPARE(w->map().overlapBytes(), 2);

        MessageRecorder rec;
        // Two No answers are queued in case a second question follows; only the first question's
        // text is checked.
        rec.answers = {MessageService::Answer::No, MessageService::Answer::No};
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(!rec.boxes.isEmpty());
        QCOMPARE(rec.boxes.first().text, QStringLiteral("2 bytes of the data area are written by more than one uplink "
                                                        "rule or fall in the diagnostic block. Save anyway?"));
    }

    void followsTheTablesWhileOpen()
    {
        Project p;
        p.write(false);
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        DataAreaWindow* w = openMap(dlg);
        QVERIFY(w);
        QVERIFY(w->map().overlaps().isEmpty());

        // Device 1's first uplink moves onto device 2's bytes; nothing is saved.
        QAbstractItemModel* up = table(dlg, "ACG_LoRaWAN_Uplink")->model();
        // Moving Boiler's first rule to start at 3 makes it cover 3..6, which meets Pump's 4..5 on
        // bytes 4 and 5. QTRY polls while the event loop runs until the map catches up.
        QVERIFY(up->setData(up->index(0, 9), QStringLiteral("3"), Qt::EditRole));
        QTRY_COMPARE(w->map().overlapBytes(), 2);
        QCOMPARE(w->colourOf(4), DataAreaWindow::kOverlap);

        // A new rule typed into an empty row shows as well.
        QAbstractItemModel* down = table(dlg, "ACG_LoRaWAN_Downlink")->model();
        // Boiler is the device shown and has no downlinks, so row 0 of the downlink table is
        // empty; the values go into columns 2, 3, 4 and 9, the last being position 500.
        for (const auto& [col, value] : {std::pair{2, "7"}, {3, "0"}, {4, "1"}, {9, "500"}})
            QVERIFY(down->setData(down->index(0, col), QString::fromLatin1(value), Qt::EditRole));
        QTRY_VERIFY(!w->map().readers(500).empty());
    }

    // Answers given in turn; what the OK click then leaves behind.
    void okWithOverlaps_data()
    {
        QTest::addColumn<bool>("overlapping");
        QTest::addColumn<QList<MessageService::Answer>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("mapShown");
        using A = MessageService::Answer;
        // The question names the same count as overlapBytes: with the overlapping project, bytes 2
        // and 3 are written twice.
        const QString save = QStringLiteral("2 bytes of the data area are written by more than one uplink rule or fall "
                                            "in the diagnostic block. Save anyway?");
        const QString look = QStringLiteral("Open the data area map to see them?");
        QTest::newRow("save anyway") << true << QList<A>{A::Yes} << QStringList{save} << true << false;
        QTest::newRow("back to the tables")
            << true << QList<A>{A::No, A::No} << QStringList{save, look} << false << false;
        QTest::newRow("open the map") << true << QList<A>{A::No, A::Yes} << QStringList{save, look} << false << true;
        // Without an overlap, OK saves with no question.
        QTest::newRow("no overlap, no question") << false << QList<A>{} << QStringList{} << true << false;
    }
    void okWithOverlaps()
    {
        QFETCH(bool, overlapping);
        QFETCH(QList<MessageService::Answer>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, saved);
        QFETCH(bool, mapShown);
        Project p;
        p.write(overlapping);
        TFLoRaWAN_Gateway dlg;
        open(dlg);
        // A change, so that a save shows in the file.
        QAbstractItemModel* dev = table(dlg, "ASG_LoRaWAN_Device_List")->model();
        // Column 13 of the first device is edited so that a save changes the file's bytes.
        QVERIFY(dev->setData(dev->index(0, 13), QStringLiteral("edited"), Qt::EditRole));
        const QByteArray before = p.bytes();

        MessageRecorder rec;
        rec.answers = answers;
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QStringList asked;
        // Every box shown must be a question, and their texts are collected in the order they were
        // asked.
        for (const MessageRecorder::Box& b : rec.boxes) {
            QCOMPARE(b.kind, MessageService::Kind::Question);
            asked << b.text;
        }
        QCOMPARE(asked, questions);
        QCOMPARE(p.bytes() != before, saved);
        // The editor closes only when it saved.
        QCOMPARE(dlg.isVisible(), !saved);
        QCOMPARE(dlg.dataAreaWindow() && dlg.dataAreaWindow()->isVisible(), mapShown);
        if (saved)
            return;

        // Asked once per showing: the next OK saves without a word.
        rec.clear();
        // The overlap question was already asked while this showing lasts, so this OK saves at
        // once.
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(rec.boxes.isEmpty());
        QVERIFY(p.bytes() != before);
        // The map closes with the editor.
        QVERIFY(!dlg.dataAreaWindow() || !dlg.dataAreaWindow()->isVisible());

        // A new showing asks again.
        open(dlg);
        // After the editor is shown again, OK asks the save question once more: one recorded box.
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QCOMPARE(rec.boxes.size(), 1);
    }
};

QTEST_MAIN(TstDataAreaWindow)
#include "tst_data_area_window.moc"
