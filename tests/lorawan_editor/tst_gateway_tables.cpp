/*
 * Tests the gateway editor's three tables, one of devices and two of uplink and downlink rules, by
 * driving them the way the form does. Each test fills either the model (DeviceList) or the grids,
 * calls the show, store, copy, paste, insert and delete methods in the order the form would, and
 * then compares grid texts, read-only flags and the model. The helpers build devices whose rule
 * ports name their owner and direction, so a rule that moves can be traced. Project writes the two
 * project files into a temporary folder, and Asker stands in for the confirmation callback. Every
 * test builds its own RowClipboard and passes it by reference to GatewayEditor, so a clipboard can
 * outlive a showing.
 */
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/table/GatewayEditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Both method names are kept as QString so they compare directly with grid texts and with the
// editor's choice lists.
const QString kOTAA = QString::fromLatin1(kActMethodOTAA);
const QString kABP = QString::fromLatin1(kActMethodABP);

// Builds a device with numbered rules whose ports are derived from the EUI, counting from 1. For
// example, device("two", 2, 0) has uplink ports "two-up1" and "two-up2" and no downlink rules, so
// ports() shows whose rules ended up where.
TDeviceLoRa device(const QString& eui, int upRules = 0, int downRules = 0)
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    for (int i = 0; i < upRules; ++i) {
        TRuleLoRa r;
        r.FPort = eui + QStringLiteral("-up%1").arg(i + 1);
        d.UpLinkRules.append(r);
    }
    for (int i = 0; i < downRules; ++i) {
        TRuleLoRa r;
        r.FPort = eui + QStringLiteral("-down%1").arg(i + 1);
        d.DownLinkRules.append(r);
    }
    return d;
}

// Writes the cells from grid column 1 onward, because column 0 holds the row number. An empty list
// leaves the row at its defaults.
void setRow(CellGrid& grid, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid.setText(row, c + 1, cells[c]);
}

// Reads columns 1 to colCount()-1 and skips the row number. This gives 13 texts for the 14-column
// device grid and 10 for an 11-column rule grid.
QStringList rowTexts(const CellGrid& grid, int row)
{
    QStringList out;
    for (int c = 1; c < grid.colCount(); ++c)
        out << grid.text(row, c);
    return out;
}

// The ports in order, used as a fingerprint of a rule list.
QStringList ports(const QList<TRuleLoRa>& rules)
{
    QStringList out;
    for (const TRuleLoRa& r : rules)
        out << r.FPort;
    return out;
}

// Records the questions asked and answers them from a fixed reply.
struct Asker {
    // The answer given to every question; true accepts.
    bool reply = true;
    // Each question in the order it was asked, so a test can check both how many there were and
    // what they were.
    QList<CheckFailure> asked;
    // The callback captures this, so the Asker must stay alive until the editor call that uses it
    // returns.
    GatewayEditor::Confirm fn()
    {
        return [this](const CheckFailure& q) {
            asked.append(q);
            return reply;
        };
    }
};

// Owns a temporary project folder that is removed with the object. Nothing is written until a
// write method is called, which lets a test show a project that has no files.
struct Project {
    QTemporaryDir dir;
    QString parGen() const { return dir.filePath(ProjectLayout::parGenFileName()); }
    QString gateway() const { return dir.filePath(ProjectLayout::loRaWANGatewayFileName()); }
    // Writes a minimal ParGen XML holding only the LoRaWAN mode and band. A failing QVERIFY here
    // returns from this helper only, but the test is still marked as failed.
    void writeParGen(const QString& mode, const QString& band) const
    {
        QFile f(parGen());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<ParGen><LoRaWAN_Mode>%1</LoRaWAN_Mode><LoRaWAN_RF_Band>%2</LoRaWAN_RF_Band></ParGen>")
                    .arg(mode, band)
                    .toUtf8());
    }
    // Puts device i at list index i and saves through Save_Configuration, so the file has the same
    // format the editor reads.
    void writeGateway(const QList<TDeviceLoRa>& devices) const
    {
        LoRaDeviceList list;
        for (int i = 0; i < devices.size(); ++i)
            list[i] = devices[i];
        QVERIFY(Save_Configuration(gateway(), list).ok);
    }
};
} // namespace

// Each slot ending in _data supplies the rows of the slot with the same name without the suffix.
class TstGatewayTables : public QObject {
    Q_OBJECT
private slots:
    void newProjectShowsEmptyTables();
    void deviceRowFollowsModel_data();
    void deviceRowFollowsModel();
    void deviceTableStoresTextsAsTyped();
    void comboChangeLocksKeyCells_data();
    void comboChangeLocksKeyCells();
    void ruleRowsRoundTrip();
    void ruleTableStopsAtEmptyRow_data();
    void ruleTableStopsAtEmptyRow();
    void selectingDeviceKeepsEachDevicesRules();
    void currentListHoldsUnstoredEdits();
    void paste_data();
    void paste();
    void pasteIntoDeviceKeepsTargetRulesAndRelocksKeys();
    void copyFlagsBelongToOneShowing();
    void insertDeviceRow();
    void deleteDeviceRow();
    void deleteDeviceRowRefused();
    void ruleRowInsertAndDelete_data();
    void ruleRowInsertAndDelete();
    void modeAndRx2Choices_data();
    void modeAndRx2Choices();
    void endNodeRulesBelongToDeviceOne();
    void failedReadingRefusesOk();
    void okRunsTheChecks();
};

