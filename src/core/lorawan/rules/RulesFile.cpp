/*
 * Maps rules to and from a CSV sheet with one row per rule: DeviceEUI, Direction, then the columns
 * of kColumns. exportRules writes each in-use device's uplink rules and then its downlink rules,
 * with columns a direction does not use left blank. planRulesImport reads a parsed sheet back. It
 * finds each row's device by EUI and fills a rule from the columns its direction uses. It then
 * appends the rules in sheet order to a copy of the list, checking enabled ones with checkRule at
 * the place they will take.
 */
#include "core/lorawan/rules/RulesFile.h"

#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/bulk/CsvSheet.h"

#include <QHash>

namespace {
// The columns after DeviceEUI and Direction: the rule's field and the column
// of the editor's table that holds it in each direction (-1: not used there).
struct RuleColumn {
    const char* heading;
    // Each kColumns entry sets exactly one of text and flag; text fields are copied as strings,
    // flag fields read and written as Y or N.
    QString TRuleLoRa::*text;
    bool TRuleLoRa::*flag;
    // The editor table column of the field in each direction, matched against a check's fault
    // column; -1 when that direction lacks the field.
    int upColumn;
    int downColumn;
};
// The file's column order after the two key columns; export writes the fields in this order.
constexpr RuleColumn kColumns[] = {
    {"Enable", nullptr, &TRuleLoRa::FEnable, 1, 1},        {"Port", &TRuleLoRa::FPort, nullptr, 2, 2},
    {"StartTest", &TRuleLoRa::FStartTest, nullptr, 3, -1}, {"LenTest", &TRuleLoRa::FLenTest, nullptr, 4, -1},
    {"HexTest", nullptr, &TRuleLoRa::FHexTest, 5, -1},     {"ValueTest", &TRuleLoRa::FValueTest, nullptr, 6, -1},
    {"StartByte", &TRuleLoRa::FStartBit, nullptr, 7, 3},   {"NumberBytes", &TRuleLoRa::FNumBits, nullptr, 8, 4},
    {"OnChange", nullptr, &TRuleLoRa::FOnChange, -1, 5},   {"OnCommand", nullptr, &TRuleLoRa::FOnCMD, -1, 6},
    {"OnTimer", nullptr, &TRuleLoRa::FOnTimer, -1, 7},     {"Time", &TRuleLoRa::FTime, nullptr, -1, 8},
    {"PositionByte", &TRuleLoRa::FPosBit, nullptr, 9, 9},  {"Mnemonic", &TRuleLoRa::FMnemonic, nullptr, 10, 10},
};
const char* const kEuiHeading = "DeviceEUI";
const char* const kDirectionHeading = "Direction";

bool usedBy(const RuleColumn& c, bool uplink) { return (uplink ? c.upColumn : c.downColumn) >= 0; }

// The heading of the column a check's fault points at.
QString headingOfTableColumn(bool uplink, int tableColumn)
{
    for (const RuleColumn& c : kColumns)
        if ((uplink ? c.upColumn : c.downColumn) == tableColumn)
            return QString::fromLatin1(c.heading);
    return {};
}

// EUIs match regardless of surrounding blanks and letter case.
QString euiKey(const QString& eui) { return eui.trimmed().toUpper(); }
} // namespace

QStringList rulesFileHeadings()
{
    QStringList headings{QString::fromLatin1(kEuiHeading), QString::fromLatin1(kDirectionHeading)};
    for (const RuleColumn& c : kColumns)
        headings << QString::fromLatin1(c.heading);
    return headings;
}

QByteArray exportRules(const LoRaDeviceList& list)
{
    // The header row comes first, built from the same headings the import looks for.
    QList<QStringList> records{rulesFileHeadings()};
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        for (const bool uplink : {true, false}) {
            for (const TRuleLoRa& r : uplink ? d.UpLinkRules : d.DownLinkRules) {
                QStringList record{d.FDeviceEUI, uplink ? QStringLiteral("up") : QStringLiteral("down")};
                for (const RuleColumn& c : kColumns) {
                    // A column the direction does not use is written empty, so every record has a
                    // cell for every heading.
                    if (!usedBy(c, uplink))
                        record << QString();
                    else if (c.text)
                        record << r.*c.text;
                    else
                        record << QString::fromLatin1(r.*c.flag ? "Y" : "N");
                }
                records << record;
            }
        }
    }
    return writeCsvRecords(records);
}

