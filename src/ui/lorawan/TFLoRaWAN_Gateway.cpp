/*
 * Runs the gateway editor window: a device list above, uplink and downlink rule tables below, each
 * a GridView over a GridTableModel that reads the tables held by m_editor. Cell edits go through
 * the models' before and after handlers to m_editing, and every action that rewrites tables ends
 * with refreshTables so that the views repaint. Buttons first commit any open cell editor, so they
 * act on what is being typed; actions that hand the device list to other code also leave the last
 * grid and save the device list. Focus moving between grids drives Grid_Enter and Grid_Exit,
 * choosing a device reloads its rule tables, and a timer keeps the data-area map in step with
 * edits. Only OK writes the configuration file; imports and rule changes just replace
 * m_editor.DeviceList.
 */
#include "ui/lorawan/TFLoRaWAN_Gateway.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/WindowSize.h"

#include "core/app/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/lorawan/rules/RulesFile.h"
#include "core/lorawan/table/ColumnText.h"
#include "core/map/DataAreaMap.h"
#include "core/texts/WindowText.h"
#include "ui/common/ConfigurationWrite.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"
#include "ui/lorawan/ChoiceDelegate.h"
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/lorawan/GridKeys.h"
#include "ui/lorawan/GridTableModel.h"
#include "ui/lorawan/GridView.h"
#include "ui/lorawan/TFDeviceImport.h"
#include "ui/lorawan/TFRulesApply.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <span>

namespace RulesButtonText {
inline constexpr int kApply = 2155;
inline constexpr int kApplyHint = 2156;
inline constexpr int kImport = 2167;
inline constexpr int kExport = 2168;
inline constexpr int kImportHint = 2169;
inline constexpr int kExportHint = 2170;
inline constexpr int kFilter = 2171;
inline constexpr int kProblems = 2172;
} // namespace RulesButtonText

namespace {
using Kind = GridTableModel::Kind;
constexpr int kOverlapQuestion = 1709;

// Catalogue entries of the window.
namespace GatewayText {
constexpr int kTitle = 5400;
constexpr int kDescription = 5401;
constexpr int kDeleteRow = 5404;
constexpr int kInsertRow = 5405;
constexpr int kCopyRow = 5406;
constexpr int kPasteRow = 5407;
constexpr int kOkHint = 5408;
constexpr int kCancelHint = 5409;
constexpr int kDeleteRowHint = 5410;
constexpr int kInsertRowHint = 5411;
constexpr int kCopyRowHint = 5412;
constexpr int kPasteRowHint = 5413;
constexpr int kImport = 5475;
constexpr int kExport = 5476;
constexpr int kImportHint = 5477;
constexpr int kExportHint = 5478;
constexpr int kAssignAddresses = 1812;
constexpr int kAssignAddressesHint = 1813;
constexpr int kAskFirstAddress = 1814;
constexpr int kAddressNotHex = 1816;
constexpr int kDataAreaHint = 5576;
constexpr int kDevicesList = 5414;
constexpr int kRulesList = 5415;
constexpr int kFindDevice = 5461;
constexpr int kFindDeviceHint = 5462;
constexpr int kRulesOfDevice = 5460;  // device
constexpr int kCellsNotPasted = 5459; // cells
constexpr int kAskExportKeys = 5557;
constexpr int kAskOpenDataArea = 5578;
constexpr int kDeviceListFilter = 5544;
constexpr int kServerCsvFilter = 5545;
constexpr int kServerJsonFilter = 5546;
} // namespace GatewayText

// Catalogue texts of the given entries, in the given order.
QStringList texts(std::span<const int> indexes)
{
    QStringList out;
    for (int i : indexes)
        out << catalogueText(i);
    return out;
}

// Column 0 holds the row numbers; each other column up to RuleTable::kCols is a Y/N check box
// where the table says so, text otherwise.
QList<Kind> ruleKinds(const RuleTable& table)
{
    QList<Kind> kinds{Kind::Number};
    for (int c = 1; c < RuleTable::kCols; ++c)
        kinds << (table.isCheckColumn(c) ? Kind::CheckText : Kind::Text);
    return kinds;
}

// Puts a bold title label above `content`; the label is handed back through `title` so that its
// text can be set later, e.g. in Set_Lang.
QWidget* titledPanel(QWidget* parent, const QString& name, QLabel*& title, QWidget* content)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    title = new QLabel(panel);
    setBoldFont(title);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(content, 1);
    return panel;
}

// Widths are given from column 0 on; columns beyond the list keep theirs. Column 0 is then hidden,
// and fitHeadings widens only the visible columns that are narrower than their headings.
void setColumnWidths(GridView* view, std::initializer_list<int> widths)
{
    int col = 0;
    for (int w : widths)
        view->setColumnWidth(col++, w);
    // The row numbers are shown in the row heading.
    view->setColumnHidden(0, true);
    view->fitHeadings();
}

// Hexadecimal values are read digit by digit: their columns show a full-length value whole.
void fitHexColumns(GridView* view, std::initializer_list<std::pair<int, int>> digitsOfColumn)
{
    for (const auto& [col, digits] : digitsOfColumn) {
        // Measures `digits` copies of 'D' plus 16 pixels of margin, e.g. 32 for a key column; the
        // column is only ever widened.
        const int needed = view->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('D'))) + 16;
        view->setColumnWidth(col, std::max(view->columnWidth(col), needed));
    }
}
} // namespace