// A project with no files must show without error in master mode. It has 1000 device rows and 1024
// rows in each rule table, each under a header row.
void TstGatewayTables::newProjectShowsEmptyTables()
{
    Project p;
    RowClipboard clip;
    GatewayEditor e(clip);
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);

    QVERIFY(e.ModeMaster);
    const CellGrid& dev = e.Devices.grid();
    QCOMPARE(dev.rowCount(), 1001);
    QCOMPARE(dev.colCount(), 14);
    // Every empty device row starts ticked and unused, with the session keys editable and the
    // application key locked.
    for (int r = 1; r <= 1000; ++r) {
        QCOMPARE(dev.text(r, 0), QString::number(r));
        QVERIFY(dev.cell(r, DeviceTable::ColEnable).checked);
        QVERIFY(!e.Devices.rowUsed(r));
        QVERIFY(!dev.cell(r, DeviceTable::ColNetSessKey).readOnly);
        QVERIFY(dev.cell(r, DeviceTable::ColAppKey).readOnly);
    }
    for (const RuleTable* t : {&e.Uplink, &e.Downlink}) {
        QCOMPARE(t->grid().rowCount(), 1025);
        QCOMPARE(t->grid().colCount(), 11);
        for (int r = 1; r <= 1024; ++r) {
            QCOMPARE(t->grid().text(r, 0), QString::number(r));
            for (int c = 1; c < 11; ++c) {
                // A fresh rule row reads "Y" in column 1, "N" in the other check columns, and is
                // blank elsewhere.
                const QString expected = c == 1 ? "Y" : t->isCheckColumn(c) ? "N" : "";
                QCOMPARE(t->grid().text(r, c), expected);
            }
        }
    }
    // Showing also resets the last-entered grid to the device grid and clears every copy flag.
    QCOMPARE(e.Last_Grid, int(GatewayEditor::DeviceGrid));
    QVERIFY(!e.DoCopy_Dev && !e.DoCopy_Up && !e.DoCopy_Down);
}

// Only the exact OTAA text locks the session keys. A lower-case or space-padded spelling is
// expected to leave the row in the ABP state, so the comparison neither folds case nor trims.
void TstGatewayTables::deviceRowFollowsModel_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("sessionKeysLocked");
    QTest::newRow("OTAA") << kOTAA << true;
    QTest::newRow("ABP") << kABP << false;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("OTAA other case") << kOTAA.toLower() << false;
    QTest::newRow("OTAA padded") << kOTAA + " " << false;
}

void TstGatewayTables::deviceRowFollowsModel()
{
    QFETCH(QString, method);
    QFETCH(bool, sessionKeysLocked);
    RowClipboard clip;
    GatewayEditor e(clip);
    // Model index 3 is shown in grid row 4; device i is always shown in row i + 1.
    TDeviceLoRa& d = e.DeviceList[3];
    d.FEnable = false;
    d.FDeviceEUI = "eui";
    d.FJoinEUI = "join";
    d.FDeviceName = "name";
    d.FActMethod = method;
    d.FNetSessKey = "nsk";
    d.FAppSessKey = "ask";
    d.FAppKey = "ak";
    d.FDevAdd = "add";
    d.FClassLoRa = "C";
    d.FDiagTimeOut = "10";
    d.FRX2Datarate = "SF9BW125";
    d.FMnemonic = "mn";
    e.Show_Data_Devices_Table();

    const CellGrid& g = e.Devices.grid();
    QVERIFY(!g.cell(4, DeviceTable::ColEnable).checked);
    // mid(1) skips the enable column, because the enable state is carried by the tick and not by
    // text.
    QCOMPARE(rowTexts(g, 4).mid(1),
             (QStringList{"eui", "join", "name", method, "nsk", "ask", "ak", "add", "C", "10", "SF9BW125", "mn"}));
    QCOMPARE(g.cell(4, DeviceTable::ColNetSessKey).readOnly, sessionKeysLocked);
    QCOMPARE(g.cell(4, DeviceTable::ColAppSessKey).readOnly, sessionKeysLocked);
    QCOMPARE(g.cell(4, DeviceTable::ColAppKey).readOnly, !sessionKeysLocked);

    // Back into a cleared model: the same device.
    e.Clear_Rules_List();
    // Saving from the grid must rebuild a device equal to d in every field, which proves that each
    // column maps back to its own field.
    e.Save_Device_List();
    QCOMPARE(e.DeviceList[3], d);
}

void TstGatewayTables::deviceTableStoresTextsAsTyped()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    e.DeviceList[0] = device("keep", 2, 1);
    e.Show_Data_Devices_Table();
    CellGrid& g = e.Devices.grid();
    // Spaces are kept because the device table stores texts exactly as typed, without trimming.
    g.setText(1, DeviceTable::ColDeviceEUI, " 00aa ");
    g.setText(1, DeviceTable::ColMnemonic, "  spaced  ");
    g.cell(1, DeviceTable::ColEnable).checked = false;
    e.Save_Device_List();

    QCOMPARE(e.DeviceList[0].FDeviceEUI, QString(" 00aa "));
    QCOMPARE(e.DeviceList[0].FMnemonic, QString("  spaced  "));
    QVERIFY(!e.DeviceList[0].FEnable);
    // Storing the device row must not touch the rules of that device.
    QCOMPARE(e.DeviceList[0].UpLinkRules.size(), 2);
    QCOMPARE(e.DeviceList[0].DownLinkRules.size(), 1);
}