RulesImportPlan planRulesImport(const LoRaDeviceList& list, const DeviceSheet& sheet, RulesMode mode, bool skipBad)
{
    RulesImportPlan plan;
    plan.leaveOut = skipBad;
    // Columns are found by heading, so their order in the file does not matter.
    const int euiColumn = sheet.column(QString::fromLatin1(kEuiHeading));
    const int directionColumn = sheet.column(QString::fromLatin1(kDirectionHeading));
    if (euiColumn < 0) {
        plan.refusal = CheckFailure{RulesText::kNoEuiColumn, {}};
        return plan;
    }
    if (directionColumn < 0) {
        plan.refusal = CheckFailure{RulesText::kNoDirectionColumn, {}};
        return plan;
    }
    // -1 for a heading the file lacks; cell then gives empty text for it.
    QList<int> columnOf;
    for (const RuleColumn& c : kColumns)
        columnOf << sheet.column(QString::fromLatin1(c.heading));

    QHash<QString, int> slotOf; // the first device in use with each EUI
    // Inserting the value already stored keeps the first slot when EUIs repeat.
    for (int slot = 0; slot < list.size(); ++slot)
        if (list[slot].inUse())
            slotOf.insert(euiKey(list[slot].FDeviceEUI), slotOf.value(euiKey(list[slot].FDeviceEUI), slot));

    const auto cell = [](const SheetRow& row, int column) { return column >= 0 ? row.cell(column) : QString(); };
    for (const SheetRow& sheetRow : sheet.rows) {
        RulesImportRow row;
        row.line = sheetRow.line;
        const auto problem = [&row](const QString& column, int entry) {
            row.problems << ImportProblem{column, CheckFailure{entry, {}}};
        };
        // A row whose EUI matches no device in use keeps slot -1 and is reported on the EUI
        // column.
        row.slot = slotOf.value(euiKey(cell(sheetRow, euiColumn)), -1);
        if (row.slot < 0)
            problem(sheet.columns.at(euiColumn), RulesText::kUnknownDevice);
        const QString direction = cell(sheetRow, directionColumn).trimmed().toLower();
        // Any direction other than "down" fills the uplink columns; anything but up or down is
        // also reported.
        row.uplink = direction != QLatin1String("down");
        if (direction != QLatin1String("up") && direction != QLatin1String("down"))
            problem(sheet.columns.at(directionColumn), RulesText::kBadDirection);
        for (size_t k = 0; k < std::size(kColumns); ++k) {
            const RuleColumn& c = kColumns[k];
            const int column = columnOf[static_cast<qsizetype>(k)];
            const QString value = cell(sheetRow, column);
            if (!usedBy(c, row.uplink))
                continue;
            // Text cells are stored as written, not trimmed.
            if (c.text) {
                row.value.*c.text = value;
                continue;
            }
            // Y and N match after trimming, in either case; an empty cell leaves the flag as
            // row.value had it; a non-empty cell means the column exists, so at(column) is in
            // range.
            const QString flag = value.trimmed().toUpper();
            if (flag == QLatin1String("Y"))
                row.value.*c.flag = true;
            else if (flag == QLatin1String("N"))
                row.value.*c.flag = false;
            else if (!flag.isEmpty())
                problem(sheet.columns.at(column), RulesText::kBadFlag);
        }
        plan.rows << row;
    }

    plan.result = list;
    // Each device any row names is cleared, even when that row has problems, before any rule is
    // added.
    if (mode == RulesMode::Replace) {
        for (const RulesImportRow& row : std::as_const(plan.rows)) {
            if (row.slot >= 0) {
                plan.result[row.slot].UpLinkRules.clear();
                plan.result[row.slot].DownLinkRules.clear();
            }
        }
    }
    // Each rule checked in the place it takes, with the editor's messages.
    for (RulesImportRow& row : plan.rows) {
        // Rows with problems add nothing, and a later row's rule takes the place they would have
        // had.
        if (!row.problems.isEmpty())
            continue;
        QList<TRuleLoRa>& rules = row.uplink ? plan.result[row.slot].UpLinkRules : plan.result[row.slot].DownLinkRules;
        // Reaching kMaxRules refuses the whole plan, not just the row.
        if (rules.size() >= TDeviceLoRa::kMaxRules) {
            plan.refusal = CheckFailure{row.uplink ? RulesText::kTooManyUplinks : RulesText::kTooManyDownlinks,
                                        {row.slot + 1, TDeviceLoRa::kMaxRules}};
            return plan;
        }
        // The 1-based number the rule gets in its table, passed to checkRule and kept in row.rule.
        const int number = static_cast<int>(rules.size()) + 1;
        // Disabled rules are appended without checks.
        if (row.value.FEnable) {
            if (auto fault = checkRule(row.value, row.uplink, row.slot + 1, number)) {
                // The fault's table column is turned back into the file heading for the report.
                const QString column = headingOfTableColumn(row.uplink, fault->place.column);
                row.problems << ImportProblem{column, *fault};
                continue;
            }
        }
        rules << row.value;
        row.rule = number;
    }
    // A row counts as imported only if it ended with no problems; a refusal returns before this
    // count, leaving both counts as they started.
    for (const RulesImportRow& row : std::as_const(plan.rows)) {
        if (row.problems.isEmpty())
            ++plan.imported;
        else
            ++plan.skipped;
    }
    return plan;
}
