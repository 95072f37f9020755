/*
 * Turns a DataAreaMap into cell colours, legend counts and tooltips for the grid, and turns clicks
 * back into rules. setMap stores the map, computes one colour per byte through colourOf and
 * refreshes the legend. Set_Lang retitles the window and rebuilds the legend texts from the
 * catalogue. The grid asks byteToolTip for each tooltip, and a click passes through ruleOfByte to
 * the ruleChosen signal with the rule's device, direction and number.
 */
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/common/CatalogueText.h"

#include "core/app/AppState.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/lorawan/table/ColumnText.h"
#include "ui/lorawan/DataAreaGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kMsgByte = 5579;
constexpr int kMsgDeviceRule = 5580;
constexpr int kMsgWritten = 5581;
constexpr int kMsgRead = 5582;
constexpr int kMsgOverlap = 5583;
constexpr int kMsgDiagnostic = 5584;

// The label's own background is filled with the legend colour, so the label itself serves as the
// colour sample; updateLegend sets its text later.
QLabel* legendLabel(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, colour);
    l->setPalette(pal);
    l->setMargin(3);
    return l;
}
} // namespace

const QColor DataAreaWindow::kWritten{120, 170, 240};
const QColor DataAreaWindow::kRead{140, 215, 140};
const QColor DataAreaWindow::kBoth{90, 190, 190};
const QColor DataAreaWindow::kOverlap{235, 80, 70};
const QColor DataAreaWindow::kDiagnostic{240, 190, 90};
const QColor DataAreaWindow::kDisabled{225, 225, 225};
const QColor DataAreaWindow::kFree{Qt::white};

DataAreaWindow::DataAreaWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FData_Area"));
    m_grid = new DataAreaGrid(this);
    m_grid->setToolTipSource([this](int byte) { return byteToolTip(byte); });
    connect(m_grid, &DataAreaGrid::byteClicked, this, &DataAreaWindow::onByteClicked);

    auto* legend = new QHBoxLayout;
    L_Written = legendLabel(this, QStringLiteral("L_Written"), kWritten);
    L_Read = legendLabel(this, QStringLiteral("L_Read"), kRead);
    L_Both = legendLabel(this, QStringLiteral("L_Both"), kBoth);
    L_Overlap = legendLabel(this, QStringLiteral("L_Overlap"), kOverlap);
    L_Diagnostic = legendLabel(this, QStringLiteral("L_Diagnostic"), kDiagnostic);
    for (QLabel* l : {L_Written, L_Read, L_Both, L_Overlap, L_Diagnostic})
        legend->addWidget(l);
    legend->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(legend);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called here once, so the title and the counts of the default map show before any setMap.
    Set_Lang();
}

void DataAreaWindow::Set_Lang()
{
    setWindowTitle(catalogueText(LoRaWANText::kDataArea));
    updateLegend();
}

void DataAreaWindow::updateLegend()
{
    const DataAreaMap::Summary s = m_map.summary();
    // Each legend text carries its count in brackets, so a label with 12 bytes reads as the label
    // followed by (12).
    const auto counted = [](const QString& label, int n) { return QStringLiteral("%1 (%2)").arg(label).arg(n); };
    L_Written->setText(counted(catalogueText(kMsgWritten), s.written));
    L_Read->setText(counted(catalogueText(kMsgRead), s.read));
    L_Both->setText(counted(catalogueText(kMsgWritten) + QStringLiteral(" + ") + catalogueText(kMsgRead), s.both));
    L_Overlap->setText(counted(catalogueText(kMsgOverlap), s.overlap));
    L_Diagnostic->setText(counted(catalogueText(kMsgDiagnostic), s.diagnostic));
}

void DataAreaWindow::setMap(DataAreaMap map)
{
    m_map = std::move(map);
    // One colour per map byte; the grid pads or cuts the vector to its own cell count.
    std::vector<QColor> colours(DataAreaMap::kSize);
    for (int b = 0; b < DataAreaMap::kSize; ++b)
        colours[static_cast<size_t>(b)] = colourOf(b);
    m_grid->setColours(std::move(colours));
    updateLegend();
}

// Precedence runs overlap, then written and read, then written, then read, then diagnostic. A byte
// touched only by disabled rules is kDisabled, and any other byte is kFree. A byte with a writer,
// a reader and an overlap therefore gets kOverlap.
QColor DataAreaWindow::colourOf(int byte) const
{
    const size_t writers = m_map.writers(byte).size();
    const bool read = !m_map.readers(byte).empty();
    if (m_map.overlap(byte))
        return kOverlap;
    if (writers && read)
        return kBoth;
    if (writers)
        return kWritten;
    if (read)
        return kRead;
    if (m_map.diagnostic(byte))
        return kDiagnostic;
    return m_map.inactive(byte).empty() ? kFree : kDisabled;
}

QString DataAreaWindow::byteToolTip(int byte) const
{
    QStringList lines{appState().catalogue.format(CheckFailure{kMsgByte, {byte}})};
    // Adds a heading and one line per rule index. Each line shows the device and rule numbers, the
    // non-blank device name and mnemonic in brackets, and the Enable column heading with N for an
    // inactive rule. An empty list adds nothing, not even the heading.
    const auto section = [&](const QString& heading, std::span<const int> rules) {
        if (rules.empty())
            return;
        lines << heading + QLatin1Char(':');
        for (int i : rules) {
            const MapRule& r = m_map.rules()[i];
            QString line = QStringLiteral("  ")
                           + appState().catalogue.format(CheckFailure{kMsgDeviceRule, {r.device, r.rule}});
            QStringList names;
            for (const QString& n : {r.deviceName, r.mnemonic})
                if (!n.trimmed().isEmpty())
                    names << n.trimmed();
            if (!names.isEmpty())
                line += QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
            if (!r.active)
                line += QStringLiteral(" [%1: N]").arg(catalogueText(DeviceColumnText::kEnable));
            lines << line;
        }
    };
    section(catalogueText(kMsgWritten), m_map.writers(byte));
    section(catalogueText(kMsgRead), m_map.readers(byte));
    std::vector<int> up;
    std::vector<int> down;
    // Inactive rules are split by direction, so they are listed under the uplink or the downlink
    // heading.
    for (int i : m_map.inactive(byte))
        (m_map.rules()[i].uplink ? up : down).push_back(i);
    section(catalogueText(LoRaWANText::kUplinkRules), up);
    section(catalogueText(LoRaWANText::kDownlinkRules), down);
    if (m_map.overlap(byte))
        lines << catalogueText(kMsgOverlap);
    if (m_map.diagnostic(byte))
        lines << catalogueText(kMsgDiagnostic);
    return lines.join(QLatin1Char('\n'));
}

int DataAreaWindow::ruleOfByte(int byte) const
{
    for (const std::span<const int> list : {m_map.writers(byte), m_map.readers(byte), m_map.inactive(byte)})
        if (!list.empty())
            return list.front();
    return -1;
}

void DataAreaWindow::onByteClicked(int byte)
{
    const int i = ruleOfByte(byte);
    // A click on a free byte emits nothing, so the editor's selection stays as it was.
    if (i < 0)
        return;
    const MapRule& r = m_map.rules()[i];
    emit ruleChosen(r.device, r.uplink, r.rule);
}