void TstGatewayTables::comboChangeLocksKeyCells_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("locked");
    QTest::newRow("OTAA chosen") << int(DeviceTable::ColActMethod) << kOTAA << true;
    QTest::newRow("ABP chosen") << int(DeviceTable::ColActMethod) << kABP << false;
    // Changing a column other than the method column must not lock anything, even when its text
    // equals the OTAA name.
    QTest::newRow("other column") << int(DeviceTable::ColClass) << kOTAA << false;
}

void TstGatewayTables::comboChangeLocksKeyCells()
{
    QFETCH(int, col);
    QFETCH(QString, choice);
    QFETCH(bool, locked);
    RowClipboard clip;
    GatewayEditor e(clip);
    e.Show_Data_Devices_Table();
    CellGrid& g = e.Devices.grid();
    // The key text is set first so the test can show that locking changes only the read-only flag,
    // not the content.
    g.setText(5, DeviceTable::ColNetSessKey, "kept");
    g.setText(5, col, choice);
    e.ComboChange(5, col);

    QCOMPARE(g.cell(5, DeviceTable::ColNetSessKey).readOnly, locked);
    QCOMPARE(g.cell(5, DeviceTable::ColAppSessKey).readOnly, locked);
    QCOMPARE(g.cell(5, DeviceTable::ColAppKey).readOnly, !locked);
    QCOMPARE(g.text(5, DeviceTable::ColNetSessKey), QString("kept"));
    // Only that row follows the choice.
    QVERIFY(!g.cell(4, DeviceTable::ColNetSessKey).readOnly);
    QVERIFY(!g.cell(6, DeviceTable::ColNetSessKey).readOnly);
}

// Covers every rule field in both directions. Booleans show as "Y" or "N". The uplink column order
// runs from Port through StartTest, LenTest, HexTest, ValueTest and the bit fields to Mnemonic.
// The downlink order runs from Port through StartBit, NumBits, OnChange, OnCMD, OnTimer and Time
// to PosBit and Mnemonic.
void TstGatewayTables::ruleRowsRoundTrip()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    TRuleLoRa up;
    up.FEnable = false;
    up.FPort = "10";
    up.FStartTest = "1";
    up.FLenTest = "2";
    up.FHexTest = true;
    up.FValueTest = "AB01";
    up.FStartBit = "3";
    up.FNumBits = "4";
    up.FPosBit = "5";
    up.FMnemonic = " m ";
    TRuleLoRa down;
    down.FPort = "20";
    down.FStartBit = "6";
    down.FNumBits = "7";
    down.FOnChange = true;
    down.FOnCMD = false;
    down.FOnTimer = true;
    down.FTime = "1000";
    down.FPosBit = "8";
    down.FMnemonic = "d";
    e.DeviceList[1].UpLinkRules = {up};
    e.DeviceList[1].DownLinkRules = {down};
    // Selecting row 2 makes the rule tables show DeviceList[1].
    e.Devices.grid().Row = 2;
    e.Show_Rules_Data();

    QCOMPARE(rowTexts(e.Uplink.grid(), 1), (QStringList{"N", "10", "1", "2", "Y", "AB01", "3", "4", "5", " m "}));
    QCOMPARE(rowTexts(e.Downlink.grid(), 1), (QStringList{"Y", "20", "6", "7", "Y", "N", "Y", "1000", "8", "d"}));

    // The model is cleared before storing, so the rules compared below can only have come from the
    // grids.
    e.DeviceList[1].UpLinkRules.clear();
    e.DeviceList[1].DownLinkRules.clear();
    e.Save_UpLink_Rules_List();
    e.Save_DownLink_Rules_List();
    QCOMPARE(e.DeviceList[1].UpLinkRules, QList<TRuleLoRa>{up});
    QCOMPARE(e.DeviceList[1].DownLinkRules, QList<TRuleLoRa>{down});
    QVERIFY(e.DeviceList[0].UpLinkRules.isEmpty());
}

// Grid row r + 1 receives rows[r]; an empty entry leaves that row at its defaults of "Y" and
// blanks. The rows show that an uplink row counts when either Port or Start Test is non-blank. A
// downlink row counts only when Port is non-blank. Whitespace alone counts as blank, yet kept
// texts stay as typed. The first row that does not count ends the list.
void TstGatewayTables::ruleTableStopsAtEmptyRow_data()
{
    QTest::addColumn<bool>("uplink");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("expectedPorts");

    using Rows = QList<QStringList>;
    QTest::newRow("up: row 3 under empty rows") << true << Rows{{}, {}, {"Y", "5"}} << QStringList{};
    QTest::newRow("up: Start Test without Port is taken")
        << true << Rows{{"Y", "", "0"}, {"Y", "7"}} << QStringList{"", "7"};
    QTest::newRow("up: blank Port and Start Test end the list")
        << true << Rows{{"Y", "1"}, {"Y", "  ", " "}, {"Y", "3"}} << QStringList{"1"};
    QTest::newRow("up: gap ends the list")
        << true << Rows{{"Y", "1"}, {"Y", "2"}, {}, {"Y", "4"}} << QStringList{"1", "2"};
    QTest::newRow("down: row 3 under empty rows") << false << Rows{{}, {}, {"Y", "5"}} << QStringList{};
    QTest::newRow("down: Start Byte without Port ends the list")
        << false << Rows{{"Y", "1"}, {"Y", "", "0"}, {"Y", "3"}} << QStringList{"1"};
    QTest::newRow("down: padded Port is kept as typed") << false << Rows{{"Y", " 9 "}} << QStringList{" 9 "};
}

