#include "core/projects/ProjectChecks.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/texts/Catalogue.h"


QString ProjectFault::text(const Catalogue& texts, bool oneLine) const
{
    QString t = check ? texts.format(*check) : readError;
    if (oneLine) {
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return t;
}

std::optional<ProjectFault> checkProjectFiles(const QString& projectDir)
{
    const QString parGen = ProjectLayout::parGenFile(projectDir);
    ParGenForm form;
    if (const Status loaded = ParGenFile::read(parGen, form); !loaded)
        return ProjectFault{parGen, std::nullopt, loaded.error};
    // The rows shown decide which checks apply, as in the dialog.
    form.Move_GroupBoxs();
    if (const auto failure = form.Controllo_Dati())
        return ProjectFault{parGen, failure, {}};

    const QString gateway = ProjectLayout::loRaWANGatewayFile(projectDir);
    if (fileKind(gateway) == FileKind::Missing)
        return std::nullopt; // the rules editor was never confirmed: no devices, nothing to check
    const bool modeMaster = Is_a_Master(parGen);
    LoRaDeviceList list;
    if (const Status loaded = Load_Configuration(gateway, list, modeMaster); !loaded)
        return ProjectFault{gateway, std::nullopt, loaded.error};
    if (const auto failure = Check_Data(list, modeMaster))
        return ProjectFault{gateway, failure, {}};
    return std::nullopt;
}