TFLoRaWAN_Gateway::TFLoRaWAN_Gateway(QWidget* parent)
    : QDialog(parent)
    , m_editor(appState().rowClipboard)
{
    setObjectName(QStringLiteral("TFLoRaWAN_Gateway"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    m_title = new TitlePanel(this);

    ASG_LoRaWAN_Device_List = named<GridView>(this, "ASG_LoRaWAN_Device_List");
    ACG_LoRaWAN_Uplink = named<GridView>(this, "ACG_LoRaWAN_Uplink");
    ACG_LoRaWAN_Downlink = named<GridView>(this, "ACG_LoRaWAN_Downlink");

    P_Devices = titledPanel(this, QStringLiteral("P_Devices"), L_Devices_List, ASG_LoRaWAN_Device_List);
    L_Devices_List->setObjectName(QStringLiteral("L_Devices_List"));
    E_Find_Device = named<QLineEdit>(P_Devices, "E_Find_Device");
    E_Find_Device->setClearButtonEnabled(true);
    // Index 1 puts the search box between the title label and the device table.
    static_cast<QVBoxLayout*>(P_Devices->layout())->insertWidget(1, E_Find_Device);
    // textEdited fires only for the user's typing; typing searches from the current row on, so the
    // row already found can stay, while Enter searches past it.
    connect(E_Find_Device, &QLineEdit::textEdited, this, [this] { findNextDevice(true); });
    connect(E_Find_Device, &QLineEdit::returnPressed, this, [this] { findNextDevice(false); });

    PC_Rules = named<QTabWidget>(this, "PC_Rules");
    auto page = [this](const QString& name, GridView* grid) {
        auto* w = new QWidget(PC_Rules);
        w->setObjectName(name);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        return w;
    };
    TS_Uplink = page(QStringLiteral("TS_Uplink"), ACG_LoRaWAN_Uplink);
    TS_Downlink = page(QStringLiteral("TS_Downlink"), ACG_LoRaWAN_Downlink);
    // The tabs start without captions; setPageCaptions sets their order and texts.
    PC_Rules->addTab(TS_Uplink, QString());
    PC_Rules->addTab(TS_Downlink, QString());

    P_Rules = titledPanel(this, QStringLiteral("P_Rules"), L_Rules_List, PC_Rules);
    L_Rules_List->setObjectName(QStringLiteral("L_Rules_List"));
    L_Rules_List->setTextFormat(Qt::PlainText); // carries the device name as typed
    addRulesButtons();

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("SP_Rules"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(P_Devices);
    m_splitter->addWidget(P_Rules);
    // Handle 1 is the one between the device panel and the rules panel.
    m_splitter->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    // Extra height goes to both lists: more devices in view as well as more rules.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 300});

    auto* buttons = named<QWidget>(this, "P_Buttons");
    auto button = [buttons](const QString& name) {
        auto* b = new QPushButton(buttons);
        b->setObjectName(name);
        // Enter in a table must not run OK.
        b->setAutoDefault(false);
        return b;
    };
    Btn_DelRow = button(QStringLiteral("Btn_DelRow"));
    Btn_InsRow = button(QStringLiteral("Btn_InsRow"));
    Btn_CopyRow = button(QStringLiteral("Btn_CopyRow"));
    Btn_PasteRow = button(QStringLiteral("Btn_PasteRow"));
    Btn_Import = button(QStringLiteral("Btn_Import"));
    Btn_Export = button(QStringLiteral("Btn_Export"));
    Btn_Data_Area = button(QStringLiteral("Btn_Data_Area"));
    Btn_OK = button(QStringLiteral("Btn_OK"));
    Btn_Cancel = button(QStringLiteral("Btn_Cancel"));
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(6, 6, 6, 6);
    for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow})
        bl->addWidget(b);
    bl->addSpacing(12);
    bl->addWidget(Btn_Data_Area);
    bl->addStretch(1);
    bl->addWidget(Btn_Import);
    bl->addWidget(Btn_Export);
    bl->addStretch(1);
    bl->addWidget(Btn_OK);
    bl->addWidget(Btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(buttons);

    connect(Btn_OK, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_PasteRowClick);
    connect(Btn_Import, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_ImportClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_ExportClick);
    // Beside the device rows, so that the button bar keeps its width.
    A_AssignAddresses = new QAction(this);
    A_AssignAddresses->setObjectName(QStringLiteral("A_AssignAddresses"));
    ASG_LoRaWAN_Device_List->addAction(A_AssignAddresses);
    ASG_LoRaWAN_Device_List->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(A_AssignAddresses, &QAction::triggered, this, &TFLoRaWAN_Gateway::Btn_AssignAddressesClick);
    // `filter` goes in as the filter to preselect and comes back as the one chosen, 0 when the
    // dialog's choice is not in the list; a cancelled dialog returns an empty name and keeps the
    // folder.
    m_chooseFile = [this](bool save, const QStringList& filters, int& filter) {
        QString chosen = filters.value(filter);
        // The next import or export starts where the last one was, also in a later run.
        QString& folder = appState().deviceFileFolder;
        const QString name = save ? QFileDialog::getSaveFileName(this, QString(), folder, filters.join(";;"), &chosen)
                                  : QFileDialog::getOpenFileName(this, QString(), folder, filters.join(";;"), &chosen);
        filter = std::max(0, static_cast<int>(filters.indexOf(chosen)));
        if (!name.isEmpty())
            folder = QFileInfo(name).absolutePath();
        return name;
    };
    connect(Btn_Data_Area, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Data_AreaClick);

    // The application-wide signal also sees focus move into a drop-down's own window, which gridOf
    // still counts as its table.
    connect(qApp, &QApplication::focusChanged, this, &TFLoRaWAN_Gateway::onFocusChanged);

    rememberWindowSize(this, QSize(1150, 660));
    // Set_Lang runs after the rule models exist but before the device model does: it sets the rule
    // headings now, while Init_Table sets the device headings itself.
    initRuleTables();
    Set_Lang();
    Init_Table();

    for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid}) {
        // Each view gets its own keys for Delete, copy, paste and undo, each bound to that view's
        // grid.
        new GridKeys(view(g), {[this, g] { clearSelectedCells(g); }, [this, g] { copySelectedCells(g); },
                               [this, g] { pasteCells(g); }, [this] { undo(); }});
    }
    // Undo wherever the focus is, e.g. on Delete Row just pressed; a text
    // field being typed in keeps Ctrl+Z for its own text.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    // Active while the focus is anywhere in this window.
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, &TFLoRaWAN_Gateway::undo);
    // Ctrl+Y as well as the desktop's own redo key.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Ctrl+Y is added only when the desktop's redo keys lack it, so the shortcut carries no key
    // twice.
    if (const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y); !redoKeys.contains(ctrlY))
        redoKeys << ctrlY;
    auto* redoKey = new QShortcut(this);
    redoKey->setKeys(redoKeys);
    redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(redoKey, &QShortcut::activated, this, &TFLoRaWAN_Gateway::redo);
    // The map follows the typing, a moment after it pauses.
    m_mapTimer = new QTimer(this);
    // Single-shot and restarted on each cell change, so the map is rebuilt once, 200 ms after the
    // last change.
    m_mapTimer->setSingleShot(true);
    m_mapTimer->setInterval(200);
    connect(m_mapTimer, &QTimer::timeout, this, &TFLoRaWAN_Gateway::refreshDataArea);
    // The three models exist by now, since initRuleTables and Init_Table have already run.
    for (GridTableModel* m : {m_deviceModel, m_uplinkModel, m_downlinkModel})
        connect(m, &QAbstractItemModel::dataChanged, m_mapTimer, qOverload<>(&QTimer::start));
}