void TstGatewayTables::ruleTableStopsAtEmptyRow()
{
    QFETCH(bool, uplink);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, expectedPorts);
    RowClipboard clip;
    GatewayEditor e(clip);
    // Three stale rules in each direction make sure the left table replaces its list rather than
    // appending, while the other direction keeps all three.
    e.DeviceList[0] = device("dev", 3, 3); // stale rules must be replaced
    RuleTable& t = uplink ? e.Uplink : e.Downlink;
    for (int r = 0; r < rows.size(); ++r)
        setRow(t.grid(), r + 1, rows[r]);
    // Leaving a rule grid stores that grid into the device of the current row, which here is
    // DeviceList[0].
    e.Grid_Exit(uplink ? GatewayEditor::UplinkGrid : GatewayEditor::DownlinkGrid);

    const TDeviceLoRa& d = e.DeviceList[0];
    QCOMPARE(ports(uplink ? d.UpLinkRules : d.DownLinkRules), expectedPorts);
    QCOMPARE((uplink ? d.DownLinkRules : d.UpLinkRules).size(), 3);
}

// Rules are first typed for device 1, which has none, and then row 2 is selected. That must store
// the typed rules into device 1 and show device 2's rules.
void TstGatewayTables::selectingDeviceKeepsEachDevicesRules()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    e.DeviceList[1] = device("two", 2, 0);
    e.Show_Data_Devices_Table();
    e.Show_Rules_Data();
    setRow(e.Uplink.grid(), 1, {"Y", "100"});
    // Lower-case "n" and "y" must still read as false and true in the check columns.
    setRow(e.Downlink.grid(), 1, {"n", "200", "", "", "y"});

    e.Select_Device_Row(2);
    QCOMPARE(ports(e.DeviceList[0].UpLinkRules), QStringList{"100"});
    QCOMPARE(ports(e.DeviceList[0].DownLinkRules), QStringList{"200"});
    QVERIFY(!e.DeviceList[0].DownLinkRules[0].FEnable);
    QVERIFY(e.DeviceList[0].DownLinkRules[0].FOnChange);
    QCOMPARE(e.Uplink.grid().text(1, 2), QString("two-up1"));
    QCOMPARE(e.Uplink.grid().text(3, 2), QString());
    QCOMPARE(e.Downlink.grid().text(1, 2), QString());
    // Device 2 has no downlink rules, so the downlink table falls back to its default row with "Y"
    // in column 1.
    QCOMPARE(e.Downlink.grid().text(1, 1), QString("Y"));

    // A device without rules empties both tables.
    e.Select_Device_Row(3);
    QCOMPARE(e.Uplink.grid().text(1, 2), QString());
    QCOMPARE(ports(e.DeviceList[1].UpLinkRules), (QStringList{"two-up1", "two-up2"}));
}

// What the tables show, before any table was left: the data-area map follows it.
void TstGatewayTables::currentListHoldsUnstoredEdits()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    e.DeviceList[0] = device("one", 1, 1);
    e.DeviceList[1] = device("two", 2, 0);
    e.Show_Data_Devices_Table();
    e.Show_Rules_Data();
    e.Devices.grid().setText(2, DeviceTable::ColDeviceName, QStringLiteral("typed"));
    setRow(e.Uplink.grid(), 2, {"Y", "new"});
    // Clearing the Port of downlink row 1 ends that list at once, so device 1 is left with no
    // downlink rules.
    e.Downlink.grid().setText(1, RuleTable::ColPort, QString());

    const LoRaDeviceList now = e.Current_Device_List();
    QCOMPARE(now[1].FDeviceName, QStringLiteral("typed"));
    QCOMPARE(ports(now[0].UpLinkRules), (QStringList{"one-up1", "new"}));
    QVERIFY(now[0].DownLinkRules.isEmpty());
    // Device 2's rules are not in the tables and stay as they were.
    QCOMPARE(ports(now[1].UpLinkRules), (QStringList{"two-up1", "two-up2"}));
    // The model itself is untouched until a table is left.
    QCOMPARE(e.DeviceList[1].FDeviceName, QString());
    QCOMPARE(ports(e.DeviceList[0].UpLinkRules), QStringList{"one-up1"});
}

