/*
 * Checks the project's LoRaWAN gateway file only when it exists. The mode comes from the ParGen
 * file, and the device list is loaded and checked in that mode. A load error or the first check
 * failure goes to stderr on one line with exit code 1. A missing file, or a list that passes,
 * gives 0.
 */
#include "CheckLoRaWAN.h"
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"

#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/texts/Catalogue.h"

#include <QTextStream>

namespace {
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

int checkLoRaWANGateway(const QString& projectDir, const Catalogue& texts)
{
    const QString file = ProjectLayout::loRaWANGatewayFile(projectDir);
    // Only FileKind::Missing skips the check. Any other kind goes on to loading, so a file that
    // exists but cannot be read fails there with exit 1.
    if (fileKind(file) == FileKind::Missing)
        return 0; // the editor has never been confirmed: nothing to check

    QTextStream err(stderr);
    // The same mode flag is handed to both the load and the check, so they judge the list under
    // one mode.
    const bool modeMaster = Is_a_Master(ProjectLayout::parGenFile(projectDir));
    LoRaDeviceList list;
    if (const Status loaded = Load_Configuration(file, list, modeMaster); !loaded) {
        err << oneLine(loaded.error) << "\n";
        return 1;
    }
    if (const auto failure = Check_Data(list, modeMaster)) {
        err << oneLine(texts.format(*failure)) << "\n";
        return 1;
    }
    return 0;
}