TFLoRaWAN_Gateway::~TFLoRaWAN_Gateway()
{
    // No focus change may reach this window while it is being torn down.
    disconnect(qApp, nullptr, this, nullptr);
    // The models read tables that die with this object, before QDialog hides the views.
    for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid})
        view(g)->setModel(nullptr);
}

void TFLoRaWAN_Gateway::Init_Table()
{
    // Column 0 holds the row numbers, column 1 the device's own check box; every column from
    // ColDeviceEUI on is text.
    QList<Kind> deviceKinds{Kind::Number, Kind::Check};
    for (int c = DeviceTable::ColDeviceEUI; c < DeviceTable::ColCount; ++c)
        deviceKinds << Kind::Text;
    m_deviceModel = new GridTableModel(m_editor.Devices.grid(), deviceKinds, this);
    m_deviceModel->setHeadings(texts(DeviceColumnText::kInOrder));
    // The handler runs before the cell changes, so m_editing can record the value being replaced.
    m_deviceModel->setBeforeEditHandler(
        [this](int row, int col) { m_editing.beforeCellEdit(GatewayEditor::DeviceGrid, row, col); });
    // After an edit the activation method may rewrite the rest of the row, so that runs first;
    // m_editing then records the change, the row is repainted, and the rules caption may show a
    // new name.
    m_deviceModel->setEditHandler([this](int row, int col) {
        ASG_LoRaWAN_Device_ListComboChange(row, col);
        m_editing.afterCellEdit(GatewayEditor::DeviceGrid, row, col);
        m_deviceModel->refreshRow(row);
        setRulesCaption();
    });
    // Unused rows show their check box unticked and grey.
    m_deviceModel->setRowInUse([this](int row) { return m_editor.Devices.rowUsed(row); });
    ASG_LoRaWAN_Device_List->setModel(m_deviceModel);
    // The delegate asks per column for a list of choices; only the device name column has a length
    // limit, 0 standing for none.
    m_choices = new ChoiceDelegate([this](int col) { return ASG_LoRaWAN_Device_ListGetEditorType(col); }, this);
    m_choices->setMaxLengths([](int col) { return col == DeviceTable::ColDeviceName ? kMaxDeviceNameLength : 0; });
    ASG_LoRaWAN_Device_List->setItemDelegate(m_choices);
    // One width for each of the fourteen columns, from the hidden row-number column on.
    setColumnWidths(ASG_LoRaWAN_Device_List, {30, 50, 130, 130, 120, 230, 240, 240, 240, 90, 50, 90, 100, 150});
    fitHexColumns(ASG_LoRaWAN_Device_List, {{DeviceTable::ColDeviceEUI, 16},
                                            {DeviceTable::ColJoinEUI, 16},
                                            {DeviceTable::ColNetSessKey, 32},
                                            {DeviceTable::ColAppSessKey, 32},
                                            {DeviceTable::ColAppKey, 32},
                                            {DeviceTable::ColDevAdd, 8}});

    // View row r is table row r + 1; choosing a cell in the device list switches the rule tables
    // to that device.
    connect(ASG_LoRaWAN_Device_List->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid())
                    ASG_LoRaWAN_Device_ListClickCell(now.row() + 1, now.column());
            });
}

void TFLoRaWAN_Gateway::initRuleTables()
{
    m_uplinkModel = new GridTableModel(m_editor.Uplink.grid(), ruleKinds(m_editor.Uplink), this);
    m_downlinkModel = new GridTableModel(m_editor.Downlink.grid(), ruleKinds(m_editor.Downlink), this);
    // `g = g` gives each lambda its own copy of the structured binding.
    for (auto [model, g] : {std::pair{m_uplinkModel, int(GatewayEditor::UplinkGrid)},
                            std::pair{m_downlinkModel, int(GatewayEditor::DownlinkGrid)}}) {
        model->setBeforeEditHandler([this, g = g](int row, int col) { m_editing.beforeCellEdit(g, row, col); });
        model->setEditHandler([this, g = g](int row, int col) { m_editing.afterCellEdit(g, row, col); });
    }
    ACG_LoRaWAN_Uplink->setModel(m_uplinkModel);
    ACG_LoRaWAN_Downlink->setModel(m_downlinkModel);
    setColumnWidths(ACG_LoRaWAN_Uplink, {30, 55, 70, 80, 80, 45, 160, 80, 100, 100, 250});
    setColumnWidths(ACG_LoRaWAN_Downlink, {30, 55, 70, 80, 100, 80, 80, 80, 90, 100, 250});
    // An invalid index has row -1, which arrives as row 0 and is ignored by onRuleCurrentChanged.
    connect(ACG_LoRaWAN_Uplink->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { onRuleCurrentChanged(GatewayEditor::UplinkGrid, now.row() + 1); });
    connect(ACG_LoRaWAN_Downlink->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { onRuleCurrentChanged(GatewayEditor::DownlinkGrid, now.row() + 1); });
}