void TstGatewayTables::paste_data()
{
    // Each row sets the grid copied from, the grid pasted into, a forced clipboard size, the text
    // already in target row 3, the reply, the expected failure entry, and whether a question was
    // asked and the row was pasted.
    QTest::addColumn<int>("copyFrom"); // -1: no copy
    QTest::addColumn<int>("pasteInto");
    QTest::addColumn<int>("clipboardCells"); // -1: as copied
    QTest::addColumn<QString>("targetText");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("pasted");

    // Per the rows: pasting before any copy, or into a grid other than the source, fails with
    // entry 1502. A clipboard of the wrong size fails with 1501. Otherwise the editor asks only
    // when the target row is in use. A blank device name counts as in use, while a rule row
    // holding only spaces in column 10 does not.
    const int D = GatewayEditor::DeviceGrid, U = GatewayEditor::UplinkGrid, W = GatewayEditor::DownlinkGrid;
    QTest::newRow("before any copy") << -1 << U << -1 << "" << true << 1502 << false << false;
    QTest::newRow("up to down") << U << W << -1 << "" << true << 1502 << false << false;
    QTest::newRow("device to up") << D << U << -1 << "" << true << 1502 << false << false;
    QTest::newRow("bad clipboard") << U << U << 5 << "" << true << 1501 << false << false;
    QTest::newRow("device, bad clipboard") << D << D << 10 << "" << true << 1501 << false << false;
    QTest::newRow("up into empty row") << U << U << -1 << "" << true << -1 << false << true;
    QTest::newRow("up into blank row") << U << U << -1 << "   " << true << -1 << false << true;
    QTest::newRow("up into used row, yes") << U << U << -1 << "x" << true << -1 << true << true;
    QTest::newRow("up into used row, no") << U << U << -1 << "x" << false << -1 << true << false;
    QTest::newRow("down into used row, yes") << W << W << -1 << "x" << true << -1 << true << true;
    QTest::newRow("device into empty row") << D << D << -1 << "" << true << -1 << false << true;
    QTest::newRow("device into blank row") << D << D << -1 << " " << true << -1 << true << true;
    QTest::newRow("device into used row, no") << D << D << -1 << "x" << false << -1 << true << false;
}

void TstGatewayTables::paste()
{
    QFETCH(int, copyFrom);
    QFETCH(int, pasteInto);
    QFETCH(int, clipboardCells);
    QFETCH(QString, targetText);
    QFETCH(bool, answer);
    QFETCH(int, error);
    QFETCH(bool, asked);
    QFETCH(bool, pasted);

    RowClipboard clip;
    GatewayEditor e(clip);
    // The source row has 13 texts for the device grid and 10 for a rule grid, and each field has
    // its own value, so a misplaced cell shows.
    const QStringList source = pasteInto == GatewayEditor::DeviceGrid
                                   ? QStringList{"N", "EUI", "JOIN", "name", kABP, "n", "a",
                                                 "",  "add", "A",    "5",    "",   "m"}
                                   : QStringList{"N", "11", "1", "2", "Y", "v", "3", "4", "5", "m"};
    // Every grid gets a row 1, and only the target gets the source. A copy taken from another grid
    // therefore holds {"Y", "9"}.
    for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid})
        setRow(e.grid(g), 1, g == pasteInto ? source : QStringList{"Y", "9"});
    // The device table keeps its tick apart from the text.
    e.Devices.grid().cell(1, DeviceTable::ColEnable).checked = pasteInto != GatewayEditor::DeviceGrid;
    e.Devices.grid().setText(1, DeviceTable::ColEnable, QString());
    if (copyFrom >= 0) {
        // The grid is entered before Copy_Row because the copy is taken from the grid entered
        // last.
        e.Grid_Enter(copyFrom);
        e.grid(copyFrom).Row = 1;
        e.Copy_Row();
    }
    // Shrinking the copied cells makes the clipboard malformed for the target table: 5 rule cells,
    // or 10 device cells.
    if (clipboardCells >= 0)
        clip.cells.resize(clipboardCells);

    CellGrid& target = e.grid(pasteInto);
    target.Row = 3;
    // Column 10 is the last rule column, which is Mnemonic in both rule tables.
    target.setText(3, pasteInto == GatewayEditor::DeviceGrid ? DeviceTable::ColDeviceName : 10, targetText);
    const QStringList before = rowTexts(target, 3);
    e.Grid_Enter(pasteInto);
    Asker ask;
    ask.reply = answer;
    const auto result = e.Paste_Row(ask.fn());

    // An empty result means the paste went through; otherwise its entry names the failure.
    QCOMPARE(result ? result->entry : -1, error);
    QCOMPARE(ask.asked.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(ask.asked[0], (CheckFailure{1500, {}}));
    QStringList expected = pasted ? source : before;
    if (pasteInto == GatewayEditor::DeviceGrid)
        expected[0].clear(); // the tick is kept apart from the text
    QCOMPARE(rowTexts(target, 3), expected);
    if (pasted && pasteInto == GatewayEditor::DeviceGrid)
        QVERIFY(!target.cell(3, DeviceTable::ColEnable).checked);
    // The table is stored in every case.
    if (pasteInto == GatewayEditor::DeviceGrid)
        QCOMPARE(e.DeviceList[2].FDeviceEUI, target.text(3, DeviceTable::ColDeviceEUI));
}

