/*
 * Lets the user copy one device's rules onto the target devices and see the result first. Each
 * change of template, mode, first position or stride makes refresh rebuild the request and pass
 * it, with the dialog's own copy of the device list and the diagnostic range, to planRuleLayout.
 * The plan's blocks and overlaps fill the preview. A refusal replaces the summary and disables OK.
 * Nothing outside the dialog changes; callers read plan() once it is accepted.
 */
#include "ui/lorawan/TFRulesApply.h"

#include "core/app/AppState.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/map/DataAreaMap.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/WidgetSetup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace RulesApplyText {
inline constexpr int kTitle = 2155;
inline constexpr int kTemplate = 2157; // device, targets
inline constexpr int kMode = 2158;
inline constexpr int kFirstPosition = 2159;
inline constexpr int kStride = 2160;
inline constexpr int kAutomatic = 2161;
inline constexpr int kUplinkBlock = 2162;       // device, first, last
inline constexpr int kDownlinkBlock = 2163;     // device, first, last
inline constexpr int kUplinkOverlap = 2164;     // device, rule, first, last, other device, other rule
inline constexpr int kDownlinkOverlap = 2165;   // device, rule, first, last, other device, other rule
inline constexpr int kDiagnosticOverlap = 2166; // device, rule, first, last
inline constexpr int kSummary = 2173;           // devices, overlaps
inline constexpr int kRulesOf = 2174;
} // namespace RulesApplyText

