/*
 * Runs one device update to its end and reports how it ended. runDeviceUpdate stops early if the
 * firmware is missing or the files would collide in the device's memory. Otherwise it takes a
 * per-address lock file and checks that the device answers an echo, then runUpdater writes the job
 * file and runs the external updater. Every outcome lands in one UpdateAttempt, which is appended
 * to the project's update log before it is returned. updateResultText words it from the catalogue
 * for the user, and updateResultReason gives the English reason the log records.
 */
#include "core/update/DeviceUpdate.h"

#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"
#include "core/common/WaitClock.h"
#include "core/net/ReachabilityCheck.h"
#include "core/texts/Catalogue.h"
#include "core/update/UpdateLog.h"
#include "core/update/UpdaterExitCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {
// Catalogue entries of the update's messages.
enum Entry {
    kDeviceNotFound = 1636,
    kCheckAddress = 1637,
    kFirmwareDoesNotFit = 1950,
    kAtMostBytesFit = 1951,
    kFilesOverlap = 1952,
    kAddressBusy = 1953,
    kInterrupted = 1954,
    kUpdaterRefusedJob = 1955,
    kTransferFailed = 1956,
    kUpdaterCrashed = 1957,
    kUpdaterNotStarted = 5440,
    kFirmwareMissing = 5563,
    kFirmwareWhatToDo = 5564,
    kCompletedOn = 5567,
    kWroteBoth = 5568,
    kWroteFirmware = 5569,
    kWroteConfiguration = 5570,
    kFailedOn = 5571,
    kExitCode = 5572,
    kStillRunning = 5573,
};

// Indexed by UpdateOption's value, so the order must follow the enum: 0 both, 1 firmware, 2
// configuration.
const char* const kOptionNames[] = {"both", "firmware", "configuration"};

QByteArray sha256Of(const QString& path)
{
    // Through the checked reader: a FIFO or device in an image's place is not read.
    QByteArray bytes;
    // An unreadable file yields an empty digest, which the log writes as unreadable.
    if (!readRegularFile(path, bytes))
        return {};
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The job's files with where they go, in the order the updater writes them.
QList<QPair<QString, uint32_t>> filesOf(const UpdateJob& job)
{
    // Start of the bank1 image. The firmware goes to kFirmwareStart and bank2 to kTablesBase: the
    // same addresses the job file's operations carry.
    constexpr uint32_t kParameterBlock = 0x07000;
    QList<QPair<QString, uint32_t>> files;
    // Firmware comes first, then the two bank images unless the option is firmware alone.
    // buildUpdateJob adds its operations in the same order.
    if (updateNeedsFirmware(job.Update_Option))
        files.append({ProjectLayout::firmwareFile(job.Master_Path), kFirmwareStart});
    if (job.Update_Option != static_cast<int>(UpdateOption::Firmware)) {
        files.append({ProjectLayout::bank1File(job.Project_Path), kParameterBlock});
        files.append({ProjectLayout::bank2File(job.Project_Path), kTablesBase});
    }
    return files;
}

QList<ImageDigest> digestsOf(const UpdateJob& job)
{
    QList<ImageDigest> out;
    for (const auto& [f, start] : filesOf(job))
        out.append({QFileInfo(f).fileName(), sha256Of(f)});
    return out;
}

void runUpdater(const UpdateRequest& request, UpdateAttempt& a)
{
    // With no job file of its own, the job goes to the data folder, where the updater looks
    // without being told. With its own file, --job below names it.
    const QString jobFile = request.jobFile.isEmpty() ? updateJobFilePath(request.dataPath) : request.jobFile;
    const Status written = writeUpdateJob(jobFile, request.job);
    // Nothing is started when the job can't be written; the write error becomes the detail.
    if (!written) {
        a.result = UpdateResult::JobNotWritten;
        a.detail = written.error;
        return;
    }
    // Digests are taken right after the job is written, so the log records the images as they were
    // when handed to the updater.
    a.images = digestsOf(request.job);
    QStringList arguments = request.updaterArguments;
    if (!request.jobFile.isEmpty())
        arguments << QStringLiteral("--job") << request.jobFile;
    const QString updater = updaterProgramPath(request.exePath);
    const ProgramRun run = Run_Program(updater, arguments, request.updaterHidden, request.waitLimitMs,
                                       request.updaterOutput, request.stop);
    a.errorLine = run.lastErrorLine;
    a.lastLines = run.lastLines;
    // Stop is checked first, so an updater ended by the stop flag is reported as Interrupted
    // rather than failed or still running.
    if (run.stopped) {
        a.result = UpdateResult::Interrupted;
    } else if (!run.started) {
        a.result = UpdateResult::UpdaterNotStarted;
        a.detail = updater;
    } else if (!run.finished) {
        a.result = UpdateResult::StillRunning;
    } else if (run.crashed || run.exitCode != 0) {
        a.result = UpdateResult::UpdaterFailed;
        a.crashed = run.crashed;
        a.exitCode = run.exitCode;
    } else {
        // A clean exit leaves the result at its default Ok and records exit code 0 in place of the
        // initial -1.
        a.exitCode = 0;
    }
}
} // namespace