// Copies an OTAA device onto row 5, which holds device "dst" with three uplink rules. The copy
// carries the device fields only, so the rules of the target stay.
void TstGatewayTables::pasteIntoDeviceKeepsTargetRulesAndRelocksKeys()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    TDeviceLoRa otaa = device("src", 1, 1);
    otaa.FActMethod = kOTAA;
    e.DeviceList[0] = otaa;
    e.DeviceList[4] = device("dst", 3, 0);
    e.Show_Data_Devices_Table();
    e.Devices.grid().Row = 1;
    e.Copy_Row();
    QVERIFY(e.DoCopy_Dev);
    QCOMPARE(clip.cells.size(), 13);
    QCOMPARE(clip.cells[0], QString("Y"));
    // Only the first copied cell is flagged as a check, because the tick becomes "Y" or "N" in the
    // clipboard.
    QCOMPARE(clip.isCheck, (QList<bool>{true} + QList<bool>(12, false)));

    e.Devices.grid().Row = 5;
    Asker ask;
    QVERIFY(!e.Paste_Row(ask.fn()));

    const TDeviceLoRa& d = e.DeviceList[4];
    QCOMPARE(d.FDeviceEUI, QString("src"));
    QCOMPARE(d.FActMethod, kOTAA);
    QCOMPARE(ports(d.UpLinkRules), (QStringList{"dst-up1", "dst-up2", "dst-up3"}));
    QVERIFY(d.DownLinkRules.isEmpty());
    // The pasted OTAA method locks the session keys and opens the application key.
    QVERIFY(e.Devices.grid().cell(5, DeviceTable::ColNetSessKey).readOnly);
    QVERIFY(e.Devices.grid().cell(5, DeviceTable::ColAppSessKey).readOnly);
    QVERIFY(!e.Devices.grid().cell(5, DeviceTable::ColAppKey).readOnly);
}

// Each showing starts with no copy flags. The shared clipboard still holds the 10 uplink cells,
// but a paste after showing again must fail with entry 1502.
void TstGatewayTables::copyFlagsBelongToOneShowing()
{
    Project p;
    RowClipboard clip;
    GatewayEditor e(clip);
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    e.Grid_Enter(GatewayEditor::UplinkGrid);
    setRow(e.Uplink.grid(), 1, {"Y", "1"});
    e.Copy_Row();
    QVERIFY(e.DoCopy_Up && !e.DoCopy_Dev && !e.DoCopy_Down);
    // In the uplink table the check columns are 1 and 5, which are Enable and HexTest.
    QCOMPARE(clip.isCheck, (QList<bool>{true, false, false, false, true, false, false, false, false, false}));

    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    QCOMPARE(clip.cells.size(), 10); // the clipboard outlives the showing
    e.Grid_Enter(GatewayEditor::UplinkGrid);
    Asker ask;
    const auto result = e.Paste_Row(ask.fn());
    QVERIFY(result);
    QCOMPARE(result->entry, 1502);
}

// With row 2 current, Insert_Row must shift rows 2 to 999 down by one and leave a blank, ticked
// and fully editable row 2. The last device, index 999, is pushed out of both the grid and the
// model.
void TstGatewayTables::insertDeviceRow()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    for (int i = 0; i < 3; ++i)
        e.DeviceList[i] = device(QString::number(i + 1), i + 1, 1);
    e.DeviceList[0].FActMethod = kOTAA;
    e.DeviceList[1].FActMethod = kOTAA;
    e.DeviceList[999] = device("last", 1, 0);
    e.Show_Data_Devices_Table();
    e.Devices.grid().Row = 2;
    e.Show_Rules_Data();
    e.Insert_Row();

    const CellGrid& g = e.Devices.grid();
    QCOMPARE(g.text(1, DeviceTable::ColDeviceEUI), QString("1"));
    QVERIFY(!e.Devices.rowUsed(2));
    QVERIFY(g.cell(2, DeviceTable::ColEnable).checked);
    for (int c = DeviceTable::ColEnable; c < DeviceTable::ColCount; ++c)
        QVERIFY(!g.cell(2, c).readOnly);
    QCOMPARE(g.text(3, DeviceTable::ColDeviceEUI), QString("2"));
    // The OTAA lock of device 2 travels with it to row 3.
    QVERIFY(g.cell(3, DeviceTable::ColNetSessKey).readOnly); // the lock moves with the row
    QCOMPARE(g.text(4, DeviceTable::ColDeviceEUI), QString("3"));
    QCOMPARE(g.text(1000, DeviceTable::ColDeviceEUI), QString());

    QCOMPARE(e.DeviceList[1], TDeviceLoRa());
    QCOMPARE(ports(e.DeviceList[2].UpLinkRules), (QStringList{"2-up1", "2-up2"}));
    QCOMPARE(ports(e.DeviceList[3].UpLinkRules), (QStringList{"3-up1", "3-up2", "3-up3"}));
    QCOMPARE(e.DeviceList[999], TDeviceLoRa());
    // The rule tables show the new, empty device of the row.
    QCOMPARE(e.Uplink.grid().text(1, 2), QString());
}

// Device i has i - 1 downlink rules, so after deleting row 5, index 4 must hold device 6 with its
// five downlink rules. That proves the rules move together with their device.
void TstGatewayTables::deleteDeviceRow()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    for (int i = 0; i < 7; ++i)
        e.DeviceList[i] = device(QString::number(i + 1), 1, i);
    e.Show_Data_Devices_Table();
    e.Devices.grid().Row = 5;
    e.Show_Rules_Data();
    Asker ask;
    e.Delete_Row(ask.fn());

    // The delete question is entry 3346, and it carries the row number.
    QCOMPARE(ask.asked, (QList<CheckFailure>{{3346, {5}}}));
    const CellGrid& g = e.Devices.grid();
    QStringList euis;
    for (int r = 1; r <= 7; ++r)
        euis << g.text(r, DeviceTable::ColDeviceEUI);
    QCOMPARE(euis, (QStringList{"1", "2", "3", "4", "6", "7", ""}));
    // The freed bottom row is expected to be ticked, with every cell read-only.
    QVERIFY(g.cell(1000, DeviceTable::ColEnable).checked);
    for (int c = DeviceTable::ColEnable; c < DeviceTable::ColCount; ++c)
        QVERIFY(g.cell(1000, c).readOnly);

    QCOMPARE(ports(e.DeviceList[4].DownLinkRules).size(), 5);
    QCOMPARE(ports(e.DeviceList[4].UpLinkRules), QStringList{"6-up1"});
    QCOMPARE(ports(e.DeviceList[5].UpLinkRules), QStringList{"7-up1"});
    QCOMPARE(e.DeviceList[6], TDeviceLoRa());
    // Row 5 now shows the rules of the device it holds, and keeps them.
    QCOMPARE(e.Uplink.grid().text(1, 2), QString("6-up1"));
    // Selecting row 6 and then row 5 again checks that leaving row 5 stores the rules it shows,
    // not those of the deleted device.
    e.Select_Device_Row(6);
    QCOMPARE(e.Uplink.grid().text(1, 2), QString("7-up1"));
    e.Select_Device_Row(5);
    QCOMPARE(e.Uplink.grid().text(1, 2), QString("6-up1"));
    QCOMPARE(ports(e.DeviceList[4].UpLinkRules), QStringList{"6-up1"});
}

