/*
 * Implements the "rules" subcommand's actions: apply, import and export, on a project's LoRaWAN
 * device list. Apply copies the rules of one device, found by EUI, to targets chosen by --to,
 * --to-all or --match. It lays them out with planRuleLayout against the diagnostic block and
 * refuses to write when overlaps remain, unless --dry-run is given. Import plans rows from a CSV
 * sheet and reports each row's problems. Apply and import open the project with a ProjectWriteLock
 * held until return and save through checkAndSave. Core messages are formatted with one shared
 * catalogue of default texts.
 */
#include "CliCommon.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliProject.h"
#include "Commands.h"

#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/lorawan/rules/RuleLayout.h"
#include "core/lorawan/rules/RulesFile.h"
#include "core/map/DataAreaMap.h"
#include "core/projects/ProjectLock.h"
#include "core/texts/Catalogue.h"

#include <QDir>

#include <optional>

namespace {
// Fixes the command name so every usage message names "rules".
int usageError(const QString& why) { return cli::usageError("rules", why); }

// Prints the reason and returns kExitFailed, for errors that are not about the arguments.
int failure(const QString& why)
{
    cli::printError("rules", why);
    return cli::kExitFailed;
}

// Messages as the editor shows them: the built-in English texts.
const Catalogue& texts()
{
    // Built once, on first use; initialising a function-local static is thread-safe from C++11.
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.Fill_Default_Texts();
        return c;
    }();
    return catalogue;
}

// Exact, case-sensitive match; on unknown text it returns false and leaves mode unchanged.
bool parseMode(const QString& text, RulesMode& mode)
{
    if (text == QLatin1String("append"))
        mode = RulesMode::Append;
    else if (text == QLatin1String("replace"))
        mode = RulesMode::Replace;
    else
        return false;
    return true;
}

// Apply and import pass a lock slot; export passes none and so opens without one.
int openProject(const QString& argument, cli::LoadedProject& out, std::optional<ProjectWriteLock>* lock = nullptr)
{
    return cli::openProject("rules", argument, QStringLiteral("its one device's rules are edited in the editor"), out,
                            lock);
}

// The checks of the editor's OK, then the file as OK writes it.
int checkAndSave(const QString& gatewayFile, const LoRaDeviceList& list, bool dryRun)
{
    // Check_Data returns a fault only when the list fails; its text comes from the catalogue.
    if (const auto fault = Check_Data(list, true))
        return failure(texts().format(*fault));
    // A dry run still runs the checks, so it reports every fault a real save would hit.
    if (!dryRun) {
        if (const Status saved = Save_Configuration(gatewayFile, list); !saved)
            return failure(saved.error);
    }
    return 0;
}

// The first device in use with this EUI (any case, blanks around ignored); -1 when none.
int slotOfEui(const LoRaDeviceList& list, const QString& eui)
{
    // With duplicate EUIs, the lowest slot wins; e.g. " ab12 " matches a device whose EUI is
    // "AB12".
    for (int slot = 0; slot < list.size(); ++slot)
        if (list[slot].inUse() && list[slot].FDeviceEUI.trimmed().compare(eui.trimmed(), Qt::CaseInsensitive) == 0)
            return slot;
    return -1;
}

QString deviceLabel(const LoRaDeviceList& list, int slot)
{
    // Slots are zero-based, but labels count from 1: slot 0 prints "device 1 (EUI)".
    return QStringLiteral("device %1 (%2)").arg(slot + 1).arg(list[slot].FDeviceEUI.trimmed());
}

QString ruleLabel(bool uplink, int rule)
{
    // For example, ruleLabel(false, 3) gives "downlink rule 3".
    return QStringLiteral("%1 rule %2").arg(uplink ? QStringLiteral("uplink") : QStringLiteral("downlink")).arg(rule);
}

