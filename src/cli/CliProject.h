#pragma once

#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/projects/ProjectLock.h"

#include <QString>

#include <optional>

// The project files of the commands that edit or list the device list.
namespace cli {

struct LoadedProject {
    QString folder;
    LoRaWANModeSettings mode;
    QString gatewayFile;
    LoRaDeviceList list;
};

// The project folder named by `argument` and its device list as the editor
// would load it, refused in END NODE mode with "the project is in END NODE
// mode: " and `endNodeReason`. With `lock`, a command that writes the project
// holds its write lock from before the list is read. 0 when all went well,
// else the exit code after the message.
int openProject(const char* command, const QString& argument, const QString& endNodeReason, LoadedProject& out,
                std::optional<ProjectWriteLock>* lock = nullptr);

} // namespace cli
