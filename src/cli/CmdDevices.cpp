/*
 * Runs the devices command, dispatching to import or export by its first argument. Import
 * validates its options before touching the project. It then opens the project under its write
 * lock and reads the sheet. Column mapping is recognised first and then overridden by each --map.
 * Import plans the rows, prints every row's problems and notes, and saves only when the plan
 * applies, passes Check_Data and --dry-run is absent. Export reads the list without a lock and
 * writes the chosen format to a file or standard output.
 */
#include "CliCommon.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliProject.h"
#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "core/projects/ProjectLock.h"
#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
int usageError(const QString& why) { return cli::usageError("devices", why); }

int failure(const QString& why)
{
    cli::printError("devices", why);
    return cli::kExitFailed;
}

// Both actions share the END NODE refusal text. Only import passes a lock.
int openProject(const QString& argument, cli::LoadedProject& out, std::optional<ProjectWriteLock>* lock = nullptr)
{
    return cli::openProject("devices", argument, QStringLiteral("it has no device list to import or export"), out,
                            lock);
}

int importDevices(const QStringList& args)
{
    cli::ParsedArguments o;
    if (!cli::parseCommandArguments("devices", args,
                                    {{"--format", true},
                                     {"--map", true},
                                     {"--default", true},
                                     {"--mode", true},
                                     {"--address-from", true},
                                     {"--encoding", true},
                                     {"--skip-bad", false},
                                     {"--dry-run", false}},
                                    o))
        return cli::kExitUsage;
    // The two plain arguments are the project folder and then the sheet file.
    if (o.positional.size() != 2)
        return usageError(QStringLiteral("import takes PROJECT_DIR and FILE"));
    DeviceListFormat format = DeviceListFormat::Auto;
    // Without --format the text "auto" is parsed. The error echoes what was given.
    if (!parseDeviceListFormat(o.last(QStringLiteral("--format"), QStringLiteral("auto")), format))
        return usageError(QStringLiteral("unknown format %1").arg(o.last(QStringLiteral("--format"), {})));
    ImportRequest request;
    const QString mode = o.last(QStringLiteral("--mode"), QStringLiteral("append"));
    // Without --mode the import appends.
    if (mode == QLatin1String("append"))
        request.mode = ImportMode::Append;
    else if (mode == QLatin1String("update"))
        request.mode = ImportMode::Update;
    else if (mode == QLatin1String("replace"))
        request.mode = ImportMode::Replace;
    else
        return usageError(QStringLiteral("unknown mode %1").arg(mode));
    request.skipBad = o.flags.contains(QStringLiteral("--skip-bad"));
    request.addressFrom = o.last(QStringLiteral("--address-from"), {});
    {
        // Addresses are assigned into an empty throwaway list, so only the --address-from text is
        // judged, and before any project file is read.
        LoRaDeviceList probe;
        bool ok = true;
        assignDeviceAddresses(probe, {}, request.addressFrom, ok);
        if (!ok)
            return usageError(QStringLiteral("--address-from takes a Device Address of 8 hexadecimal digits: %1")
                                  .arg(request.addressFrom));
    }
    // The --default values are checked in argument order, and the first bad one ends the command
    // with a usage error.
    for (const auto& [name, value] : o.values) {
        if (name != QLatin1String("--default"))
            continue;
        QString field, v;
        // deviceFieldByName is asked only when the text splits. "Class=A" gives the field name
        // "Class" and the value "A".
        const auto f = cli::splitPair(value, field, v) ? deviceFieldByName(field) : std::nullopt;
        if (!f || !acceptsDefault(*f))
            return usageError(QStringLiteral("--default takes ActivationMethod, Class, RX2_Datarate, DiagTimeOut "
                                             "or JoinEUI, then = and the value: %1")
                                  .arg(value));
        request.defaults.insert(*f, v);
    }

    const QString file = QDir::toNativeSeparators(o.positional.at(1));
    // The lock lives in this scope, so it stays held until the function returns, after the save.
    std::optional<ProjectWriteLock> lock;
    cli::LoadedProject loaded;
    if (const int rc = openProject(o.positional.at(0), loaded, &lock); rc != 0)
        return rc;
    const LoRaDeviceList& current = loaded.list;
    DeviceSheet sheet;
    if (const Status read = readDeviceSheet(file, format, sheet, o.last(QStringLiteral("--encoding"), {})); !read)
        return failure(read.error);
    // The mapping starts from what the sheet's headings are recognised as. Each --map, in order,
    // then changes one column.
    request.mapping = ColumnMapping::recognise(sheet);
    for (const auto& [name, value] : o.values) {
        if (name != QLatin1String("--map"))
            continue;
        QString column, field;
        if (!cli::splitPair(value, column, field))
            return usageError(QStringLiteral("--map takes COLUMN=FIELD: %1").arg(value));
        if (const Status mapped = request.mapping.set(sheet, column, field); !mapped)
            return usageError(QStringLiteral("--map %1: %2").arg(value, mapped.error));
    }

    // Messages as the editor shows them: the built-in English texts.
    Catalogue texts;
    texts.Fill_Default_Texts();
    QTextStream err(stderr);
    const ImportPlan plan = planImport(current, sheet, request);
    // Unused columns are reported only for a plan that is not refused.
    if (!plan.refusal) {
        QStringList unused;
        for (qsizetype c : request.mapping.unused())
            unused << sheet.columns.at(c);
        if (!unused.isEmpty())
            err << file << ": " << texts.text(ImportText::kUnusedColumns) << " " << unused.join(QStringLiteral(", "))
                << "\n";
    }
    const auto print = [&](const ImportRow& row, const ImportProblem& p) {
        err << file << ":" << row.line << ": " << p.column << ": "
            << cli::oneLine(importMessageText(texts.format(p.failure), p)) << "\n";
    };
    // For each row the problems come before the notes, each printed as "FILE:LINE: COLUMN:
    // message".
    for (const ImportRow& row : plan.rows) {
        for (const ImportProblem& p : row.problems)
            print(row, p);
        for (const ImportProblem& p : row.notes)
            print(row, p);
    }
    // Row messages are flushed before the final failure or summary, which are written by other
    // streams, so they appear first.
    err.flush();
    if (plan.refusal)
        return failure(file + QStringLiteral(": ") + texts.format(*plan.refusal));
    // The plan cannot be applied while rows have problems, unless --skip-bad was given to leave
    // them out.
    if (!plan.canApply())
        return failure(QStringLiteral("%1 rows with problems: nothing imported (--skip-bad leaves them out)")
                           .arg(plan.problemRows()));
    // The file must pass the same checks as on the editor's OK.
    if (const auto fault = Check_Data(plan.result, true))
        return failure(texts.format(*fault));

    // With --dry-run nothing is saved, but the counts are still printed.
    if (!o.flags.contains(QStringLiteral("--dry-run"))) {
        if (const Status saved = Save_Configuration(loaded.gatewayFile, plan.result); !saved)
            return failure(saved.error);
    }
    cli::Output out;
    out << "imported " << plan.imported << ", updated " << plan.updated << ", skipped " << plan.skipped << "\n";
    return out.finish("devices");
}