// A refused delete must leave the grid and the model unchanged, with the bottom row still
// editable.
void TstGatewayTables::deleteDeviceRowRefused()
{
    RowClipboard clip;
    GatewayEditor e(clip);
    e.DeviceList[0] = device("1", 1, 0);
    e.DeviceList[1] = device("2", 1, 0);
    e.Show_Data_Devices_Table();
    Asker ask;
    ask.reply = false;
    e.Delete_Row(ask.fn());
    QCOMPARE(ask.asked.size(), 1);
    QCOMPARE(e.Devices.grid().text(1, DeviceTable::ColDeviceEUI), QString("1"));
    QCOMPARE(e.DeviceList[0].FDeviceEUI, QString("1"));
    QVERIFY(!e.Devices.grid().cell(1000, DeviceTable::ColDeviceEUI).readOnly);
}

// Rows 1 to 3 hold ports "1" to "3", and row 1024 holds "bottom". Deleting asks 3347 for uplink
// and 3348 for downlink, both with the row number. storedPorts shows that the model gets the rows
// only up to the first gap, so "bottom" is never stored.
void TstGatewayTables::ruleRowInsertAndDelete_data()
{
    QTest::addColumn<bool>("uplink");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("question"); // -1: none
    QTest::addColumn<QStringList>("tablePorts");
    QTest::addColumn<QStringList>("storedPorts");

    QTest::newRow("delete up 2 of 3") << true << false << 2 << 3347 << QStringList{"1", "3", ""}
                                      << QStringList{"1", "3"};
    QTest::newRow("delete down 1 of 3") << false << false << 1 << 3348 << QStringList{"2", "3", ""}
                                        << QStringList{"2", "3"};
    QTest::newRow("insert up at 2") << true << true << 2 << -1 << QStringList{"1", "", "2", "3"} << QStringList{"1"};
    QTest::newRow("insert down at 4") << false << true << 4 << -1 << QStringList{"1", "2", "3", ""}
                                      << QStringList{"1", "2", "3"};
}

void TstGatewayTables::ruleRowInsertAndDelete()
{
    QFETCH(bool, uplink);
    QFETCH(bool, insert);
    QFETCH(int, row);
    QFETCH(int, question);
    QFETCH(QStringList, tablePorts);
    QFETCH(QStringList, storedPorts);

    RowClipboard clip;
    GatewayEditor e(clip);
    const int which = uplink ? GatewayEditor::UplinkGrid : GatewayEditor::DownlinkGrid;
    CellGrid& g = e.grid(which);
    for (int r = 1; r <= 3; ++r)
        setRow(g, r, {"N", QString::number(r), "", "", "Y"});
    // A row at the very bottom shows whether an insert pushes it out and whether a delete moves it
    // up.
    setRow(g, 1024, {"Y", "bottom"});
    e.Grid_Enter(which);
    g.Row = row;
    Asker ask;
    if (insert)
        e.Insert_Row();
    else
        e.Delete_Row(ask.fn());

    if (question < 0)
        QVERIFY(ask.asked.isEmpty());
    else
        QCOMPARE(ask.asked, (QList<CheckFailure>{{question, {row}}}));
    QStringList shown;
    for (int r = 1; r <= tablePorts.size(); ++r)
        shown << g.text(r, RuleTable::ColPort);
    QCOMPARE(shown, tablePorts);
    const TDeviceLoRa& d = e.DeviceList[0];
    QCOMPARE(ports(uplink ? d.UpLinkRules : d.DownLinkRules), storedPorts);
    if (insert) {
        // An inserted rule row reads "Y" in column 1 and is blank elsewhere, even in the check
        // columns.
        QCOMPARE(rowTexts(g, row), (QStringList{"Y", "", "", "", "", "", "", "", "", ""}));
        QCOMPARE(g.text(1024, RuleTable::ColPort), QString()); // pushed out
    } else {
        // After a delete the bottom row is blank in all ten columns, including Enable.
        QCOMPARE(rowTexts(g, 1024), QStringList(10, QString()));
        QCOMPARE(g.text(1023, RuleTable::ColPort), QString("bottom"));
    }
}