int applyRules(const QStringList& args)
{
    cli::ParsedArguments a;
    // Options paired with true take a value; --to and --match may be repeated.
    if (!cli::parseCommandArguments("rules", args,
                                    {{"--from", true},
                                     {"--to", true},
                                     {"--to-all", false},
                                     {"--match", true},
                                     {"--mode", true},
                                     {"--first-position", true},
                                     {"--stride", true},
                                     {"--dry-run", false}},
                                    a))
        return cli::kExitUsage;
    if (a.positional.size() != 1)
        return usageError(QStringLiteral("apply takes PROJECT_DIR"));
    const QString from = a.last(QStringLiteral("--from"));
    if (from.isEmpty())
        return usageError(QStringLiteral("--from names the device whose rules are applied"));
    const QStringList to = a.all(QStringLiteral("--to"));
    const QString match = a.last(QStringLiteral("--match"));
    const bool toAll = a.has(QStringLiteral("--to-all"));
    // Exactly one selector must be given. --match is counted by presence, so "--match ''" still
    // counts, and "--to X --to-all" sums to 2 and is refused.
    if (int(!to.isEmpty()) + int(toAll) + int(a.all(QStringLiteral("--match")).size() > 0) != 1)
        return usageError(QStringLiteral("give the devices with one of --to, --to-all and --match"));

    RuleLayoutRequest request;
    // Append is the default when --mode is absent.
    if (!parseMode(a.last(QStringLiteral("--mode"), QStringLiteral("append")), request.mode))
        return usageError(QStringLiteral("unknown mode %1").arg(a.last(QStringLiteral("--mode"))));
    // An absent option is skipped, leaving that field of the request at its default.
    for (const char* name : {"--first-position", "--stride"}) {
        const QString text = a.last(QString::fromLatin1(name));
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            return usageError(QStringLiteral("%1 takes a number: %2").arg(QString::fromLatin1(name), text));
        (qstrcmp(name, "--stride") == 0 ? request.stride : request.firstPosition) = value;
    }

    // The lock lives until the function returns, spanning planning and saving.
    std::optional<ProjectWriteLock> lock;
    cli::LoadedProject loaded;
    if (const int rc = openProject(a.positional.at(0), loaded, &lock); rc != 0)
        return rc;
    const LoRaDeviceList& list = loaded.list;
    const QString& gatewayFile = loaded.gatewayFile;
    const LoRaWANModeSettings& mode = loaded.mode;
    request.templateSlot = slotOfEui(list, from);
    if (request.templateSlot < 0)
        return failure(QStringLiteral("no device in use has the Device EUI %1").arg(from));
    // Each --to may carry comma-separated EUIs, so "--to a,b --to c" yields three targets; one
    // unknown EUI stops the command before anything is written.
    for (const QString& part : to) {
        for (const QString& eui : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int slot = slotOfEui(list, eui);
            if (slot < 0)
                return failure(QStringLiteral("no device in use has the Device EUI %1").arg(eui.trimmed()));
            request.targets << slot;
        }
    }
    // With --to, toAll is false and match is empty, so this loop adds nothing; --match compares
    // the device name and the mnemonic, ignoring case.
    for (int slot = 0; slot < list.size(); ++slot) {
        const TDeviceLoRa& d = list[slot];
        if (d.inUse()
            && (toAll
                || (!match.isEmpty()
                    && (d.FDeviceName.contains(match, Qt::CaseInsensitive)
                        || d.FMnemonic.contains(match, Qt::CaseInsensitive)))))
            request.targets << slot;
    }

    // The map is built from the unchanged list so that the plan can see where the diagnostic block
    // lies.
    const DataAreaMap before = DataAreaMap::build(list, true, mode.diagnosticPosition);
    const RuleLayoutPlan plan = planRuleLayout(list, request, before.diagnosticFirst(), before.diagnosticCount());
    if (plan.refusal)
        return failure(texts().format(*plan.refusal));

    cli::Output out;
    // Each laid-out block is listed before any overlap, so a dry run shows the whole plan.
    for (const LaidOutBlock& b : plan.blocks)
        out << deviceLabel(list, b.slot) << ": " << (b.uplink ? "uplink" : "downlink") << " bytes " << b.first << "-"
            << b.last << "\n";
    for (const RuleOverlap& o : plan.overlaps) {
        out << "overlap: " << deviceLabel(list, o.slot) << " " << ruleLabel(o.uplink, o.rule) << ", bytes " << o.first
            << "-" << o.last << ": ";
        // A negative otherSlot marks an overlap with the diagnostic block rather than with another
        // device's rule.
        if (o.otherSlot < 0)
            out << "the diagnostic block\n";
        else
            out << deviceLabel(list, o.otherSlot) << " " << ruleLabel(o.uplink, o.otherRule) << "\n";
    }
    const bool dryRun = a.has(QStringLiteral("--dry-run"));
    // Output is finished first so that the plan printed above appears before the error, whose exit
    // code wins.
    if (!plan.overlaps.isEmpty() && !dryRun) {
        out.finish("rules");
        return failure(QStringLiteral("%1 overlaps: nothing written (--first-position and --stride move the rules)")
                           .arg(plan.overlaps.size()));
    }
    // plan.result is the list with the rules applied; it is checked, then saved unless this is a
    // dry run.
    if (const int rc = checkAndSave(gatewayFile, plan.result, dryRun); rc != 0)
        return rc;
    out << (dryRun ? "would apply to " : "applied to ") << plan.targets.size() << " devices\n";
    return out.finish("rules");
}

