#pragma once

#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceSheet.h"
#include "core/lorawan/rules/RuleLayout.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Rules as a CSV file: one record per rule, the device named by its EUI.
// Headings: DeviceEUI;Direction;Enable;Port;StartTest;LenTest;HexTest;ValueTest;
// StartByte;NumberBytes;OnChange;OnCommand;OnTimer;Time;PositionByte;Mnemonic.
// Direction is "up" or "down", flags Y or N; a column a direction does not use is empty.
QStringList rulesFileHeadings();

// Every rule of the devices in use, in slot order, uplinks before downlinks.
QByteArray exportRules(const LoRaDeviceList& list);

// One record of the file and the rule it gives.
struct RulesImportRow {
    int line = 0;
    int slot = -1; // device it belongs to; -1 when no device has its EUI
    bool uplink = true;
    int rule = 0; // 1-based place in the device's table afterwards; 0 when left out
    TRuleLoRa value;
    QList<ImportProblem> problems;
};

struct RulesImportPlan {
    std::optional<CheckFailure> refusal; // the file as a whole cannot be taken
    QList<RulesImportRow> rows;
    LoRaDeviceList result;
    int imported = 0;      // rows whose rule is in `result`
    int skipped = 0;       // rows with problems
    bool leaveOut = false; // rows with problems are left out rather than refusing the file

    bool canApply() const { return !refusal && (leaveOut || skipped == 0); }
};

// Brings the rules of `sheet` into a copy of `list`. Replace empties the rules
// of every device the file names before adding; rows with problems are left
// out with `skipBad`, otherwise any problem leaves the list unchanged.
RulesImportPlan planRulesImport(const LoRaDeviceList& list, const DeviceSheet& sheet, RulesMode mode, bool skipBad);
