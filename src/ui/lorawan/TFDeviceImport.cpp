/*
 * Builds the import dialog around one ImportRequest that all of its controls feed: the
 * column-to-field drop-downs, the default edits, the mode buttons, the first address and the
 * leave-out box. Each change ends in refresh. refresh rebuilds the request from the controls,
 * reruns planImport over the current list and sheet, redraws the preview, marks fields chosen
 * twice and decides whether OK is enabled. Choosing another character set rereads the source file
 * and rebuilds the mapping from scratch. The dialog only plans: on OK the caller takes
 * plan().result, and Btn_OKClick asks first when the plan would remove devices.
 */
#include "ui/lorawan/TFDeviceImport.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/WindowSize.h"

#include "core/app/AppState.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/lorawan/table/ColumnText.h"
#include "ui/common/MessageService.h"
#include "ui/common/WidgetSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kMsgWouldImport = 1908;
constexpr int kMsgMappedTwice = 1909;
// The number of rows the header measures when it fits columns to their contents.
constexpr int kRowsMeasured = 200;

// Catalogue entries of the window.
namespace ImportWindowText {
constexpr int kTitle = 5479;
constexpr int kMode = 5559;
constexpr int kUpdate = 5541;
constexpr int kLeaveOutBadRows = 5543;
constexpr int kFirstAddress = 1811;
constexpr int kCharacterSet = 1809; // the set and kDetected follow
constexpr int kDetected = 1810;
constexpr int kColumn = 5480;
constexpr int kField = 5481;
constexpr int kDefault = 5482;
constexpr int kLine = 5483;
constexpr int kProblems = 5484;
constexpr int kNotes = 1815;
constexpr int kAskRemoveDevices = 5556; // devices removed
} // namespace ImportWindowText

// Makes a read-only table with catalogue headings, no row heading and a stretched last column;
// editing happens only through cell widgets placed into it.
QTableWidget* table(QWidget* parent, const QString& name, std::initializer_list<int> headings)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setColumnCount(static_cast<int>(headings.size()));
    QStringList labels;
    for (int h : headings)
        labels << catalogueText(h);
    t->setHorizontalHeaderLabels(labels);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the rows in view and a few hundred more; a longer cell further
    // down shows whole in its tooltip.
    t->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// An item that can be selected and read but not edited in place.
QTableWidgetItem* fixedItem(const QString& s)
{
    auto* item = new QTableWidgetItem(s);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
} // namespace

