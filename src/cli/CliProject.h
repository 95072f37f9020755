#pragma once

#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/projects/ProjectLock.h"

#include <QString>

#include <optional>

// The project files of the commands that edit or list the device list.
namespace cli {

struct LoadedProject {
    LoRaWANModeSettings mode;
    QString gatewayFile;
    LoRaDeviceList list;
};

// The device list as the editor would load it, refused in END NODE mode with
// "the project is in END NODE mode: " and `endNodeReason`. 0 when it could be
// read, else the exit code after the message.
int loadProject(const char* command, const QString& project, const QString& endNodeReason, LoadedProject& out);

// The project folder of a command that writes it, with `lock` held; empty
// after the message (the exit code is kExitFailed when `lock` was tried).
QString projectToWrite(const char* command, const QString& argument, std::optional<ProjectWriteLock>& lock);

} // namespace cli