// The mode is matched without regard to case, but the band is not. Only the exact "US915" puts
// "SF12BW500" first among the RX2 choices, and a missing file means master mode.
void TstGatewayTables::modeAndRx2Choices_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("firstRx2");

    QTest::newRow("gateway EU") << "Gateway"
                                << "EU868" << true << "SF12BW125";
    QTest::newRow("end node US") << "End Node"
                                 << "US915" << false << "SF12BW500";
    QTest::newRow("end node upper case") << "END NODE"
                                         << "us915" << false << "SF12BW125";
    QTest::newRow("no file") << QString() << QString() << true << "SF12BW125";
}

void TstGatewayTables::modeAndRx2Choices()
{
    QFETCH(QString, mode);
    QFETCH(QString, band);
    QFETCH(bool, master);
    QFETCH(QString, firstRx2);
    Project p;
    if (!mode.isNull())
        p.writeParGen(mode, band);
    RowClipboard clip;
    GatewayEditor e(clip);
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    QCOMPARE(e.ModeMaster, master);
    QCOMPARE(e.RX2_SL.first(), firstRx2);
    // The last RX2 choice is an empty string, so the field can be left blank.
    QCOMPARE(e.RX2_SL.last(), QString());
    QCOMPARE(e.Act_Meth_SL, (QStringList{kABP, kOTAA}));
    QCOMPARE(e.Class_SL, (QStringList{"A", "C"}));
    // END NODE without a file: device 1 carries the rules and is in use.
    QCOMPARE(e.DeviceList[0].inUse(), !master);
}

// In end-node mode the rule tables always show device 1, even though row 2 was current before
// Show. Leaving a rule grid stores its rules into DeviceList[0].
void TstGatewayTables::endNodeRulesBelongToDeviceOne()
{
    Project p;
    p.writeParGen("End Node", "EU868");
    p.writeGateway({device("1111", 1, 2), device("2222", 3, 0)});
    RowClipboard clip;
    GatewayEditor e(clip);
    e.Devices.grid().Row = 2;
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    QVERIFY(!e.ModeMaster);
    QCOMPARE(e.Uplink.grid().text(1, 2), QString("1111-up1"));
    QCOMPARE(e.Downlink.grid().text(2, 2), QString("1111-down2"));

    setRow(e.Uplink.grid(), 2, {"Y", "new"});
    e.Grid_Enter(GatewayEditor::UplinkGrid);
    e.Grid_Exit(GatewayEditor::UplinkGrid);
    QCOMPARE(ports(e.DeviceList[0].UpLinkRules), (QStringList{"1111-up1", "new"}));

    // The hidden device table is out of reach of the row buttons.
    e.Grid_Enter(GatewayEditor::DeviceGrid);
    Asker ask;
    e.Delete_Row(ask.fn());
    e.Insert_Row();
    QVERIFY(ask.asked.isEmpty());
    QCOMPARE(e.DeviceList[0].FDeviceEUI, QString("1111"));
    QCOMPARE(e.DeviceList[0].UpLinkRules.size(), 2);
}

// Renaming the JoinEUI key makes the file unreadable. The failed Show must report an error, leave
// the tables empty, drop the copy flag and return to the device grid. The save check must then
// refuse with kMsgNotLoaded.
void TstGatewayTables::failedReadingRefusesOk()
{
    Project p;
    p.writeGateway({device("0000000000000001", 2, 0)});
    QFile f(p.gateway());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The replace runs on a copy so that good still holds the readable text for the rewrite below.
    f.write(QByteArray(good).replace("JoinEUI=", "Other="));
    f.close();

    RowClipboard clip;
    GatewayEditor e(clip);
    e.DoCopy_Up = true;
    e.Last_Grid = GatewayEditor::UplinkGrid;
    const Status s = e.Show(p.parGen(), p.gateway());
    QVERIFY(!s.ok);
    QVERIFY(!s.error.isEmpty());
    QVERIFY(e.loadFailed());
    QVERIFY(!e.Devices.rowUsed(1)); // tables stay empty
    QVERIFY(!e.DoCopy_Up);
    QCOMPARE(e.Last_Grid, int(GatewayEditor::DeviceGrid));
    const auto refused = e.Check_Before_Save();
    QVERIFY(refused);
    QCOMPARE(refused->entry, int(GatewayEditor::kMsgNotLoaded));

    // A good file read at the next showing lifts the refusal.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good);
    f.close();
    // After the good file is written back, the next Show must succeed, clear loadFailed and show
    // the device.
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    QVERIFY(!e.loadFailed());
    QCOMPARE(e.Devices.grid().text(1, DeviceTable::ColDeviceEUI), QString("0000000000000001"));
}

// An empty project passes the checks. Entering "123" as a device EUI and leaving the grid stores
// it, and the check then fails with entry 5485 for row 1.
void TstGatewayTables::okRunsTheChecks()
{
    Project p;
    RowClipboard clip;
    GatewayEditor e(clip);
    QVERIFY(e.Show(p.parGen(), p.gateway()).ok);
    QVERIFY(!e.Check_Before_Save());
    e.Devices.grid().setText(1, DeviceTable::ColDeviceEUI, "123");
    e.Grid_Exit(GatewayEditor::DeviceGrid);
    const auto failure = e.Check_Before_Save();
    QVERIFY(failure);
    QCOMPARE(*failure, (CheckFailure{5485, {1}}));
}

// Runs without a GUI application. The moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_GUILESS_MAIN(TstGatewayTables)
#include "tst_gateway_tables.moc"