QList<PlacedFile> placedFilesOf(const UpdateJob& job)
{
    QList<PlacedFile> out;
    for (const auto& [f, start] : filesOf(job)) {
        const QFileInfo info(f);
        // A missing file has size 0 here.
        out.append({info.fileName(), start, info.size()});
    }
    return out;
}

QString updateLockPath(const QString& address)
{
    // The temporary folder is shared by every run of this user on this machine.
    return QDir::temp().filePath(QStringLiteral("kx48r21-update-%1.lock").arg(address));
}

bool updateNeedsFirmware(int option)
{
    // Options 0 and 1 need the firmware; 2 writes the configuration alone.
    return option == static_cast<int>(UpdateOption::FirmwareAndConfiguration)
           || option == static_cast<int>(UpdateOption::Firmware);
}

bool firmwarePresent(const QString& masterPath)
{
    const QFileInfo file(ProjectLayout::firmwareFile(masterPath));
    // An empty file counts as missing, and so does a folder of that name.
    return file.isFile() && file.size() > 0;
}

QString updateOptionName(int option)
{
    // Anything outside 0..2 gives an empty name, and updateOptionFromName gives -1 for unknown
    // names. The two therefore round-trip over the three options.
    return option >= 0 && option < 3 ? QString::fromLatin1(kOptionNames[option]) : QString();
}

int updateOptionFromName(const QString& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kOptionNames[i]))
            return i;
    return -1;
}

UpdateAttempt runDeviceUpdate(const UpdateRequest& request, EchoClient& echo, const UpdateHooks& hooks)
{
    return runDeviceUpdate(request, echo, hooks, steadyWaitClock());
}

UpdateAttempt runDeviceUpdate(const UpdateRequest& request, EchoClient& echo, const UpdateHooks& hooks,
                              WaitClock& clock)
{
    // The result starts at Ok. Each failing step below overwrites it, and a run that passes every
    // step keeps it.
    UpdateAttempt a;
    a.job = request.job;
    a.waitLimitMs = request.waitLimitMs;

    a.placed = placedFilesOf(request.job);
    a.fit = checkMemoryFit(a.placed);
    // The first failing check decides the result. The order is missing firmware, then the memory
    // fit, then the lock, then the device's echo.
    if (updateNeedsFirmware(request.job.Update_Option) && !firmwarePresent(request.job.Master_Path)) {
        a.result = UpdateResult::FirmwareMissing;
        a.detail = ProjectLayout::firmwareFile(request.job.Master_Path);
    } else if (a.fit) {
        a.result = UpdateResult::FilesDoNotFit;
        a.detail = memoryFitReason(a.placed, a.fit);
    } else if (QLockFile lock(updateLockPath(request.job.IP_Address_Dev)); lock.setStaleLockTime(0), !lock.tryLock(0)) {
        // Two updaters on one device would interleave their writes. The lock
        // is held to the end of this statement, the update below included;
        // only a dead owner makes it stale, however long an update takes.
        a.result = UpdateResult::AddressBusy;
        // The comma operator sets the stale time before tryLock(0), which returns at once instead
        // of waiting for the other run. That run's process id becomes the detail when the lock
        // file can be read.
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock.getLockInfo(&pid, &host, &app))
            a.detail = QString::number(pid);
    } else {
        if (hooks.checking)
            hooks.checking();
        // The check reads the given clock, calls waitTick while it waits, and ends early once the
        // stop flag is set.
        ReachabilityCheck check(echo, clock);
        check.setWaitHandler(hooks.waitTick);
        check.setStopFlag(request.stop);
        if (!check.run(request.job.IP_Address_Dev)) {
            // A stop wins over the reply. With no reply at all, the device is not found; otherwise
            // the request itself failed and the address counts as unusable.
            a.result = check.stopped()                                  ? UpdateResult::Interrupted
                       : check.lastReply() == ReachabilityCheck::Silent ? UpdateResult::DeviceNotFound
                                                                        : UpdateResult::AddressUnusable;
            a.detail = check.sendError();
        } else {
            if (hooks.reachable)
                hooks.reachable();
            if (hooks.updating)
                hooks.updating();
            // Checked again, so a stop set while the hooks ran keeps the updater from starting.
            if (request.stop && request.stop->load())
                a.result = UpdateResult::Interrupted;
            else
                runUpdater(request, a);
        }
    }
    // Every attempt is logged, early rejections included. A failed append goes into logged and
    // leaves the result as it is.
    a.logged = appendUpdateLog(request.job.Project_Path, a);
    return a;
}

