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
    // Checked device by device as read, without building the editor's list;
    // a file that cannot be read is reported before any fault of its devices.
    std::optional<CheckFailure> failure;
    const Status loaded = Visit_Configuration(gateway, modeMaster,
                                              [&failure, modeMaster](int slot, const TDeviceLoRa& d) {
                                                  if (!failure)
                                                      failure = Check_Device_And_Rules(d, slot + 1, modeMaster);
                                              });
    if (!loaded)
        return ProjectFault{gateway, std::nullopt, loaded.error};
    if (failure)
        return ProjectFault{gateway, failure, {}};
    return std::nullopt;
}