void TFLoRaWAN_Gateway::Set_Lang()
{
    setWindowTitle(catalogueText(GatewayText::kTitle));
    m_title->setDescription(catalogueText(GatewayText::kDescription));
    Btn_OK->setText(catalogueText(LoRaWANText::kOk));
    Btn_Cancel->setText(catalogueText(LoRaWANText::kCancel));
    Btn_DelRow->setText(catalogueText(GatewayText::kDeleteRow));
    Btn_InsRow->setText(catalogueText(GatewayText::kInsertRow));
    Btn_CopyRow->setText(catalogueText(GatewayText::kCopyRow));
    Btn_PasteRow->setText(catalogueText(GatewayText::kPasteRow));
    Btn_OK->setToolTip(catalogueText(GatewayText::kOkHint));
    Btn_Cancel->setToolTip(catalogueText(GatewayText::kCancelHint));
    Btn_DelRow->setToolTip(catalogueText(GatewayText::kDeleteRowHint));
    Btn_InsRow->setToolTip(catalogueText(GatewayText::kInsertRowHint));
    Btn_CopyRow->setToolTip(catalogueText(GatewayText::kCopyRowHint));
    Btn_PasteRow->setToolTip(catalogueText(GatewayText::kPasteRowHint));
    Btn_Import->setText(catalogueText(GatewayText::kImport));
    Btn_Export->setText(catalogueText(GatewayText::kExport));
    Btn_Import->setToolTip(catalogueText(GatewayText::kImportHint));
    Btn_Export->setToolTip(catalogueText(GatewayText::kExportHint));
    A_AssignAddresses->setText(catalogueText(GatewayText::kAssignAddresses));
    A_AssignAddresses->setToolTip(catalogueText(GatewayText::kAssignAddressesHint));
    Btn_Data_Area->setText(catalogueText(LoRaWANText::kDataArea));
    Btn_Data_Area->setToolTip(catalogueText(GatewayText::kDataAreaHint));
    Btn_Apply_Rules->setText(catalogueText(RulesButtonText::kApply));
    Btn_Apply_Rules->setToolTip(catalogueText(RulesButtonText::kApplyHint));
    Btn_Import_Rules->setText(catalogueText(RulesButtonText::kImport));
    Btn_Import_Rules->setToolTip(catalogueText(RulesButtonText::kImportHint));
    Btn_Export_Rules->setText(catalogueText(RulesButtonText::kExport));
    Btn_Export_Rules->setToolTip(catalogueText(RulesButtonText::kExportHint));
    // The data-area window exists only once it has been opened.
    if (m_dataArea)
        m_dataArea->Set_Lang();
    L_Devices_List->setText(catalogueText(GatewayText::kDevicesList));
    setRulesCaption();
    E_Find_Device->setPlaceholderText(catalogueText(GatewayText::kFindDevice));
    E_Find_Device->setToolTip(catalogueText(GatewayText::kFindDeviceHint));
    setPageCaptions();
    // The device model is still null while the constructor runs Set_Lang.
    if (m_deviceModel) {
        m_deviceModel->setHeadings(texts(DeviceColumnText::kInOrder));
        ASG_LoRaWAN_Device_List->fitHeadings();
    }
    if (m_uplinkModel) {
        m_uplinkModel->setHeadings(texts(UplinkColumnText::kInOrder));
        ACG_LoRaWAN_Uplink->fitHeadings();
    }
    if (m_downlinkModel) {
        m_downlinkModel->setHeadings(texts(DownlinkColumnText::kInOrder));
        ACG_LoRaWAN_Downlink->fitHeadings();
    }
    // Fits the window to the texts just set.
    fitToTexts(this);
}

void TFLoRaWAN_Gateway::setPageCaptions()
{
    // In END NODE mode the downlink table comes first and carries the uplink caption.
    QWidget* first = m_editor.ModeMaster ? TS_Uplink : TS_Downlink;
    QWidget* second = m_editor.ModeMaster ? TS_Downlink : TS_Uplink;
    // The pages are rebuilt only when their order must change; the captions then follow the tab
    // positions, not the pages.
    if (PC_Rules->widget(0) != first) {
        PC_Rules->clear();
        PC_Rules->addTab(first, QString());
        PC_Rules->addTab(second, QString());
    }
    PC_Rules->setTabText(0, catalogueText(LoRaWANText::kUplinkRules));
    PC_Rules->setTabText(1, catalogueText(LoRaWANText::kDownlinkRules));
}

void TFLoRaWAN_Gateway::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a window restored from the task bar, keeps the edits and does
    // not reload.
    if (!event->spontaneous())
        FormShow();
}

void TFLoRaWAN_Gateway::FormShow()
{
    // While set, choosing a cell in the device list does not switch devices, so syncing the views
    // cannot disturb the loaded state.
    m_showing = true;
    // The question on overlapping data areas is asked once per showing.
    m_overlapAsked = false;
    m_diagnosticPosition = Diagnostic_Position(appState().ParGen_File);
    // The load status is kept and its error shown only at the end, once the window shows whatever
    // could be loaded.
    const Status loaded = m_editor.Show(appState().ParGen_File, appState().LoRaWAN_Gateway_File);
    // m_loaded takes the file just loaded; writeConfigurationFile gets it back on OK.
    m_loaded.take(appState().LoRaWAN_Gateway_File);
    P_Devices->setVisible(m_editor.ModeMaster);
    // An end node has no device list to bring in or write out.
    Btn_Import->setVisible(m_editor.ModeMaster);
    Btn_Export->setVisible(m_editor.ModeMaster);
    for (QPushButton* b : {Btn_Apply_Rules, Btn_Import_Rules, Btn_Export_Rules})
        b->setVisible(m_editor.ModeMaster);
    setPageCaptions();
    PC_Rules->setCurrentIndex(0);
    applyTableOptions();
    refreshTables();
    syncCurrentCells();
    setRulesCaption();
    // Editing starts only once the loaded data is in the tables and the views point at the right
    // cells.
    m_editing.begin();
    m_showing = false;
    // The map is rebuilt after m_showing is cleared, from the tables as loaded.
    refreshDataArea();
    if (!loaded)
        showError(this, loaded.error);
}

