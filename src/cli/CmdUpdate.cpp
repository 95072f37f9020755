#include "CliCommon.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/app/DataLocations.h"
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"
#include "core/common/SplitIpAddress.h"
#include "core/image/ImageBuilder.h"
#include "core/net/IcmpEchoClient.h"
#include "core/texts/Catalogue.h"
#include "core/update/DeviceUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <array>
#include <atomic>
#include <csignal>
#include <memory>

namespace {
constexpr const char* kName = "update";
constexpr int kLogNotWritten = 5574;
// More updaters at once than this would only wait for the network.
constexpr int kMaxJobs = 64;
// An address list is a few lines per gateway; a larger file is not one.
constexpr qint64 kMaxAddressFileBytes = 1024 * 1024;

struct Arguments {
    QString project;
    QStringList addresses;
    int option = static_cast<int>(UpdateOption::FirmwareAndConfiguration);
    bool readBack = false;
    int jobs = 1;
};

// Set by SIGINT and SIGTERM; every run in progress stops its updater.
std::atomic<bool> g_stop = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int) { g_stop = true; }

// Empty on success, else what is wrong with the address.
QString addAddress(const QString& value, QStringList& addresses)
{
    std::array<QString, 4> parts;
    if (!Split_IP_Address(value, parts))
        return QStringLiteral("not an IPv4 address: %1").arg(value);
    const QString address = QStringList(parts.begin(), parts.end()).join(QLatin1Char('.'));
    // The same device twice would only wait for itself.
    if (!addresses.contains(address))
        addresses << address;
    return {};
}

// One address per line; blank lines and text after "#" are left out.
QString readAddressFile(const QString& path, QStringList& addresses)
{
    QByteArray bytes;
    if (const Status read = readRegularFile(path, bytes, kMaxAddressFileBytes); !read)
        return read.error;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (const QString problem = addAddress(line, addresses); !problem.isEmpty())
            return QStringLiteral("%1 line %2: %3").arg(path).arg(i + 1).arg(problem);
    }
    return {};
}

// Empty on success, else what is wrong with the arguments.
QString parse(const QStringList& args, Arguments& out)
{
    const QString jobsWords = QStringLiteral("a number from 1 to %1").arg(kMaxJobs);
    const QByteArray jobsWordsLatin1 = jobsWords.toLatin1();
    cli::ParsedArguments a;
    cli::ArgumentFault fault;
    if (!cli::parseArguments(args,
                             {{"--address", true, "an address"},
                              {"--addresses", true, "a file"},
                              {"--jobs", true, jobsWordsLatin1.constData()},
                              {"--option", true},
                              {"--read-back", false}},
                             a, fault))
        return fault.unknown ? QStringLiteral("unknown argument: %1").arg(fault.argument) : fault.text();
    // Addresses in the order given, from the command line and the files alike.
    for (const auto& [name, value] : a.values) {
        QString problem;
        if (name == QLatin1String("--address"))
            problem = addAddress(value, out.addresses);
        else if (name == QLatin1String("--addresses"))
            problem = readAddressFile(value, out.addresses);
        if (!problem.isEmpty())
            return problem;
    }
    if (a.given(QStringLiteral("--jobs"))) {
        bool number = false;
        out.jobs = a.last(QStringLiteral("--jobs")).toInt(&number);
        if (!number || out.jobs < 1 || out.jobs > kMaxJobs)
            return QStringLiteral("--jobs needs %1").arg(jobsWords);
    }
    if (a.given(QStringLiteral("--option"))) {
        const QString option = a.last(QStringLiteral("--option"));
        out.option = updateOptionFromName(option);
        if (out.option < 0)
            return QStringLiteral("unknown option: %1").arg(option);
    }
    out.readBack = a.has(QStringLiteral("--read-back"));
    if (a.positional.size() != 1)
        return QStringLiteral("expected one project folder");
    if (out.addresses.isEmpty())
        return QStringLiteral("expected at least one --address or an --addresses file with one");
    out.project = a.positional.first();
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

    // Each run its own job file, so that runs side by side never read each other's.
    QTemporaryDir jobs(QDir::temp().filePath(QStringLiteral("kx48r21-update-XXXXXX")));
    if (!jobs.isValid()) {
        cli::printError(kName, QStringLiteral("no folder for the job files: %1").arg(jobs.errorString()));
        return cli::kExitFailed;
    }
    request.stop = &g_stop;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    cli::Output out;
    QMutex outputLock;
    std::atomic<int> next = 0;
    std::atomic<int> updated = 0;
    const auto work = [&] {
        IcmpEchoClient echo;
        int i = 0;
        while (!g_stop && (i = next++) < a.addresses.size()) {
            UpdateRequest mine = request;
            mine.job.IP_Address_Dev = a.addresses[i];
            mine.jobFile = jobs.filePath(QStringLiteral("%1-%2").arg(i).arg(ProjectLayout::jobFileName()));
            const UpdateAttempt attempt = runDeviceUpdate(mine, echo);
            if (attempt.ok())
                ++updated;
            const QMutexLocker hold(&outputLock);
            out << mine.job.IP_Address_Dev << ": " << cli::oneLine(updateResultReason(attempt)) << "\n";
            out.flush();
            // The device is updated all the same; only the record of it is missing.
            if (!attempt.logged)
                cli::printError(kName, texts.text(kLogNotWritten) + QLatin1Char(' ') + attempt.logged.error);
        }
    };
    std::vector<std::unique_ptr<QThread>> workers;
    for (int w = 1; w < std::min<qsizetype>(a.jobs, a.addresses.size()); ++w) {
        workers.emplace_back(QThread::create(work));
        workers.back()->start();
    }
    work();
    for (auto& w : workers)
        w->wait();
    out << updated.load() << " of " << a.addresses.size() << " devices updated\n";
    return out.finish(kName, !g_stop && updated == int(a.addresses.size()) ? cli::kExitOk : cli::kExitFailed);
}
