#pragma once

#include "core/app/RowClipboard.h"
#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/table/DeviceTable.h"
#include "core/lorawan/table/RuleTable.h"

#include <QStringList>

#include <functional>
#include <optional>

// Everything the LoRaWAN gateway editor holds apart from its widgets: the
// device list, its three tables and the row operations on them. The window
// binds views to the tables and forwards its events here.
class GatewayEditor {
public:
    enum Grid { DeviceGrid = 0, UplinkGrid = 1, DownlinkGrid = 2 };
    // Catalogue entries of the row operations and of OK.
    static constexpr int kMsgRowUsed = 1500;
    static constexpr int kMsgBadCopy = 1501;
    static constexpr int kMsgNoCopy = 1502;
    static constexpr int kMsgDeleteDevice = 3346;
    static constexpr int kMsgDeleteUplink = 3347;
    static constexpr int kMsgDeleteDownlink = 3348;
    static constexpr int kMsgNotLoaded = 5431;

    // Answers a Yes/No question (catalogue entry and its values): true for Yes.
    using Confirm = std::function<bool(const CheckFailure& question)>;

    explicit GatewayEditor(RowClipboard& clipboard);

    LoRaDeviceList DeviceList;
    bool ModeMaster = true;
    int Last_Grid = DeviceGrid;
    bool DoCopy_Dev = false;
    bool DoCopy_Up = false;
    bool DoCopy_Down = false;
    QStringList Act_Meth_SL;
    QStringList Class_SL;
    QStringList RX2_SL;

    DeviceTable Devices;
    RuleTable Uplink{RuleTable::Direction::Uplink};
    RuleTable Downlink{RuleTable::Direction::Downlink};

    // A fresh showing: clears model and tables, decides the mode, reads the file
    // and fills the tables. A reading error is returned and leaves the tables empty.
    Status Show(const QString& parGenFile, const QString& gatewayFile);
    bool loadFailed() const { return m_loadFailed; }

    void Clear_Rules_List();
    void Clear_Devices_Table();
    void Clear_Rules_Uplink_Tables();
    void Clear_Rules_Downlink_Tables();
    void Clear_Rules_Tables();
    void Show_Data_Devices_Table();
    void Show_Rules_Data();

    void Save_Device_List();
    void Save_UpLink_Rules_List();
    void Save_DownLink_Rules_List();

    void Grid_Enter(int grid) { Last_Grid = grid; }
    // A table that loses the focus is stored into the model.
    void Grid_Exit(int grid);
    // Another device row is selected: the rule tables go back to their device
    // first, then show the rules of the new one.
    void Select_Device_Row(int row);
    // A choice was made in a drop-down of the device table.
    void ComboChange(int row, int col);

    // Row operations on the table that last had the focus, at its selected row.
    // Each stores that table first, as leaving it for the button would.
    void Copy_Row();
    std::optional<CheckFailure> Paste_Row(const Confirm& confirm);
    void Insert_Row();
    void Delete_Row(const Confirm& confirm);

    // The device list with what the tables show now, whether or not it was
    // stored into the model yet (for views that follow the typing).
    LoRaDeviceList Current_Device_List() const;

    // Why OK must not write the file, if anything stops it.
    std::optional<CheckFailure> Check_Before_Save() const;

    CellGrid& grid(int which);
    // Device slot whose rules the rule tables hold; -1 when there is none.
    int Rules_Slot() const;

private:
    // The row of the current table that Insert and Delete act on; below 1 when
    // none (an end node's one device is neither added nor removed).
    int rowToEdit();
    RuleTable& ruleTable(int which) { return which == UplinkGrid ? Uplink : Downlink; }
    bool& copyFlag(int which);

    RowClipboard& m_clipboard;
    bool m_loadFailed = false;
};