void TFLoRaWAN_Gateway::applyTableOptions()
{
    for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid}) {
        view(g)->setJumpOnEnter(appState().Enable_Jump_Field_Tables);
        view(g)->setAutoSizeOnDoubleClick(appState().Double_Click_Auto_Size);
    }
}

void TFLoRaWAN_Gateway::setRulesCaption()
{
    // In END NODE mode the rules are the gateway's own: no device to name.
    if (!m_editor.ModeMaster || !m_deviceModel) {
        L_Rules_List->setText(catalogueText(GatewayText::kRulesList));
        return;
    }
    const int row = m_editor.Devices.grid().Row;
    // The caption names the current device row, e.g. row 5, followed by a dash and the device's
    // name when that is not blank.
    QString caption = appState().catalogue.format(CheckFailure{GatewayText::kRulesOfDevice, {row}});
    const QString name = m_editor.Devices.grid().text(row, DeviceTable::ColDeviceName).trimmed();
    if (!name.isEmpty())
        caption += QStringLiteral(" \u2014 ") + name;
    L_Rules_List->setText(caption);
}

void TFLoRaWAN_Gateway::refreshTables()
{
    m_deviceModel->refresh();
    m_uplinkModel->refresh();
    m_downlinkModel->refresh();
}

void TFLoRaWAN_Gateway::syncCurrentCells()
{
    // The views follow the selected rows of the tables (kept between showings).
    ASG_LoRaWAN_Device_List->selectCell(m_editor.Devices.grid().Row,
                                        std::max(1, ASG_LoRaWAN_Device_List->currentIndex().column()));
    ACG_LoRaWAN_Uplink->selectCell(m_editor.Uplink.grid().Row,
                                   std::max(1, ACG_LoRaWAN_Uplink->currentIndex().column()));
    ACG_LoRaWAN_Downlink->selectCell(m_editor.Downlink.grid().Row,
                                     std::max(1, ACG_LoRaWAN_Downlink->currentIndex().column()));
}

// Any value other than the three grids gives null.
GridView* TFLoRaWAN_Gateway::view(int grid) const
{
    switch (grid) {
    case GatewayEditor::DeviceGrid: return ASG_LoRaWAN_Device_List;
    case GatewayEditor::UplinkGrid: return ACG_LoRaWAN_Uplink;
    case GatewayEditor::DownlinkGrid: return ACG_LoRaWAN_Downlink;
    default: return nullptr;
    }
}

int TFLoRaWAN_Gateway::gridOf(QWidget* widget) const
{
    // Walk the parents across windows: the list of a cell's drop-down is a
    // window of its own, and opening it does not leave the table.
    for (QWidget* w = widget; w; w = w->parentWidget())
        for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid})
            if (w == view(g))
                return g;
    return -1;
}

void TFLoRaWAN_Gateway::onFocusChanged(QWidget* old, QWidget* now)
{
    const int from = gridOf(old);
    const int to = gridOf(now);
    // Moving within one grid, or between two widgets outside the grids (both -1), changes nothing.
    if (from == to)
        return;
    // The grid being left is exited first, so its open editor commits before the next grid is
    // entered.
    if (from >= 0)
        Grid_Exit(from);
    if (to >= 0)
        Grid_Enter(to);
}

void TFLoRaWAN_Gateway::Grid_Enter(int grid) { m_editor.Grid_Enter(grid); }

void TFLoRaWAN_Gateway::Grid_Exit(int grid)
{
    // The open editor is written into the table before m_editor leaves the grid, so the typed
    // value goes along.
    view(grid)->commitOpenEditor();
    m_editor.Grid_Exit(grid);
}

void TFLoRaWAN_Gateway::commitEditors()
{
    for (int g : {GatewayEditor::DeviceGrid, GatewayEditor::UplinkGrid, GatewayEditor::DownlinkGrid})
        view(g)->commitOpenEditor();
}

void TFLoRaWAN_Gateway::onRuleCurrentChanged(int grid, int row)
{
    // Row 0, from an invalid index, leaves the rule table's row as it was.
    if (row >= 1)
        m_editor.grid(grid).Row = row;
}

void TFLoRaWAN_Gateway::ASG_LoRaWAN_Device_ListClickCell(int row, int /*col*/)
{
    // Ignored while FormShow syncs the views and for row 0.
    if (m_showing || row < 1)
        return;
    // The editor switches the rule tables to the chosen device; both rule models then repaint from
    // them.
    m_editor.Select_Device_Row(row);
    m_uplinkModel->refresh();
    m_downlinkModel->refresh();
    setRulesCaption();
}

void TFLoRaWAN_Gateway::ASG_LoRaWAN_Device_ListComboChange(int row, int col)
{
    // Only a change of activation method passes on to the editor's combo handling.
    if (col != DeviceTable::ColActMethod)
        return;
    m_editor.ComboChange(row, col);
    m_deviceModel->refreshRow(row);
}

const QStringList* TFLoRaWAN_Gateway::ASG_LoRaWAN_Device_ListGetEditorType(int col) const
{
    // m_editing decides for each column which list of choices the delegate offers.
    return m_editing.choices(col);
}

void TFLoRaWAN_Gateway::Btn_CopyRowClick()
{
    commitEditors();
    m_editor.Copy_Row();
}

void TFLoRaWAN_Gateway::Btn_PasteRowClick()
{
    commitEditors();
    // The questions pasteRow asks come back as the user's yes or no; the tables are repainted
    // before any error is shown.
    const auto error = m_editing.pasteRow(
        [this](const CheckFailure& question) { return askYesNo(this, appState().catalogue.format(question)); });
    refreshTables();
    if (error)
        showError(this, appState().catalogue.format(*error));
}

