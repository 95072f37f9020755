#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/app/DataLocations.h"
#include "core/common/SplitIpAddress.h"
#include "core/image/ImageBuilder.h"
#include "core/net/IcmpEchoClient.h"
#include "core/texts/Catalogue.h"
#include "core/update/DeviceUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <array>

namespace {
constexpr const char* kName = "update";
constexpr int kLogNotWritten = 5574;

struct Arguments {
    QString project;
    QStringList addresses;
    int option = static_cast<int>(UpdateOption::FirmwareAndConfiguration);
    bool readBack = false;
};

// Empty on success, else what is wrong with the arguments.
QString parse(const QStringList& args, Arguments& out)
{
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args.at(++i);
            return true;
        };
        if (arg == QLatin1String("--address")) {
            if (!takeValue())
                return QStringLiteral("--address needs an address");
            std::array<QString, 4> parts;
            if (!Split_IP_Address(value, parts))
                return QStringLiteral("not an IPv4 address: %1").arg(value);
            out.addresses << QStringList(parts.begin(), parts.end()).join(QLatin1Char('.'));
        } else if (arg == QLatin1String("--option")) {
            if (!takeValue())
                return QStringLiteral("--option needs a value");
            out.option = updateOptionFromName(value);
            if (out.option < 0)
                return QStringLiteral("unknown option: %1").arg(value);
        } else if (arg == QLatin1String("--read-back") && !hasValue) {
            out.readBack = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return QStringLiteral("unknown argument: %1").arg(args.at(i));
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 1)
        return QStringLiteral("expected one project folder");
    if (out.addresses.isEmpty())
        return QStringLiteral("expected at least one --address");
    out.project = positional.first();
    return {};
}
} // namespace

int cmdUpdate(const QStringList& args)
{
    Arguments a;
    if (const QString problem = parse(args, a); !problem.isEmpty())
        return cli::usageError(kName, problem);
    const QString project = cli::projectFolder(kName, a.project);
    if (project.isEmpty())
        return cli::kExitUsage;

    ImageBuilder builder;
    if (!cli::checkAndBuild(project, builder))
        return cli::kExitFailed;
    Catalogue texts;
    texts.Fill_Default_Texts();

    // The updater, the job file and MASTER where the configurator beside us has them.
    const DataLocations where = DataLocations::forProgramFolder(QCoreApplication::applicationDirPath());
    UpdateRequest request;
    request.exePath = where.programFolder();
    request.dataPath = where.dataFolder();
    // Installed and never started before, the user's data folder may not exist yet.
    QDir().mkpath(request.dataPath);
    request.updaterArguments = {QStringLiteral("--no-window")};
    request.updaterHidden = true;
    // Our output is one line per device; the updater's progress would drown it.
    request.updaterOutput = false;
    request.job.Update_Option = a.option;
    request.job.Read_Back = a.readBack;
    request.job.Master_Path = where.masterFolder();
    request.job.Project_Path = QDir::toNativeSeparators(QDir(project).absolutePath());

    IcmpEchoClient echo;
    cli::Output out;
    int updated = 0;
    for (const QString& address : std::as_const(a.addresses)) {
        request.job.IP_Address_Dev = address;
        const UpdateAttempt attempt = runDeviceUpdate(request, echo);
        if (attempt.ok())
            ++updated;
        out << address << ": " << cli::oneLine(updateResultReason(attempt)) << "\n";
        out.flush();
        // The device is updated all the same; only the record of it is missing.
        if (!attempt.logged)
            cli::printError(kName, texts.text(kLogNotWritten) + QLatin1Char(' ') + attempt.logged.error);
    }
    out << updated << " of " << a.addresses.size() << " devices updated\n";
    return out.finish(kName, updated == a.addresses.size() ? cli::kExitOk : cli::kExitFailed);
}
