#include "CliProject.h"

#include "CliCommon.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/texts/Catalogue.h"

namespace cli {

namespace {
int failure(const char* command, const QString& why)
{
    printError(command, why);
    return kExitFailed;
}
} // namespace

int openProject(const char* command, const QString& argument, const QString& endNodeReason, LoadedProject& out,
                std::optional<ProjectWriteLock>* lock)
{
    out.folder = projectFolder(command, argument);
    if (out.folder.isEmpty())
        return kExitUsage;
    if (lock) {
        // Held from reading the list to writing it, so that another writer
        // waits and adds to this one's result instead of writing over it.
        lock->emplace(out.folder);
        if (!(*lock)->held()) {
            Catalogue texts;
            texts.Fill_Default_Texts();
            return failure(command, texts.text(kErrConfigurationBusy));
        }
    }
    if (const Status read = Read_LoRaWAN_Mode(ProjectLayout::parGenFile(out.folder), out.mode); !read)
        return failure(command, read.error);
    if (!out.mode.master)
        return failure(command, QStringLiteral("the project is in END NODE mode: ") + endNodeReason);
    out.gatewayFile = ProjectLayout::loRaWANGatewayFile(out.folder);
    if (const Status loaded = Load_Configuration(out.gatewayFile, out.list, true); !loaded)
        return failure(command, loaded.error);
    return kExitOk;
}

} // namespace cli
