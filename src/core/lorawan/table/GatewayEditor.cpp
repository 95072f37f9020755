/*
 * Keeps the device list and the three editor tables in step. A table is written into the model
 * when it loses the focus (Grid_Exit) and is read back from the model when shown. The two rule
 * tables hold the rules of one device slot: the device grid's selected row in master mode, slot 0
 * otherwise. That row must therefore change only through Select_Device_Row. Row operations act on
 * Last_Grid, which Grid_Enter sets, and share one clipboard whose validity the three DoCopy flags
 * track.
 */
#include "core/lorawan/table/GatewayEditor.h"

#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"

GatewayEditor::GatewayEditor(RowClipboard& clipboard)
    : m_clipboard(clipboard)
{
    Act_Meth_SL = {QString::fromLatin1(kActMethodABP), QString::fromLatin1(kActMethodOTAA)};
    Class_SL = {QStringLiteral("A"), QStringLiteral("C")};
    // There is no parameter file yet; Show replaces these with the choices for the file it reads.
    RX2_SL = RX2_Choices(QString());
}

Status GatewayEditor::Show(const QString& parGenFile, const QString& gatewayFile)
{
    // Model and tables are emptied before reading, so a failed read leaves nothing shown.
    Clear_Rules_List();
    Clear_Devices_Table();
    Clear_Rules_Tables();
    ModeMaster = Is_a_Master(parGenFile);
    RX2_SL = RX2_Choices(parGenFile);
    const Status loaded = Load_Configuration(gatewayFile, DeviceList, ModeMaster);
    m_loadFailed = !loaded.ok;
    // The copy flags speak of this showing only, whether or not the file was read.
    Last_Grid = DeviceGrid;
    DoCopy_Dev = DoCopy_Up = DoCopy_Down = false;
    if (!loaded)
        return loaded;
    Show_Data_Devices_Table();
    Show_Rules_Data();
    return loaded;
}

void GatewayEditor::Clear_Rules_List() { DeviceList.Clear_Rules_List(); }
void GatewayEditor::Clear_Devices_Table() { Devices.clear(); }
void GatewayEditor::Clear_Rules_Uplink_Tables() { Uplink.clear(); }
void GatewayEditor::Clear_Rules_Downlink_Tables() { Downlink.clear(); }

void GatewayEditor::Clear_Rules_Tables()
{
    Clear_Rules_Uplink_Tables();
    Clear_Rules_Downlink_Tables();
}

void GatewayEditor::Show_Data_Devices_Table()
{
    for (int slot = 0; slot < DeviceList.size(); ++slot)
        Devices.showDevice(slot + 1, DeviceList[slot]);
}

int GatewayEditor::Rules_Slot() const
{
    // Outside master mode the rule tables always belong to slot 0.
    if (!ModeMaster)
        return 0;
    const int row = Devices.grid().Row;
    // A selected row 3 with two devices gives -1: no device is there, so nothing is shown or
    // saved.
    return row >= 1 && row <= DeviceList.size() ? row - 1 : -1;
}

void GatewayEditor::Show_Rules_Data()
{
    Clear_Rules_Tables();
    const int slot = Rules_Slot();
    if (slot < 0)
        return;
    Uplink.showRules(DeviceList[slot].UpLinkRules);
    Downlink.showRules(DeviceList[slot].DownLinkRules);
}

void GatewayEditor::Save_Device_List()
{
    for (int slot = 0; slot < DeviceList.size(); ++slot)
        Devices.saveDevice(slot + 1, DeviceList[slot]);
}

void GatewayEditor::Save_UpLink_Rules_List()
{
    const int slot = Rules_Slot();
    if (slot >= 0)
        DeviceList[slot].UpLinkRules = Uplink.rules();
}

void GatewayEditor::Save_DownLink_Rules_List()
{
    const int slot = Rules_Slot();
    if (slot >= 0)
        DeviceList[slot].DownLinkRules = Downlink.rules();
}

void GatewayEditor::Grid_Exit(int grid)
{
    switch (grid) {
    case DeviceGrid: Save_Device_List(); break;
    case UplinkGrid: Save_UpLink_Rules_List(); break;
    case DownlinkGrid: Save_DownLink_Rules_List(); break;
    default: break;
    }
}

void GatewayEditor::Select_Device_Row(int row)
{
    if (row == Devices.grid().Row)
        return;
    // Saved while Row still names the old device, since Rules_Slot reads Row. After the change,
    // the rules would land in the new device.
    Save_UpLink_Rules_List();
    Save_DownLink_Rules_List();
    Devices.grid().Row = row;
    Show_Rules_Data();
}

void GatewayEditor::ComboChange(int row, int col)
{
    if (col == DeviceTable::ColActMethod)
        Devices.applyMethodLock(row);
}

// Any value but DeviceGrid reaches a rule table, and any value but UplinkGrid reaches the downlink
// one.
CellGrid& GatewayEditor::grid(int which) { return which == DeviceGrid ? Devices.grid() : ruleTable(which).grid(); }