TFDeviceImport::TFDeviceImport(const LoRaDeviceList& current, const DeviceSheet& sheet, QWidget* parent,
                               const QString& sourceFile)
    : QDialog(parent)
    , m_current(current)
    , m_sheet(sheet)
    , m_sourceFile(sourceFile)
{
    setObjectName(QStringLiteral("FDeviceImport"));
    setWindowTitle(catalogueText(ImportWindowText::kTitle));
    setSizeGripEnabled(true);
    // The mapping is guessed from the sheet's headings before buildMapping reads it to preset the
    // drop-downs.
    m_request.mapping = ColumnMapping::recognise(m_sheet);

    Grid_Mapping = table(this, QStringLiteral("Grid_Mapping"), {ImportWindowText::kColumn, ImportWindowText::kField});
    Grid_Defaults = table(this, QStringLiteral("Grid_Defaults"),
                          {ImportWindowText::kField, ImportWindowText::kDefault});
    // Both run before Grid_Preview exists; refresh returns at once while Grid_Preview is null, so
    // this order does not lead to a plan over half-built controls.
    buildMapping();
    buildDefaults();

    GB_Mode = new QGroupBox(catalogueText(ImportWindowText::kMode), this);
    GB_Mode->setObjectName(QStringLiteral("GB_Mode"));
    RB_Append = new QRadioButton(catalogueText(LoRaWANText::kAppend), GB_Mode);
    RB_Append->setObjectName(QStringLiteral("RB_Append"));
    RB_Update = new QRadioButton(catalogueText(ImportWindowText::kUpdate), GB_Mode);
    RB_Update->setObjectName(QStringLiteral("RB_Update"));
    RB_Replace = new QRadioButton(catalogueText(LoRaWANText::kReplace), GB_Mode);
    RB_Replace->setObjectName(QStringLiteral("RB_Replace"));
    // Checked before toggled is connected, so this initial choice starts no replan.
    RB_Append->setChecked(true);
    auto* modes = new QVBoxLayout(GB_Mode);
    for (QRadioButton* b : {RB_Append, RB_Update, RB_Replace}) {
        modes->addWidget(b);
        // toggled fires for the button going off as well as the one going on; acting only on `on`
        // gives one replan per change of mode.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refresh();
        });
    }
    // A spreadsheet's CSV may be in its code page: detected, or chosen here.
    L_Encoding = new QLabel(this);
    L_Encoding->setObjectName(QStringLiteral("L_Encoding"));
    CB_Encoding = new QComboBox(this);
    CB_Encoding->setObjectName(QStringLiteral("CB_Encoding"));
    CB_Encoding->setEditable(true);
    // The list is editable, so character sets beyond these can be typed; the text is handed as it
    // stands to readDeviceSheet.
    CB_Encoding->addItems({QString(), QStringLiteral("UTF-8"), QStringLiteral("windows-1250"),
                           QStringLiteral("windows-1252"), QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-2")});
    // Only a sheet read from a file can be reread, and a TtsJson sheet never offers a choice of
    // character set.
    CB_Encoding->setEnabled(!m_sourceFile.isEmpty() && m_sheet.format != DeviceListFormat::TtsJson);
    // Every change of text, each typed letter included, rereads the whole file.
    connect(CB_Encoding, &QComboBox::currentTextChanged, this, &TFDeviceImport::rereadSource);
    ED_AddressFrom = new QLineEdit(this);
    ED_AddressFrom->setObjectName(QStringLiteral("ED_AddressFrom"));
    // Shows kFirstAssignedAddress as eight upper-case hexadecimal digits, padded with zeros: a
    // value of 0x1A2B would show as 00001A2B.
    ED_AddressFrom->setPlaceholderText(
        QStringLiteral("%1").arg(kFirstAssignedAddress, 8, 16, QLatin1Char('0')).toUpper());
    connect(ED_AddressFrom, &QLineEdit::textChanged, this, &TFDeviceImport::refresh);
    L_Unused = named<QLabel>(this, "L_Unused");
    L_Unused->setWordWrap(true);
    L_Unused->setTextFormat(Qt::PlainText);
    CB_SkipBad = new QCheckBox(catalogueText(ImportWindowText::kLeaveOutBadRows), this);
    CB_SkipBad->setObjectName(QStringLiteral("CB_SkipBad"));
    connect(CB_SkipBad, &QCheckBox::toggled, this, &TFDeviceImport::refresh);

    Grid_Preview = table(this, QStringLiteral("Grid_Preview"),
                         {ImportWindowText::kLine, DeviceColumnText::kNumber, DeviceColumnText::kDeviceEui,
                          DeviceColumnText::kDeviceName, DeviceColumnText::kActivationMethod,
                          DeviceColumnText::kDeviceAddress, ImportWindowText::kProblems, ImportWindowText::kNotes});
    L_Summary = named<QLabel>(this, "L_Summary");
    L_Summary->setTextFormat(Qt::PlainText);
    L_Summary->setWordWrap(true);

    Btn_OK = new QPushButton(catalogueText(LoRaWANText::kOk), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(catalogueText(LoRaWANText::kCancel), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(Btn_OK, &QPushButton::clicked, this, &TFDeviceImport::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(Grid_Mapping, 2);
    side->addWidget(Grid_Defaults, 1);
    side->addWidget(GB_Mode);
    side->addWidget(L_Encoding);
    side->addWidget(CB_Encoding);
    side->addWidget(new QLabel(catalogueText(ImportWindowText::kFirstAddress), this));
    side->addWidget(ED_AddressFrom);
    side->addWidget(L_Unused);
    side->addWidget(CB_SkipBad);
    auto* top = new QHBoxLayout;
    top->addLayout(side, 1);
    top->addWidget(Grid_Preview, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(L_Summary, 1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // The window opens at its last remembered size, or at 1100 by 600 the first time.
    rememberWindowSize(this, QSize(1100, 600));

    // The first plan is made once every control that refresh reads exists.
    refresh();
}

void TFDeviceImport::rereadSource()
{
    DeviceSheet sheet;
    // The file is read into a local sheet, so a failure leaves m_sheet and the mapping untouched;
    // the error takes the summary line and OK stays off until the next successful read or change.
    if (const Status read = readDeviceSheet(m_sourceFile, m_sheet.format, sheet, CB_Encoding->currentText()); !read) {
        L_Summary->setText(read.error);
        Btn_OK->setEnabled(false);
        return;
    }
    m_sheet = std::move(sheet);
    // The new sheet may have other columns, so the mapping is guessed afresh and the old
    // drop-downs are dropped.
    m_request.mapping = ColumnMapping::recognise(m_sheet);
    // m_fieldChoices must be emptied before buildMapping appends one box per column, or
    // markFieldsMappedTwice would also count the boxes of the previous sheet.
    m_fieldChoices.clear();
    Grid_Mapping->clearContents();
    buildMapping();
    refresh();
}

void TFDeviceImport::buildMapping()
{
    Grid_Mapping->setRowCount(static_cast<int>(m_sheet.columns.size()));
    for (int c = 0; c < m_sheet.columns.size(); ++c) {
        Grid_Mapping->setItem(c, 0, fixedItem(m_sheet.columns.at(c)));
        auto* choice = new QComboBox(Grid_Mapping);
        choice->setObjectName(QStringLiteral("CB_Map_%1").arg(c));
        // Field f is stored as data f at index f + 1; the empty first entry has data -1.
        choice->addItem(QString(), -1); // the column fills nothing
        for (int f = 0; f < kDeviceFieldCount; ++f)
            choice->addItem(catalogueText(deviceFieldInfo(deviceFieldAt(f)).heading), f);
        const auto target = m_request.mapping.target(c).field;
        // A column guessed as field 3 selects index 4; a column guessed as nothing selects the
        // empty entry at index 0.
        choice->setCurrentIndex(target ? static_cast<int>(*target) + 1 : 0);
        // Connected after the preset, so building the grid starts no replans; each box captures
        // its own column index.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c, choice] {
            const int f = choice->currentData().toInt();
            // Data -1 clears the column's target; any other value maps the column to that field.
            m_request.mapping.set(c, f < 0 ? std::nullopt : std::optional<DeviceField>(deviceFieldAt(f)));
            refresh();
        });
        Grid_Mapping->setCellWidget(c, 1, choice);
        m_fieldChoices << choice;
    }
    Grid_Mapping->resizeColumnToContents(0);
    // The drop-downs show their longest field name whole.
    Grid_Mapping->resizeColumnToContents(1);
}

void TFDeviceImport::buildDefaults()
{
    QList<DeviceField> fields;
    // Only fields for which acceptsDefault holds get a row for a default.
    for (int f = 0; f < kDeviceFieldCount; ++f)
        if (acceptsDefault(deviceFieldAt(f)))
            fields << deviceFieldAt(f);
    Grid_Defaults->setRowCount(static_cast<int>(fields.size()));
    for (int r = 0; r < fields.size(); ++r) {
        const DeviceFieldInfo& info = deviceFieldInfo(fields.at(r));
        Grid_Defaults->setItem(r, 0, fixedItem(catalogueText(info.heading)));
        auto* edit = new QLineEdit(Grid_Defaults);
        edit->setObjectName(QStringLiteral("ED_Default_%1").arg(QLatin1String(info.name)));
        // The placeholder shows the default the field gets when the edit is left blank.
        edit->setPlaceholderText(documentedDefault(fields.at(r)));
        connect(edit, &QLineEdit::textChanged, this, &TFDeviceImport::refresh);
        Grid_Defaults->setCellWidget(r, 1, edit);
        // refresh reads the defaults back through this map, field by field.
        m_defaultEdits.insert(fields.at(r), edit);
    }
    Grid_Defaults->resizeColumnToContents(0);
}

ImportMode TFDeviceImport::mode() const
{
    // The null checks keep mode() usable before the buttons are built.
    if (RB_Update && RB_Update->isChecked())
        return ImportMode::Update;
    if (RB_Replace && RB_Replace->isChecked())
        return ImportMode::Replace;
    return ImportMode::Append;
}

void TFDeviceImport::refresh()
{
    // Signals reach this during construction; until the preview table exists there is nothing to
    // show.
    if (!Grid_Preview)
        return; // still being built
    m_request.mode = mode();
    m_request.skipBad = CB_SkipBad->isChecked();
    // Defaults are rebuilt from scratch: a blank or whitespace-only edit gives no default, while
    // any other text is passed on untrimmed.
    m_request.defaults.clear();
    for (auto it = m_defaultEdits.cbegin(); it != m_defaultEdits.cend(); ++it)
        if (!it.value()->text().trimmed().isEmpty())
            m_request.defaults.insert(it.key(), it.value()->text());
    m_request.addressFrom = ED_AddressFrom->text();
    // The plan works on m_current, the dialog's own copy of the list, so planning as often as the
    // user changes something leaves the editor's list as it was.
    m_plan = planImport(m_current, m_sheet, m_request);
    showPreview();
    // Runs after showPreview, so that its warning replaces the summary line that showPreview
    // wrote.
    const bool twice = markFieldsMappedTwice();
    // OK must change something: a plan that imports nothing is no import.
    Btn_OK->setEnabled(m_plan.canApply() && !twice && m_plan.imported + m_plan.updated > 0);
}

void TFDeviceImport::showPreview()
{
    const Catalogue& texts = appState().catalogue;
    // Back to rows of one line; those with more lines are set below.
    Grid_Preview->setRowCount(0);
    Grid_Preview->setRowCount(static_cast<int>(m_plan.rows.size()));
    const int oneLine = Grid_Preview->verticalHeader()->defaultSectionSize();
    const int lineStep = Grid_Preview->fontMetrics().lineSpacing();
    for (int i = 0; i < m_plan.rows.size(); ++i) {
        const ImportRow& row = m_plan.rows.at(i);
        const auto lines = [&texts](const QList<ImportProblem>& list) {
            QStringList out;
            for (const ImportProblem& p : list)
                out << p.column + QStringLiteral(": ") + importMessageText(texts.format(p.failure), p);
            return out.join(QLatin1Char('\n'));
        };
        const QString problems = lines(row.problems);
        const QString notes = lines(row.notes);
        const QStringList cells{QString::number(row.line),
                                row.slot >= 0 ? QString::number(row.slot + 1) : QString(),
                                m_plan.device(i).FDeviceEUI,
                                m_plan.device(i).FDeviceName,
                                m_plan.device(i).FActMethod,
                                m_plan.device(i).FDevAdd,
                                problems,
                                notes};
        // The tooltip holds the problems, then the notes, with a line break between them when
        // there are both.
        const QString tip = notes.isEmpty() ? problems : problems.isEmpty() ? notes : problems + u'\n' + notes;
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = fixedItem(cells.at(c));
            item->setToolTip(tip);
            if (!row.problems.isEmpty())
                item->setForeground(row.leftOut ? Qt::gray : Qt::red);
            Grid_Preview->setItem(i, c, item);
        }
        // A row as tall as its most lines, counted rather than laid out:
        // laying out every cell of 1000 rows takes longer than the user may wait.
        if (const qsizetype lines = std::max(problems.count(u'\n'), notes.count(u'\n')); lines > 0)
            Grid_Preview->setRowHeight(i, oneLine + static_cast<int>(lines) * lineStep);
    }
    // Measured over kRowsMeasured rows only, as set in table().
    Grid_Preview->resizeColumnsToContents();
    QStringList unused;
    // Indexes of columns that fill no field, shown by their headings.
    for (qsizetype c : m_request.mapping.unused())
        unused << m_sheet.columns.at(c);
    L_Unused->setText(unused.isEmpty()
                          ? QString()
                          : catalogueText(ImportText::kUnusedColumns) + u' ' + unused.join(QStringLiteral(", ")));
    // The detected character set, when the sheet reports one, is added after the label.
    L_Encoding->setText(catalogueText(ImportWindowText::kCharacterSet)
                        + (m_sheet.encoding.isEmpty()
                               ? QString()
                               : u' ' + m_sheet.encoding + u' ' + catalogueText(ImportWindowText::kDetected)));
    // Nothing is imported yet: the line says what OK would do.
    L_Summary->setText(m_plan.refusal
                           ? texts.format(*m_plan.refusal)
                           : texts.format({kMsgWouldImport, {m_plan.imported, m_plan.updated, m_plan.skipped}}));
}

bool TFDeviceImport::markFieldsMappedTwice()
{
    // Counts, for each field index, how many columns map to it; unmapped boxes (-1) are not
    // counted.
    QHash<int, int> uses;
    for (const QComboBox* choice : std::as_const(m_fieldChoices))
        if (choice->currentData().toInt() >= 0)
            ++uses[choice->currentData().toInt()];
    bool any = false;
    for (QComboBox* choice : std::as_const(m_fieldChoices)) {
        // A box is marked only when its field is used more than once; every other box has its mark
        // cleared, so the marks go as soon as a clash is resolved.
        const bool twice = choice->currentData().toInt() >= 0 && uses.value(choice->currentData().toInt()) > 1;
        choice->setStyleSheet(twice ? QStringLiteral("QComboBox { color: red; }") : QString());
        choice->setToolTip(twice ? catalogueText(kMsgMappedTwice) : QString());
        any = any || twice;
    }
    if (any)
        L_Summary->setText(catalogueText(kMsgMappedTwice));
    return any;
}

void TFDeviceImport::Btn_OKClick()
{
    // Replans first so that OK judges what the controls show now.
    refresh();
    if (!Btn_OK->isEnabled())
        return;
    // Replace drops the devices the file lacks, rules and all: only when the user agrees.
    if (m_plan.removed > 0
        && !askYesNo(this, appState().catalogue.format({ImportWindowText::kAskRemoveDevices, {m_plan.removed}})))
        return;
    accept();
}