void TFLoRaWAN_Gateway::Btn_InsRowClick()
{
    commitEditors();
    m_editing.insertRow();
    refreshTables();
    setRulesCaption();
}

void TFLoRaWAN_Gateway::Btn_DelRowClick()
{
    commitEditors();
    m_editing.deleteRow(
        [this](const CheckFailure& question) { return askYesNo(this, appState().catalogue.format(question)); });
    refreshTables();
    setRulesCaption();
}

void TFLoRaWAN_Gateway::Btn_OKClick()
{
    commitEditors();
    // Leaving the last grid puts its data into the editor before the checks run.
    m_editor.Grid_Exit(m_editor.Last_Grid);
    if (const auto failure = m_editor.Check_Before_Save()) {
        showError(this, appState().catalogue.format(*failure));
        // The first failure is shown and its cell selected, so the user lands where the fix is
        // needed.
        goToPlace(failure->place);
        return;
    }
    // Overlaps are raised only once the checks pass; declining keeps the window open.
    if (!acceptOverlaps())
        return;
    const QString& file = appState().LoRaWAN_Gateway_File;
    // FormShow is passed as the way to reload the window, and the save lambda writes the device
    // list to the configuration file; the window closes only when the write succeeds.
    if (writeConfigurationFile(
            this, file, m_loaded, [this] { FormShow(); },
            [this, &file] { return Save_Configuration(file, m_editor.DeviceList); }))
        accept();
}

namespace {
// Export formats in the order of their file filters.
constexpr DeviceListFormat kFileFormats[] = {DeviceListFormat::Csv, DeviceListFormat::TtsCsv,
                                             DeviceListFormat::TtsJson};

QStringList fileFilters()
{
    constexpr int filters[] = {GatewayText::kDeviceListFilter, GatewayText::kServerCsvFilter,
                               GatewayText::kServerJsonFilter};
    return texts(filters);
}
} // namespace

QString TFLoRaWAN_Gateway::chooseDeviceListFile(bool save, int& filter)
{
    // The tables hold the latest edits: an import starts from them, an export writes them.
    commitEditors();
    // An export writes, and an import starts from, the device list as edited, so the last grid's
    // data is saved into it first.
    m_editor.Grid_Exit(m_editor.Last_Grid);
    m_editor.Save_Device_List();
    return m_chooseFile(save, fileFilters(), filter);
}

void TFLoRaWAN_Gateway::Btn_ImportClick()
{
    int filter = 0;
    const QString path = chooseDeviceListFile(false, filter);
    if (path.isEmpty())
        return;
    DeviceSheet sheet;
    // The format is detected from the file; the import dialog can reread it in another character
    // set.
    if (const Status read = readDeviceSheet(path, DeviceListFormat::Auto, sheet); !read) {
        showError(this, read.error);
        return;
    }
    // The dialog plans on its own copy of the list; Cancel leaves the editor as it was.
    TFDeviceImport dialog(m_editor.DeviceList, sheet, this, path);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Like typed data: only OK writes it.
    m_editor.DeviceList = dialog.plan().result;
    m_editor.Show_Data_Devices_Table();
    m_editor.Show_Rules_Data();
    refreshTables();
}

void TFLoRaWAN_Gateway::Btn_AssignAddressesClick()
{
    commitEditors();
    m_editor.Save_Device_List();
    // Device row r of the view is the device in slot r.
    QList<int> chosen;
    // selectedIndexes gives one index per cell, so rows are made unique and sorted; with nothing
    // selected the current cell's row is used.
    QModelIndexList indexes = ASG_LoRaWAN_Device_List->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && ASG_LoRaWAN_Device_List->currentIndex().isValid())
        indexes.append(ASG_LoRaWAN_Device_List->currentIndex());
    for (const QModelIndex& i : indexes)
        if (!chosen.contains(i.row()))
            chosen << i.row();
    std::sort(chosen.begin(), chosen.end());
    QString from;
    // No row or a cancelled question changes nothing.
    if (chosen.isEmpty() || !messages().askText(this, catalogueText(GatewayText::kAskFirstAddress), from))
        return;
    bool ok = true;
    // The addresses are assigned on a copy; when none is assigned the copy is dropped, with a
    // message only when `from` was not hexadecimal.
    LoRaDeviceList list = m_editor.DeviceList;
    if (assignDeviceAddresses(list, chosen, from, ok) == 0) {
        if (!ok)
            showError(this, catalogueText(GatewayText::kAddressNotHex));
        return;
    }
    // Like typed data: only OK writes it.
    m_editor.DeviceList = list;
    m_editor.Show_Data_Devices_Table();
    m_editor.Show_Rules_Data();
    refreshTables();
}

void TFLoRaWAN_Gateway::Btn_ExportClick()
{
    int filter = 0;
    const QString path = chooseDeviceListFile(true, filter);
    if (path.isEmpty())
        return;
    // Keys go into the file only when the user says yes.
    const bool withKeys = askYesNo(this, catalogueText(GatewayText::kAskExportKeys));
    ExportSettings settings;
    settings.withKeys = withKeys;
    settings.frequencyPlanId = frequencyPlanIdOf(appState().ParGen_File);
    QByteArray data;
    // The filter index is clamped to the three entries of kFileFormats before it picks the format.
    if (const Status made = exportDeviceList(m_editor.DeviceList, kFileFormats[std::clamp(filter, 0, 2)], settings,
                                             data);
        !made) {
        showError(this, made.error);
        return;
    }
    // writeFileAtomically is given the whole export; a failure is shown to the user.
    if (const Status written = writeFileAtomically(path, data); !written)
        showError(this, written.error);
}

void TFLoRaWAN_Gateway::reject()
{
    // An editor still open is committed first, so a typed edit counts as a change and brings the
    // question.
    commitEditors();
    if (m_editing.changed() && !askYesNo(this, catalogueText(WindowText::kAskExitWithoutSaving)))
        return;
    QDialog::reject();
}

