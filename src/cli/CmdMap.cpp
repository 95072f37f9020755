/*
 * Reads the project's LoRaWAN mode, then uses its master and diagnostic position to read the
 * data-area map from the gateway file. It prints the map either as JSON or as overlap lines
 * followed by a summary line.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/map/DataAreaMapFile.h"
#include "core/map/DataAreaMapReport.h"

#include <QByteArrayView>
#include <QTextStream>

int cmdMap(const QStringList& args)
{
    QTextStream err(stderr);
    cli::ParsedArguments a;
    if (!cli::parseCommandArguments("map", args, {{"--json", false}}, a))
        return cli::kExitUsage;
    if (a.positional.size() != 1)
        return cli::usageError("map");
    const bool json = a.has(QStringLiteral("--json"));
    const QString project = cli::projectFolder("map", a.positional.first());
    if (project.isEmpty())
        return cli::kExitUsage;

    LoRaWANModeSettings mode;
    DataAreaMap map;
    // The second read runs only if the first succeeded, and st ends up holding whichever failed,
    // so one message serves both.
    if (Status st = Read_LoRaWAN_Mode(ProjectLayout::parGenFile(project), mode);
        !st
        || !(st = readDataAreaMap(ProjectLayout::loRaWANGatewayFile(project), mode.master, mode.diagnosticPosition,
                                  map))) {
        // Newlines become spaces so the error stays on one stderr line.
        err << QString(st.error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        return 1;
    }

    cli::Output out;
    const auto write = [&out](QByteArrayView piece) { out << piece; };
    if (json) {
        writeMapJson(map, write);
        out << "\n";
    } else {
        writeOverlapLines(map, write);
        out << summaryLine(map) << "\n";
    }
    return out.finish("map");
}
