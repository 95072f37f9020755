/*
 * Maps each rule field to a grid column through a per-direction list of member-pointer pairs, with
 * one pointer of each pair set. Text fields are copied as they stand, and flags become "Y" or "N".
 * Shown rules fill rows from row 1 down. Reading stops at the first stop row, so a blank row cuts
 * off every rule below it.
 */
#include "core/lorawan/table/RuleTable.h"

#include "core/app/RowClipboard.h"

#include <array>

namespace {
using Columns = std::array<std::pair<QString TRuleLoRa::*, bool TRuleLoRa::*>, RuleTable::kDataCols>;

// Columns 1..10 of each direction: a text field or a check-box flag.
const Columns kUplinkColumns = {{
    {nullptr, &TRuleLoRa::FEnable},
    {&TRuleLoRa::FPort, nullptr},
    {&TRuleLoRa::FStartTest, nullptr},
    {&TRuleLoRa::FLenTest, nullptr},
    {nullptr, &TRuleLoRa::FHexTest},
    {&TRuleLoRa::FValueTest, nullptr},
    {&TRuleLoRa::FStartBit, nullptr},
    {&TRuleLoRa::FNumBits, nullptr},
    {&TRuleLoRa::FPosBit, nullptr},
    {&TRuleLoRa::FMnemonic, nullptr},
}};

// Downlink has no test columns; its flags are the three On... triggers.
const Columns kDownlinkColumns = {{
    {nullptr, &TRuleLoRa::FEnable},
    {&TRuleLoRa::FPort, nullptr},
    {&TRuleLoRa::FStartBit, nullptr},
    {&TRuleLoRa::FNumBits, nullptr},
    {nullptr, &TRuleLoRa::FOnChange},
    {nullptr, &TRuleLoRa::FOnCMD},
    {nullptr, &TRuleLoRa::FOnTimer},
    {&TRuleLoRa::FTime, nullptr},
    {&TRuleLoRa::FPosBit, nullptr},
    {&TRuleLoRa::FMnemonic, nullptr},
}};

const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

// Case-insensitive, so "y" is true. Any other text, empty included, is false.
bool flagOf(const QString& text) { return text.toUpper() == kYes; }

const Columns& columnsOf(RuleTable::Direction d)
{
    return d == RuleTable::Direction::Uplink ? kUplinkColumns : kDownlinkColumns;
}
} // namespace

RuleTable::RuleTable(Direction direction)
    : m_direction(direction)
    , m_grid(kRows, kCols)
{
    clear();
}

bool RuleTable::isCheckColumn(int col) const
{
    // Column 0 and columns out of range are never check columns.
    return col >= 1 && col < kCols && columnsOf(m_direction)[col - 1].second != nullptr;
}

void RuleTable::clear()
{
    const Columns& cols = columnsOf(m_direction);
    for (int r = 1; r < kRows; ++r) {
        m_grid.setText(r, 0, QString::number(r));
        for (int c = 1; c < kCols; ++c) {
            const bool check = cols[c - 1].second != nullptr;
            m_grid.setText(r, c, check ? (c == ColEnable ? kYes : kNo) : QString());
        }
    }
}

void RuleTable::showRules(const QList<TRuleLoRa>& rules)
{
    const Columns& cols = columnsOf(m_direction);
    // At most 1024 rules are shown. Rows below the last rule keep their content, so callers clear
    // the table first, as Show_Rules_Data does.
    const int n = std::min<qsizetype>(rules.size(), kRows - 1);
    for (int k = 0; k < n; ++k) {
        const TRuleLoRa& rule = rules[k];
        for (int c = 1; c < kCols; ++c) {
            const auto& [text, flag] = cols[c - 1];
            m_grid.setText(k + 1, c, flag ? (rule.*flag ? kYes : kNo) : rule.*text);
        }
    }
}

bool RuleTable::isStopRow(int row) const
{
    if (!m_grid.text(row, ColPort).trimmed().isEmpty())
        return false;
    // An uplink row with a blank Port but Start Test "0" still counts as a rule.
    return m_direction == Direction::Downlink || m_grid.text(row, ColStartTest).trimmed().isEmpty();
}

QList<TRuleLoRa> RuleTable::rules() const
{
    const Columns& cols = columnsOf(m_direction);
    QList<TRuleLoRa> out;
    // Rules in rows 1 and 3 with row 2 blank give one rule, because row 3 is never read.
    for (int r = 1; r < kRows && !isStopRow(r); ++r) {
        TRuleLoRa rule;
        for (int c = 1; c < kCols; ++c) {
            const auto& [text, flag] = cols[c - 1];
            if (flag)
                rule.*flag = flagOf(m_grid.text(r, c));
            else
                rule.*text = m_grid.text(r, c);
        }
        out.append(rule);
    }
    return out;
}

bool RuleTable::rowUsed(int row) const
{
    // Check columns always hold Y or N, so they alone never make a row used.
    for (int c = 1; c < kCols; ++c)
        if (!isCheckColumn(c) && !m_grid.text(row, c).trimmed().isEmpty())
            return true;
    return false;
}

void RuleTable::copyRow(int row, RowClipboard& clip) const
{
    clip.clear();
    for (int c = 1; c < kCols; ++c) {
        clip.cells.append(m_grid.text(row, c));
        clip.isCheck.append(isCheckColumn(c));
    }
}

void RuleTable::pasteRow(int row, const RowClipboard& clip)
{
    // A short clipboard leaves the remaining cells empty.
    for (int c = 1; c < kCols; ++c)
        m_grid.setText(row, c, clip.cells.value(c - 1));
}

void RuleTable::insertRow(int row)
{
    if (row < 1 || row >= kRows)
        return;
    m_grid.moveRowsDown(row);
    // The other check boxes get empty text, not "N"; flagOf still reads that as false.
    for (int c = 1; c < kCols; ++c)
        m_grid.setText(row, c, c == ColEnable ? kYes : QString());
}

void RuleTable::deleteRow(int row)
{
    if (row < 1 || row >= kRows)
        return;
    m_grid.moveRowsUp(row);
    // Enable is emptied too, unlike in clear. With Port blank, the row is a stop row.
    for (int c = 1; c < kCols; ++c)
        m_grid.setText(m_grid.lastRow(), c, QString());
}
