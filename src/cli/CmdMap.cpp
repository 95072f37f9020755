#include "CliCommon.h"
#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/map/DataAreaMapFile.h"
#include "core/map/DataAreaMapReport.h"

#include <QByteArrayView>
#include <QTextStream>

#include <cstdio>

int cmdMap(const QStringList& args)
{
    QTextStream err(stderr);
    QStringList rest = args;
    const bool json = rest.removeAll(QStringLiteral("--json")) > 0;
    if (!rest.isEmpty() && rest.first().startsWith(QLatin1String("--")))
        return cli::usageError("map");
    const QString project = cli::soleProjectFolder("map", rest);
    if (project.isEmpty())
        return cli::kExitUsage;

    const QString parGen = ProjectLayout::parGenFile(project);
    DataAreaMap map;
    if (const Status st = readDataAreaMap(ProjectLayout::loRaWANGatewayFile(project), Is_a_Master(parGen),
                                          Diagnostic_Position(parGen), map);
        !st) {
        err << QString(st.error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        return 1;
    }

    const auto write = [](QByteArrayView piece) {
        std::fwrite(piece.data(), 1, static_cast<size_t>(piece.size()), stdout);
    };
    if (json) {
        writeMapJson(map, write);
        write("\n");
        return 0;
    }
    writeOverlapLines(map, write);
    write(summaryLine(map).toUtf8() + '\n');
    return 0;
}
