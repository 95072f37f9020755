#pragma once

#include "core/app/StartProgram.h"
#include "core/common/Status.h"
#include "core/update/MemoryFit.h"
#include "core/update/UpdateJob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Catalogue;
class EchoClient;
class WaitClock;

enum class UpdateResult {
    Ok,
    FirmwareMissing, // the option needs the firmware and MASTER has none
    FilesDoNotFit,   // a file would overwrite another or the tables; nothing is sent
    AddressBusy,     // another run is updating the same device
    DeviceNotFound,  // no echo reply
    AddressUnusable, // the echo request could not be sent
    JobNotWritten,
    UpdaterNotStarted,
    UpdaterFailed, // it ended with an exit code other than 0, or crashed
    StillRunning,  // it had not ended when the wait was over
    Interrupted,   // the caller was stopped; so was the updater
};

struct ImageDigest {
    QString name;      // file name, e.g. "bank1.bin"
    QByteArray sha256; // lower-case hexadecimal; empty when the file could not be read
};

// One update of one device and how it ended.
struct UpdateAttempt {
    UpdateJob job;
    UpdateResult result = UpdateResult::Ok;
    int exitCode = -1;
    bool crashed = false;
    QString errorLine;     // the updater's last line on stderr
    QStringList lastLines; // the updater's last lines, its own words: shown apart as detail
    QString detail;        // the file or the error the result is about
    int waitLimitMs = kStartProgramLimitMs;
    QList<ImageDigest> images; // what the job handed to the updater
    QList<PlacedFile> placed;  // the job's files in the device's memory
    MemoryFitFault fit;
    Status logged; // appending the line to update.log

    bool ok() const { return result == UpdateResult::Ok; }
};

struct UpdateRequest {
    UpdateJob job;
    QString exePath;  // program folder: the updater
    QString dataPath; // folder of the job file
    QStringList updaterArguments;
    // A job file of this run's own, handed over with --job; empty: the one
    // of the data folder, where the updater looks without being told.
    QString jobFile;
    const std::atomic<bool>* stop = nullptr; // set: end the run, the updater too
    bool updaterHidden = false;
    bool updaterOutput = true; // false: its progress lines are dropped
    int waitLimitMs = kStartProgramLimitMs;
};

// Points where a window shows what is going on.
struct UpdateHooks {
    std::function<void()> checking;  // the reachability check starts
    std::function<void()> reachable; // the device answered; the job is written next
    std::function<void()> updating;  // the updater is started next
    std::function<void()> waitTick;  // about every 10 ms of the check
};
// The hooks are called on the thread that runs the update.

// The lock file that keeps two runs from updating one device at once.
QString updateLockPath(const QString& address);

bool updateNeedsFirmware(int option);
// The firmware file in MASTER exists and holds something.
bool firmwarePresent(const QString& masterPath);
// The files the job writes, with their start addresses and sizes.
QList<PlacedFile> placedFilesOf(const UpdateJob& job);
// "both", "firmware", "configuration"; -1 / empty for anything else.
QString updateOptionName(int option);
int updateOptionFromName(const QString& name);

// The whole update of one device: firmware check, reachability check, job
// file, updater and its wait, then one line appended to the project's update.log.
// `request.stop` turned true ends the check or the updater's wait at once, the
// updater stopped with it; the attempt is then Interrupted.
// The reachability check reads `clock`; the steady clock when none is given.
UpdateAttempt runDeviceUpdate(const UpdateRequest& request, EchoClient& echo, const UpdateHooks& hooks = {});
UpdateAttempt runDeviceUpdate(const UpdateRequest& request, EchoClient& echo, const UpdateHooks& hooks,
                              WaitClock& clock);

// The message that tells the user how the attempt ended, in the catalogue's
// words only: what the updater wrote is in `lastLines`, for showing apart.
QString updateResultText(const UpdateAttempt& attempt, const Catalogue& texts);
// The result as update.log and the command line give it: "ok" or the reason.
QString updateResultReason(const UpdateAttempt& attempt);
