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

int loadProject(const char* command, const QString& project, const QString& endNodeReason, LoadedProject& out)
{
    if (const Status read = Read_LoRaWAN_Mode(ProjectLayout::parGenFile(project), out.mode); !read)
        return failure(command, read.error);
    if (!out.mode.master)
        return failure(command, QStringLiteral("the project is in END NODE mode: ") + endNodeReason);
    out.gatewayFile = ProjectLayout::loRaWANGatewayFile(project);
    if (const Status loaded = Load_Configuration(out.gatewayFile, out.list, true); !loaded)
        return failure(command, loaded.error);
    return kExitOk;
}

QString projectToWrite(const char* command, const QString& argument, std::optional<ProjectWriteLock>& lock)
{
    const QString project = projectFolder(command, argument);
    if (project.isEmpty())
        return {};
    // Held from reading the list to writing it, so that another writer waits
    // and adds to this one's result instead of writing over it.
    lock.emplace(project);
    if (!lock->held()) {
        Catalogue texts;
        texts.Fill_Default_Texts();
        failure(command, texts.text(kErrConfigurationBusy));
        return {};
    }
    return project;
}

} // namespace cli