namespace {
// Packs a catalogue entry and its numbers as a CheckFailure, so the catalogue formats the dialog's
// lines the same way it formats check messages.
QString formatted(int entry, QList<qint64> args) { return appState().catalogue.format(CheckFailure{entry, args}); }

// An optional number field: empty means the automatic value.
std::optional<int> numberIn(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

TFRulesApply::TFRulesApply(const LoRaDeviceList& current, int templateSlot, const QList<int>& targets,
                           int diagnosticFirst, int diagnosticCount, QWidget* parent)
    : QDialog(parent)
    , m_current(current)
    , m_diagnosticFirst(diagnosticFirst)
    , m_diagnosticCount(diagnosticCount)
{
    using namespace RulesApplyText;
    setObjectName(QStringLiteral("FRulesApply"));
    setWindowTitle(catalogueText(kTitle));
    setSizeGripEnabled(true);
    m_request.targets = targets;

    L_Template = named<QLabel>(this, "L_Template");
    L_Template->setTextFormat(Qt::PlainText);
    // Any device with rules can give them; the one shown is offered first.
    CB_Template = named<QComboBox>(this, "CB_Template");
    // Items read as 1-based slot, name and trimmed EUI, such as "3: name (EUI)" for slot 2, while
    // the item data keeps the 0-based slot. A slot that is not in use is skipped, even when it is
    // the template slot.
    for (int slot = 0; slot < m_current.size(); ++slot) {
        const TDeviceLoRa& d = m_current[slot];
        if (d.inUse() && (slot == templateSlot || !d.UpLinkRules.isEmpty() || !d.DownLinkRules.isEmpty()))
            CB_Template->addItem(QStringLiteral("%1: %2 (%3)").arg(slot + 1).arg(d.FDeviceName, d.FDeviceEUI.trimmed()),
                                 slot);
    }
    // findData gives -1 when the template slot was not listed, so the first item is chosen
    // instead. With no items at all nothing is current, and refresh then sets templateSlot to -1.
    CB_Template->setCurrentIndex(std::max(0, CB_Template->findData(templateSlot)));
    // This is connected only after the current item is set, and the mode box only after its items
    // are added. Adding a first item emits currentIndexChanged, and refresh would then reach the
    // preview, summary and OK widgets before they exist.
    connect(CB_Template, &QComboBox::currentIndexChanged, this, &TFRulesApply::refresh);
    CB_Mode = named<QComboBox>(this, "CB_Mode");
    CB_Mode->addItems({catalogueText(LoRaWANText::kAppend), catalogueText(LoRaWANText::kReplace)});
    E_First_Position = named<QLineEdit>(this, "E_First_Position");
    E_Stride = named<QLineEdit>(this, "E_Stride");
    for (QLineEdit* e : {E_First_Position, E_Stride}) {
        e->setPlaceholderText(catalogueText(kAutomatic));
        // Typed numbers are limited to 0 up to the data area size. The validator is parented to
        // its field, which owns it.
        e->setValidator(new QIntValidator(0, DataAreaMap::kSize, e));
        connect(e, &QLineEdit::textChanged, this, &TFRulesApply::refresh);
    }
    connect(CB_Mode, &QComboBox::currentIndexChanged, this, &TFRulesApply::refresh);
    LB_Preview = named<QListWidget>(this, "LB_Preview");
    L_Summary = named<QLabel>(this, "L_Summary");
    L_Summary->setWordWrap(true);
    Btn_OK = named<QPushButton>(this, "Btn_OK");
    Btn_OK->setText(catalogueText(LoRaWANText::kOk));
    Btn_OK->setDefault(true);
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    Btn_Cancel->setText(catalogueText(LoRaWANText::kCancel));
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(catalogueText(kRulesOf), CB_Template);
    form->addRow(catalogueText(kMode), CB_Mode);
    form->addRow(catalogueText(kFirstPosition), E_First_Position);
    form->addRow(catalogueText(kStride), E_Stride);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Template);
    layout->addLayout(form);
    layout->addWidget(LB_Preview, 1);
    layout->addWidget(L_Summary);
    layout->addLayout(buttonsAtRight({Btn_OK, Btn_Cancel}));
    resize(640, 480);

    // No signal has run refresh yet, so this fills the preview for the first choices.
    refresh();
}

void TFRulesApply::refresh()
{
    using namespace RulesApplyText;
    m_request.templateSlot = CB_Template->currentData().isValid() ? CB_Template->currentData().toInt() : -1;
    // Index 1 is the second item added above, the replace text; any other index appends.
    m_request.mode = CB_Mode->currentIndex() == 1 ? RulesMode::Replace : RulesMode::Append;
    m_request.firstPosition = numberIn(E_First_Position);
    m_request.stride = numberIn(E_Stride);
    m_plan = planRuleLayout(m_current, m_request, m_diagnosticFirst, m_diagnosticCount);

    L_Template->setText(formatted(kTemplate, {m_request.templateSlot + 1, m_plan.targets.size()}));
    LB_Preview->clear();
    for (const LaidOutBlock& b : m_plan.blocks)
        LB_Preview->addItem(formatted(b.uplink ? kUplinkBlock : kDownlinkBlock, {b.slot + 1, b.first, b.last}));
    for (const RuleOverlap& o : m_plan.overlaps) {
        // An overlap whose otherSlot is below 0 gets the diagnostic message with four numbers. The
        // others also name the other device and its rule, with the uplink or downlink text chosen
        // by the overlap's direction.
        const QString line = o.otherSlot < 0
                                 ? formatted(kDiagnosticOverlap, {o.slot + 1, o.rule, o.first, o.last})
                                 : formatted(o.uplink ? kUplinkOverlap : kDownlinkOverlap,
                                             {o.slot + 1, o.rule, o.first, o.last, o.otherSlot + 1, o.otherRule});
        auto* item = new QListWidgetItem(line, LB_Preview);
        item->setForeground(Qt::red);
    }
    L_Summary->setText(m_plan.refusal ? appState().catalogue.format(*m_plan.refusal)
                                      : formatted(kSummary, {m_plan.targets.size(), m_plan.overlaps.size()}));
    // While the plan is refused, OK stays disabled, so OK can only accept a plan without a
    // refusal.
    Btn_OK->setEnabled(!m_plan.refusal);
}