// Imports rules from a CSV sheet into the project named first, reading the file named second.
int importRules(const QStringList& args)
{
    cli::ParsedArguments a;
    if (!cli::parseCommandArguments(
            "rules", args, {{"--mode", true}, {"--encoding", true}, {"--dry-run", false}, {"--skip-bad", false}}, a))
        return cli::kExitUsage;
    if (a.positional.size() != 2)
        return usageError(QStringLiteral("import takes PROJECT_DIR and FILE"));
    RulesMode mode = RulesMode::Append;
    if (!parseMode(a.last(QStringLiteral("--mode"), QStringLiteral("append")), mode))
        return usageError(QStringLiteral("unknown mode %1").arg(a.last(QStringLiteral("--mode"))));

    std::optional<ProjectWriteLock> lock;
    cli::LoadedProject loaded;
    if (const int rc = openProject(a.positional.at(0), loaded, &lock); rc != 0)
        return rc;
    const LoRaDeviceList& list = loaded.list;
    const QString& gatewayFile = loaded.gatewayFile;
    const QString file = QDir::toNativeSeparators(a.positional.at(1));
    DeviceSheet sheet;
    // The format is fixed to CSV; the encoding is empty when --encoding is not given.
    if (const Status read = readDeviceSheet(file, DeviceListFormat::Csv, sheet, a.last(QStringLiteral("--encoding")));
        !read)
        return failure(read.error);
    const RulesImportPlan plan = planRulesImport(list, sheet, mode, a.has(QStringLiteral("--skip-bad")));
    if (plan.refusal)
        return failure(file + QStringLiteral(": ") + texts().format(*plan.refusal));
    QTextStream err(stderr);
    // Each problem goes on one stderr line as file:line: column: message; the flush puts them
    // ahead of the summary error.
    for (const RulesImportRow& row : plan.rows)
        for (const ImportProblem& p : row.problems)
            err << file << ":" << row.line << ": " << p.column << ": " << cli::oneLine(texts().format(p.failure))
                << "\n";
    err.flush();
    // Without --skip-bad, any problem row stops the whole import; the count of skipped rows is
    // reported.
    if (!plan.canApply())
        return failure(
            QStringLiteral("%1 rows with problems: nothing imported (--skip-bad leaves them out)").arg(plan.skipped));
    if (const int rc = checkAndSave(gatewayFile, plan.result, a.has(QStringLiteral("--dry-run"))); rc != 0)
        return rc;
    cli::Output out;
    out << "imported " << plan.imported << ", skipped " << plan.skipped << "\n";
    return out.finish("rules");
}

// With no --output, an empty path is handed to writeResult.
int exportRulesCommand(const QStringList& args)
{
    cli::ParsedArguments a;
    if (!cli::parseCommandArguments("rules", args, {{"--output", true}}, a))
        return cli::kExitUsage;
    if (a.positional.size() != 1)
        return usageError(QStringLiteral("export takes PROJECT_DIR"));
    cli::LoadedProject loaded;
    if (const int rc = openProject(a.positional.at(0), loaded); rc != 0)
        return rc;
    const QByteArray data = exportRules(loaded.list);
    return cli::writeResult("rules", a.last(QStringLiteral("--output")), data);
}
} // namespace

// Dispatches on the first argument and passes the rest on; e.g. "rules apply proj --to-all" calls
// applyRules with ["proj", "--to-all"].
int cmdRules(const QStringList& args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("apply, import or export is missing"));
    const QString& action = args.first();
    if (action == QLatin1String("apply"))
        return applyRules(args.mid(1));
    if (action == QLatin1String("import"))
        return importRules(args.mid(1));
    if (action == QLatin1String("export"))
        return exportRulesCommand(args.mid(1));
    return usageError(QStringLiteral("unknown action %1").arg(action));
}
