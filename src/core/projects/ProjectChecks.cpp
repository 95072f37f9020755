/*
 * Decides whether a project folder may be built by running the editors' checks on its files. The
 * completeness check runs first, then ParGen.xml is read, shown in a form and checked, and its
 * mode decides how the gateway file is loaded and checked. The first fault found ends the run;
 * what was read is left in the caller's CheckedFiles for the build.
 */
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
    // A fault holds either a failed check or a read error; the check wins when set.
    QString t = check ? texts.format(*check) : readError;
    if (oneLine) {
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return t;
}

std::optional<ProjectFault> checkProjectComplete(const QString& projectDir)
{
    const QString parGen = ProjectLayout::parGenFile(projectDir);
    if (fileKind(parGen) != FileKind::Missing)
        return std::nullopt;
    const bool gatewayThere = fileKind(ProjectLayout::loRaWANGatewayFile(projectDir)) != FileKind::Missing;
    // ParGen.xml missing: with the gateway file present the fault names ParGen.xml as not saved,
    // else the folder as not a configuration.
    return ProjectFault{gatewayThere ? parGen : projectDir,
                        CheckFailure{gatewayThere ? kErrSetCommunicationNotSaved : kErrNotAConfiguration, {}},
                        {}};
}

std::optional<ProjectFault> checkProjectFiles(const QString& projectDir, CheckedFiles* files)
{
    if (auto incomplete = checkProjectComplete(projectDir))
        return incomplete;
    CheckedFiles own;
    // Without a caller's struct the reading goes into a local one that is dropped on return.
    CheckedFiles& read = files ? *files : own;
    const QString parGen = ProjectLayout::parGenFile(projectDir);
    pugi::xml_document& doc = read.parGen;
    bool present = false;
    if (const Status loaded = ParGenFile::readDocument(parGen, doc, present); !loaded)
        return ProjectFault{parGen, std::nullopt, loaded.error};
    ParGenForm form;
    // When the reader reports no document, the form is checked on its defaults.
    if (present)
        ParGenFile::apply(doc, form);
    else
        ParGenFile::applyDefaults(form);
    // The rows shown decide which checks apply, as in the dialog.
    form.Move_GroupBoxs();
    if (const auto failure = form.Controllo_Dati())
        return ProjectFault{parGen, failure, {}};

    // Master mode when there is no document, else as the document says.
    read.modeMaster = !present || Is_a_Master(doc);
    const QString gateway = ProjectLayout::loRaWANGatewayFile(projectDir);
    if (const Status loaded = Load_Configuration(gateway, read.list, read.modeMaster, &read.fileDevices); !loaded)
        return ProjectFault{gateway, std::nullopt, loaded.error};
    // Without the file the rules editor was never confirmed: no devices, nothing to check.
    if (read.fileDevices == 0)
        return std::nullopt;
    if (const auto failure = Check_Data(read.list, read.modeMaster))
        return ProjectFault{gateway, failure, {}};
    return std::nullopt;
}