bool& GatewayEditor::copyFlag(int which)
{
    return which == DeviceGrid ? DoCopy_Dev : which == UplinkGrid ? DoCopy_Up : DoCopy_Down;
}

void GatewayEditor::Copy_Row()
{
    // The device table is hidden in END NODE mode: its rows are out of reach.
    if (Last_Grid == DeviceGrid && !ModeMaster)
        return;
    Grid_Exit(Last_Grid);
    const int row = grid(Last_Grid).Row;
    if (Last_Grid == DeviceGrid)
        Devices.copyRow(row, m_clipboard);
    else
        ruleTable(Last_Grid).copyRow(row, m_clipboard);
    // Only the source table's flag is set, so a row copied from one table and pasted into another
    // is refused as no copy.
    DoCopy_Dev = Last_Grid == DeviceGrid;
    DoCopy_Up = Last_Grid == UplinkGrid;
    DoCopy_Down = Last_Grid == DownlinkGrid;
}

std::optional<CheckFailure> GatewayEditor::Paste_Row(const Confirm& confirm)
{
    if (Last_Grid == DeviceGrid && !ModeMaster)
        return std::nullopt;
    Grid_Exit(Last_Grid);
    const int row = grid(Last_Grid).Row;
    const bool device = Last_Grid == DeviceGrid;
    const int dataCols = device ? DeviceTable::kDataCols : RuleTable::kDataCols;

    std::optional<CheckFailure> error;
    if (!copyFlag(Last_Grid)) {
        error = CheckFailure{kMsgNoCopy, {}};
    } else if (m_clipboard.cells.size() != dataCols) {
        error = CheckFailure{kMsgBadCopy, {}};
    } else {
        const bool used = device ? Devices.rowUsed(row) : ruleTable(Last_Grid).rowUsed(row);
        // Confirmation is asked only when the target row already holds data. A No leaves the row
        // as it is and returns no error.
        if (!used || confirm(CheckFailure{kMsgRowUsed, {}})) {
            if (device)
                Devices.pasteRow(row, m_clipboard);
            else
                ruleTable(Last_Grid).pasteRow(row, m_clipboard);
        }
    }
    // Stores the pasted row into the model.
    Grid_Exit(Last_Grid);
    return error;
}

int GatewayEditor::rowToEdit()
{
    if (Last_Grid == DeviceGrid && !ModeMaster)
        return 0;
    Grid_Exit(Last_Grid);
    return grid(Last_Grid).Row;
}

void GatewayEditor::Insert_Row()
{
    const int row = rowToEdit();
    if (row < 1)
        return;
    if (Last_Grid == DeviceGrid) {
        Devices.insertRow(row);
        // List and table shift together, so slot = row - 1 still holds for every row below.
        DeviceList.Insert_Device(row - 1);
        // Writes the table's texts, including the new empty row, into the shifted list.
        Save_Device_List();
        // The row now holds another device: show its rules, so that leaving a
        // rule table never stores them into the wrong device.
        Show_Rules_Data();
    } else {
        ruleTable(Last_Grid).insertRow(row);
        Grid_Exit(Last_Grid);
    }
}

void GatewayEditor::Delete_Row(const Confirm& confirm)
{
    const int row = rowToEdit();
    if (row < 1)
        return;
    // Each table has its own question; the row number is passed as its value.
    const int entry = Last_Grid == DeviceGrid   ? kMsgDeleteDevice
                      : Last_Grid == UplinkGrid ? kMsgDeleteUplink
                                                : kMsgDeleteDownlink;
    if (!confirm(CheckFailure{entry, {row}}))
        return;
    if (Last_Grid == DeviceGrid) {
        Devices.deleteRow(row);
        DeviceList.Delete_Device_From_List(row - 1);
        // The selected row now shows another device, so the rule tables are refilled from the
        // model.
        Show_Rules_Data();
    } else {
        ruleTable(Last_Grid).deleteRow(row);
        Grid_Exit(Last_Grid);
    }
}

LoRaDeviceList GatewayEditor::Current_Device_List() const
{
    // Works on a copy, so the model is not changed.
    LoRaDeviceList list = DeviceList;
    for (int slot = 0; slot < list.size(); ++slot)
        Devices.saveDevice(slot + 1, list[slot]);
    const int slot = Rules_Slot();
    if (slot >= 0) {
        list[slot].UpLinkRules = Uplink.rules();
        list[slot].DownLinkRules = Downlink.rules();
    }
    return list;
}

std::optional<CheckFailure> GatewayEditor::Check_Before_Save() const
{
    // A partly read file must not replace the one on disk.
    if (m_loadFailed)
        return CheckFailure{kMsgNotLoaded, {}};
    // Checks the stored list, so table edits not yet stored by Grid_Exit are not seen.
    return Check_Data(DeviceList, ModeMaster);
}