int exportDevices(const QStringList& args)
{
    cli::ParsedArguments o;
    if (!cli::parseCommandArguments(
            "devices", args, {{"--format", true}, {"--output", true}, {"--default", true}, {"--with-keys", false}}, o))
        return cli::kExitUsage;
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("export takes PROJECT_DIR"));
    // Export defaults to CSV. Auto is refused because a written file needs a concrete format.
    DeviceListFormat format = DeviceListFormat::Csv;
    if (!parseDeviceListFormat(o.last(QStringLiteral("--format"), QStringLiteral("csv")), format)
        || format == DeviceListFormat::Auto)
        return usageError(QStringLiteral("unknown format %1").arg(o.last(QStringLiteral("--format"), {})));

    ExportSettings settings;
    settings.withKeys = o.flags.contains(QStringLiteral("--with-keys"));
    for (const auto& [name, value] : o.values) {
        if (name != QLatin1String("--default"))
            continue;
        QString field, v;
        // An empty value is refused here, unlike import's --default.
        if (!cli::splitPair(value, field, v) || v.isEmpty())
            return usageError(QStringLiteral("--default takes lorawan_version or lorawan_phy_version, then = and the "
                                             "value: %1")
                                  .arg(value));
        // Field names are compared through headingKey against the forms lorawanversion and
        // lorawanphyversion.
        if (headingKey(field) == QLatin1String("lorawanversion"))
            settings.macVersion = v;
        else if (headingKey(field) == QLatin1String("lorawanphyversion"))
            settings.phyVersion = v;
        else
            return usageError(QStringLiteral("--default takes lorawan_version or lorawan_phy_version: %1").arg(value));
    }

    cli::LoadedProject loaded;
    // No lock is taken, since export only reads the project.
    if (const int rc = openProject(o.positional.at(0), loaded); rc != 0)
        return rc;
    // The frequency plan id is taken from the project's ParGen file.
    settings.frequencyPlanId = frequencyPlanIdOf(ProjectLayout::parGenFile(loaded.folder));
    QByteArray data;
    if (const Status made = exportDeviceList(loaded.list, format, settings, data); !made)
        return failure(made.error);
    // Without --output the path is empty, so the data goes to standard output.
    return cli::writeResult("devices", o.last(QStringLiteral("--output")), data);
}
} // namespace

int cmdDevices(const QStringList& args)
{
    // The action is the first argument, and the rest go to its handler.
    if (args.isEmpty())
        return usageError(QStringLiteral("import or export is missing"));
    const QString& action = args.first();
    if (action == QLatin1String("import"))
        return importDevices(args.mid(1));
    if (action == QLatin1String("export"))
        return exportDevices(args.mid(1));
    return usageError(QStringLiteral("unknown action %1").arg(action));
}
