#pragma once

#include "core/lorawan/table/GatewayEditor.h"
#include "core/lorawan/table/TableEditing.h"
#include "core/projects/FileStamp.h"
#include "ui/common/Translatable.h"

#include <QDialog>

#include <functional>

class ChoiceDelegate;
class DataAreaMap;
class DataAreaWindow;
class QTimer;
class GridTableModel;
class GridView;
class QLabel;
class QLineEdit;
class QAction;
class QPushButton;
class QSplitter;
class QTabWidget;
class TitlePanel;

// Step 3: the LoRaWAN end devices of the project and, for the selected device,
// its uplink and downlink rules. Created once; every showing reloads the
// project file, OK checks and writes it.
class TFLoRaWAN_Gateway : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit TFLoRaWAN_Gateway(QWidget* parent = nullptr);
    ~TFLoRaWAN_Gateway() override;

    void Set_Lang() override;
    GatewayEditor& editor() { return m_editor; }
    TableEditing& editing() { return m_editing; }

    void FormShow();
    void Btn_OKClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_InsRowClick();
    void Btn_DelRowClick();
    // Opens (or raises) the data-area map, which then follows the tables.
    void Btn_Data_AreaClick();
    DataAreaWindow* dataAreaWindow() const { return m_dataArea; }
    // Shows rule `rule` (1-based) of device `device` in its table.
    void selectRule(int device, bool uplink, int rule);
    void ASG_LoRaWAN_Device_ListClickCell(int row, int col);
    void ASG_LoRaWAN_Device_ListComboChange(int row, int col);
    void Btn_ImportClick();
    void Btn_ExportClick();
    // New Device Addresses for the selected OTAA devices, from one the user gives.
    void Btn_AssignAddressesClick();
    // Picks the device file to read (save false) or write, offering `filters`;
    // `filter` is the one chosen. The file dialogs unless a test sets another.
    using FileChooser = std::function<QString(bool save, const QStringList& filters, int& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Rules of the device shown copied to the devices selected in the table,
    // and rules read from or written to a file.
    void Btn_Apply_RulesClick();
    void Btn_Import_RulesClick();
    void Btn_Export_RulesClick();
    // Choices of a device drop-down column, or nullptr for a text column.
    const QStringList* ASG_LoRaWAN_Device_ListGetEditorType(int col) const;

    // Cancel, Escape and the close box: asks before edits are thrown away.
    void reject() override;
    // Selects the table, row and cell a failed check or an undo points at.
    void goToPlace(const CheckPlace& place);
    // Spreadsheet keys of a table.
    void clearSelectedCells(int grid);
    void copySelectedCells(int grid);
    void pasteCells(int grid);
    void undo();
    void redo();
    // Goes to the next device that matches the search text.
    void findNextDevice(bool includeCurrent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Init_Table();
    void initRuleTables();
    void Grid_Enter(int grid);
    void Grid_Exit(int grid);
    void onFocusChanged(QWidget* old, QWidget* now);
    int gridOf(QWidget* widget) const;
    GridView* view(int grid) const;
    void setPageCaptions();
    void commitEditors();
    // The tables after an undo or redo, with the place it changed selected.
    void showTakenBack(const std::optional<CheckPlace>& place);
    // Commits the edits and asks for a device list file; empty when none was chosen.
    QString chooseDeviceListFile(bool save, int& filter);
    void refreshTables();
    void syncCurrentCells();
    void onRuleCurrentChanged(int grid, int row);
    void setRulesCaption();
    void applyTableOptions();
    DataAreaMap currentMap() const;
    void refreshDataArea();
    void addRulesButtons();
    // A list made by a dialog goes into the tables as typed data would.
    void takeEditedList(const LoRaDeviceList& list);
    // True when OK may go on writing the file despite overlapping uplinks.
    bool acceptOverlaps();

    GatewayEditor m_editor;
    TableEditing m_editing{m_editor};

    TitlePanel* m_title = nullptr;
    QWidget* P_Devices = nullptr;
    QLabel* L_Devices_List = nullptr;
    QLineEdit* E_Find_Device = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* P_Rules = nullptr;
    QLabel* L_Rules_List = nullptr;
    QTabWidget* PC_Rules = nullptr;
    QWidget* TS_Uplink = nullptr;
    QWidget* TS_Downlink = nullptr;
    GridView* ASG_LoRaWAN_Device_List = nullptr;
    GridView* ACG_LoRaWAN_Uplink = nullptr;
    GridView* ACG_LoRaWAN_Downlink = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_Export = nullptr;
    QAction* A_AssignAddresses = nullptr; // on the device table's context menu
    FileChooser m_chooseFile;
    QPushButton* Btn_Apply_Rules = nullptr;
    QPushButton* Btn_Import_Rules = nullptr;
    QPushButton* Btn_Export_Rules = nullptr;
    QPushButton* Btn_Data_Area = nullptr;
    DataAreaWindow* m_dataArea = nullptr;
    QTimer* m_mapTimer = nullptr;
    int m_diagnosticPosition = 0;
    bool m_overlapAsked = false;
    // The file as this showing loaded it, to notice another writer before OK.
    FileStamp m_loaded;

    GridTableModel* m_deviceModel = nullptr;
    GridTableModel* m_uplinkModel = nullptr;
    GridTableModel* m_downlinkModel = nullptr;
    ChoiceDelegate* m_choices = nullptr;
    bool m_showing = false;
};