void TFLoRaWAN_Gateway::goToPlace(const CheckPlace& place)
{
    // A negative table means the place names no cell.
    if (place.table < 0)
        return;
    // In END NODE mode the device list is hidden, so a place in it is not shown.
    if (place.table == GatewayEditor::DeviceGrid && !m_editor.ModeMaster)
        return;
    // A rule lives in the rule tables of its device: show that device first.
    if (place.table != GatewayEditor::DeviceGrid && m_editor.ModeMaster && place.device >= 1)
        ASG_LoRaWAN_Device_List->selectCell(place.device,
                                            std::max(1, ASG_LoRaWAN_Device_List->currentIndex().column()));
    if (place.table == GatewayEditor::UplinkGrid)
        PC_Rules->setCurrentWidget(TS_Uplink);
    else if (place.table == GatewayEditor::DownlinkGrid)
        PC_Rules->setCurrentWidget(TS_Downlink);
    GridView* v = view(place.table);
    // A column below 1 keeps the current column, but at least column 1.
    const int col = place.column >= 1 ? place.column : std::max(1, v->currentIndex().column());
    v->selectCell(place.row, col);
    v->scrollTo(v->currentIndex());
    v->setFocus(Qt::OtherFocusReason);
}

namespace {
// The selected cells of a view in table coordinates, or its current cell.
QList<TableEditing::Cell> selectedCells(GridView* v)
{
    QList<TableEditing::Cell> cells;
    QModelIndexList indexes = v->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && v->currentIndex().isValid())
        indexes.append(v->currentIndex());
    // A row picked by its heading selects the hidden row-number column as well;
    // counted, it would move a pasted row one column to the left.
    for (const QModelIndex& i : indexes)
        if (!v->isColumnHidden(i.column()))
            cells.append({i.row() + 1, i.column()});
    return cells;
}
} // namespace

void TFLoRaWAN_Gateway::clearSelectedCells(int grid)
{
    if (m_editing.clearCells(grid, selectedCells(view(grid))) > 0) {
        refreshTables();
        setRulesCaption();
    }
}

void TFLoRaWAN_Gateway::copySelectedCells(int grid)
{
    const QList<TableEditing::Cell> cells = selectedCells(view(grid));
    if (cells.isEmpty())
        return;
    // The bounding block of the cells: for cells (2, 3) and (4, 5) it is rows 2 to 4, columns 3 to
    // 5; with only a current cell it is that one cell.
    int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0;
    for (const TableEditing::Cell& c : cells) {
        top = std::min(top, c.row);
        left = std::min(left, c.col);
        bottom = std::max(bottom, c.row);
        right = std::max(right, c.col);
    }
    QGuiApplication::clipboard()->setText(formatTabSeparated(m_editing.copyCells(grid, top, left, bottom, right)));
}

void TFLoRaWAN_Gateway::pasteCells(int grid)
{
    const QList<TableEditing::Cell> cells = selectedCells(view(grid));
    if (cells.isEmpty())
        return;
    // The paste is anchored at the top-left cell; the clipboard's block decides how far it
    // reaches.
    int top = INT_MAX, left = INT_MAX;
    for (const TableEditing::Cell& c : cells) {
        top = std::min(top, c.row);
        left = std::min(left, c.col);
    }
    const CellBlock block = parseTabSeparated(QGuiApplication::clipboard()->text());
    if (block.isEmpty())
        return;
    const TableEditing::PasteResult result = m_editing.pasteCells(grid, top, left, block);
    refreshTables();
    setRulesCaption();
    // Cells that could not take the pasted text are counted and reported once.
    if (result.skipped > 0)
        showWarning(this, appState().catalogue.format(CheckFailure{GatewayText::kCellsNotPasted, {result.skipped}}));
}

void TFLoRaWAN_Gateway::undo()
{
    commitEditors();
    // The tables are repainted and the view jumps to the cell taken back, if any.
    showTakenBack(m_editing.undo());
}

void TFLoRaWAN_Gateway::redo()
{
    commitEditors();
    showTakenBack(m_editing.redo());
}

void TFLoRaWAN_Gateway::showTakenBack(const std::optional<CheckPlace>& place)
{
    refreshTables();
    setRulesCaption();
    if (place)
        goToPlace(*place);
}

void TFLoRaWAN_Gateway::findNextDevice(bool includeCurrent)
{
    const int current = m_editor.Devices.grid().Row;
    // With includeCurrent the search starts one row earlier, so the current row itself can match;
    // a result below 1 means nothing was found and the selection stays.
    const int row = m_editor.Devices.findRow(E_Find_Device->text(), includeCurrent ? current - 1 : current);
    if (row < 1)
        return;
    ASG_LoRaWAN_Device_List->selectCell(row, std::max(1, ASG_LoRaWAN_Device_List->currentIndex().column()));
    ASG_LoRaWAN_Device_List->scrollTo(ASG_LoRaWAN_Device_List->currentIndex());
}

DataAreaMap TFLoRaWAN_Gateway::currentMap() const
{
    return DataAreaMap::build(m_editor.Current_Device_List(), m_editor.ModeMaster, m_diagnosticPosition);
}

void TFLoRaWAN_Gateway::refreshDataArea()
{
    // The map is rebuilt only while its window is open and visible.
    if (m_dataArea && m_dataArea->isVisible())
        m_dataArea->setMap(currentMap());
}

void TFLoRaWAN_Gateway::Btn_Data_AreaClick()
{
    commitEditors();
    // The window is made once, owned by this one, and reused by later clicks.
    if (!m_dataArea) {
        m_dataArea = new DataAreaWindow(this);
        connect(m_dataArea, &DataAreaWindow::ruleChosen, this, &TFLoRaWAN_Gateway::selectRule);
        // The map belongs to this showing of the editor.
        connect(this, &QDialog::finished, m_dataArea, &QWidget::close);
    }
    m_dataArea->setMap(currentMap());
    m_dataArea->show();
    m_dataArea->raise();
}