QString updateResultText(const UpdateAttempt& a, const Catalogue& texts)
{
    const QString address = a.job.IP_Address_Dev;
    switch (a.result) {
    case UpdateResult::Ok: {
        // Options 1 and 2 have their own words; 0 and any other value read as both.
        const int what = a.job.Update_Option == static_cast<int>(UpdateOption::Firmware)        ? kWroteFirmware
                         : a.job.Update_Option == static_cast<int>(UpdateOption::Configuration) ? kWroteConfiguration
                                                                                                : kWroteBoth;
        return QStringLiteral("%1 %2: %3.").arg(texts.text(kCompletedOn), address, texts.text(what));
    }
    case UpdateResult::FirmwareMissing:
        return QStringLiteral("%1\n%2\n%3")
            .arg(texts.text(kFirmwareMissing), QDir::toNativeSeparators(a.detail), texts.text(kFirmwareWhatToDo));
    case UpdateResult::FilesDoNotFit: {
        // Names, sizes and addresses read the same in every language.
        QStringList lines;
        if (a.fit.kind == MemoryFitFault::ReachesTables) {
            // The room is measured from the file's own start to the tables. For a firmware at
            // 0x08000, the message says 0x78000, that is 491520, bytes fit.
            const PlacedFile& f = a.placed[a.fit.first];
            lines << texts.text(kFirmwareDoesNotFit) << placedFileText(f)
                  << texts.format({kAtMostBytesFit, {qint64(kTablesBase) - f.start}});
        } else {
            lines << texts.text(kFilesOverlap) << placedFileText(a.placed[a.fit.first])
                  << placedFileText(a.placed[a.fit.second]);
        }
        return lines.join(QLatin1Char('\n'));
    }
    case UpdateResult::AddressBusy: return QStringLiteral("%1: %2").arg(address, texts.text(kAddressBusy));
    case UpdateResult::Interrupted: return QStringLiteral("%1: %2").arg(address, texts.text(kInterrupted));
    case UpdateResult::DeviceNotFound: return texts.text(kDeviceNotFound);
    case UpdateResult::AddressUnusable: return texts.text(kCheckAddress);
    case UpdateResult::JobNotWritten: return a.detail;
    case UpdateResult::UpdaterNotStarted:
        return QStringLiteral("%1\n%2").arg(texts.text(kUpdaterNotStarted), QDir::toNativeSeparators(a.detail));
    case UpdateResult::UpdaterFailed: {
        // Our own words for each way the updater ends; its own lines are shown apart.
        QStringList lines{QStringLiteral("%1 %2.").arg(texts.text(kFailedOn), address)};
        if (a.crashed) {
            lines << texts.text(kUpdaterCrashed);
        } else {
            // Known exit codes add their meaning. The exit code line follows in every case except
            // a crash, which has no code.
            if (a.exitCode == kUpdaterExitJobRefused)
                lines << texts.text(kUpdaterRefusedJob);
            else if (a.exitCode == kUpdaterExitTransferFailed)
                lines << texts.text(kTransferFailed);
            lines << texts.format({kExitCode, {a.exitCode}});
        }
        return lines.join(QLatin1Char('\n'));
    }
    case UpdateResult::StillRunning:
        // Shown in whole seconds, rounded down: 90500 ms reads as 90.
        return QStringLiteral("%1: %2").arg(address, texts.format({kStillRunning, {a.waitLimitMs / 1000}}));
    }
    return {};
}

QString updateResultReason(const UpdateAttempt& a)
{
    switch (a.result) {
    case UpdateResult::Ok: return QStringLiteral("ok");
    case UpdateResult::FirmwareMissing:
        return QStringLiteral("firmware file missing or empty: %1").arg(QDir::toNativeSeparators(a.detail));
    case UpdateResult::FilesDoNotFit: return QStringLiteral("not sent: %1").arg(a.detail);
    case UpdateResult::AddressBusy:
        // The process id is there only when the lock's info could be read.
        return a.detail.isEmpty()
                   ? QStringLiteral("another update of this device is running")
                   : QStringLiteral("another update of this device is running (process %1)").arg(a.detail);
    case UpdateResult::Interrupted: return QStringLiteral("interrupted");
    case UpdateResult::DeviceNotFound: return QStringLiteral("device not found");
    case UpdateResult::AddressUnusable: return QStringLiteral("address not usable for the reachability check");
    case UpdateResult::JobNotWritten: return QStringLiteral("job file not written: %1").arg(a.detail);
    case UpdateResult::UpdaterNotStarted:
        return QStringLiteral("updater not started: %1").arg(QDir::toNativeSeparators(a.detail));
    case UpdateResult::UpdaterFailed: {
        QString reason = a.crashed ? QStringLiteral("updater crashed")
                                   : QStringLiteral("updater exit code %1").arg(a.exitCode);
        // The updater's last stderr line, when there is one, follows the reason. The log later
        // turns tabs and line breaks in it into spaces.
        if (!a.errorLine.isEmpty())
            reason += QStringLiteral(": ") + a.errorLine;
        return reason;
    }
    case UpdateResult::StillRunning:
        return QStringLiteral("updater still running after %1 s").arg(a.waitLimitMs / 1000);
    }
    return {};
}