void TFLoRaWAN_Gateway::selectRule(int device, bool uplink, int rule)
{
    // Only in MASTER mode is there a device list to select the device in.
    if (m_editor.ModeMaster)
        ASG_LoRaWAN_Device_List->selectCell(device, std::max(1, ASG_LoRaWAN_Device_List->currentIndex().column()));
    GridView* table = uplink ? ACG_LoRaWAN_Uplink : ACG_LoRaWAN_Downlink;
    PC_Rules->setCurrentWidget(uplink ? TS_Uplink : TS_Downlink);
    table->selectCell(rule, std::max(1, table->currentIndex().column()));
    // The request comes from the map window, so this window is brought to the front before the
    // rule gets focus.
    activateWindow();
    table->setFocus();
}

bool TFLoRaWAN_Gateway::acceptOverlaps()
{
    // Overlaps can be meant (two devices reporting into one value), so they
    // never stop OK; the question comes once per showing.
    if (m_overlapAsked)
        return true;
    // The map is built from the device list that OK is about to write.
    const int bytes = DataAreaMap::build(m_editor.DeviceList, m_editor.ModeMaster, m_diagnosticPosition).overlapBytes();
    if (bytes == 0)
        return true;
    m_overlapAsked = true;
    // Yes lets OK go on; No offers the map and stops OK, and the question is not asked again in
    // this showing.
    if (askYesNo(this, appState().catalogue.format(CheckFailure{kOverlapQuestion, {bytes}})))
        return true;
    if (askYesNo(this, catalogueText(GatewayText::kAskOpenDataArea)))
        Btn_Data_AreaClick();
    return false;
}

void TFLoRaWAN_Gateway::addRulesButtons()
{
    auto* row = new QHBoxLayout;
    // Pointers to the members let one loop make all three buttons; like the others, none may run
    // on Enter.
    for (QPushButton** b : {&Btn_Apply_Rules, &Btn_Import_Rules, &Btn_Export_Rules}) {
        *b = new QPushButton(P_Rules);
        (*b)->setAutoDefault(false);
        row->addWidget(*b);
    }
    Btn_Apply_Rules->setObjectName(QStringLiteral("Btn_Apply_Rules"));
    Btn_Import_Rules->setObjectName(QStringLiteral("Btn_Import_Rules"));
    Btn_Export_Rules->setObjectName(QStringLiteral("Btn_Export_Rules"));
    row->addStretch(1);
    // The row of buttons goes below the rule tabs in the rules panel.
    static_cast<QVBoxLayout*>(P_Rules->layout())->addLayout(row);
    connect(Btn_Apply_Rules, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Apply_RulesClick);
    connect(Btn_Import_Rules, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Import_RulesClick);
    connect(Btn_Export_Rules, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Export_RulesClick);
}

void TFLoRaWAN_Gateway::takeEditedList(const LoRaDeviceList& list)
{
    // Like typed data: only OK writes it.
    m_editor.DeviceList = list;
    m_editor.Show_Data_Devices_Table();
    m_editor.Show_Rules_Data();
    refreshTables();
    refreshDataArea();
}

void TFLoRaWAN_Gateway::Btn_Apply_RulesClick()
{
    commitEditors();
    m_editor.Grid_Exit(m_editor.Last_Grid);
    m_editor.Save_Device_List();
    QList<int> targets;
    // Only selected rows are targets, with no fallback to the current cell; they stay in the order
    // the selection lists them.
    for (const QModelIndex& i : ASG_LoRaWAN_Device_List->selectionModel()->selectedIndexes())
        if (!targets.contains(i.row()))
            targets << i.row(); // view row r shows table row r + 1: device slot r
    const DataAreaMap map = currentMap();
    // The rules dialog gets the diagnostic area as the current map places it.
    TFRulesApply dialog(m_editor.DeviceList, m_editor.Rules_Slot(), targets, map.diagnosticFirst(),
                        map.diagnosticCount(), this);
    if (dialog.exec() == QDialog::Accepted)
        takeEditedList(dialog.plan().result);
}

void TFLoRaWAN_Gateway::Btn_Export_RulesClick()
{
    commitEditors();
    m_editor.Grid_Exit(m_editor.Last_Grid);
    m_editor.Save_Device_List();
    int filter = 0;
    // Rules files have a single file filter.
    const QString path = m_chooseFile(true, {catalogueText(RulesButtonText::kFilter)}, filter);
    if (path.isEmpty())
        return;
    if (const Status written = writeFileAtomically(path, exportRules(m_editor.DeviceList)); !written)
        showError(this, written.error);
}

void TFLoRaWAN_Gateway::Btn_Import_RulesClick()
{
    commitEditors();
    m_editor.Grid_Exit(m_editor.Last_Grid);
    m_editor.Save_Device_List();
    int filter = 0;
    const QString path = m_chooseFile(false, {catalogueText(RulesButtonText::kFilter)}, filter);
    if (path.isEmpty())
        return;
    DeviceSheet sheet;
    if (const Status read = readDeviceSheet(path, DeviceListFormat::Csv, sheet); !read) {
        showError(this, read.error);
        return;
    }
    // The rules found in the file are added in Append mode to the device list just saved.
    const RulesImportPlan plan = planRulesImport(m_editor.DeviceList, sheet, RulesMode::Append, false);
    const Catalogue& texts = appState().catalogue;
    if (plan.refusal) {
        showError(this, texts.format(*plan.refusal));
        return;
    }
    if (!plan.canApply()) {
        // Every problem at once, so that the file can be mended in one go.
        QStringList lines{catalogueText(RulesButtonText::kProblems)};
        for (const RulesImportRow& row : plan.rows)
            for (const ImportProblem& p : row.problems)
                lines << QStringLiteral("%1: %2: %3").arg(row.line).arg(p.column, texts.format(p.failure));
        showError(this, lines.join(QLatin1Char('\n')));
        return;
    }
    takeEditedList(plan.result);
}
