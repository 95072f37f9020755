#include "CliCommon.h"
#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/map/DataAreaMap.h"
#include "core/map/DataAreaMapReport.h"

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
    const bool modeMaster = Is_a_Master(parGen);
    LoRaDeviceList list;
    if (const Status st = Load_Configuration(ProjectLayout::loRaWANGatewayFile(project), list, modeMaster); !st) {
        err << QString(st.error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        return 1;
    }
    const DataAreaMap map = DataAreaMap::build(list, modeMaster, Diagnostic_Position(parGen));

    if (json) {
        const QByteArray doc = mapToJson(map) + '\n';
        std::fwrite(doc.constData(), 1, static_cast<size_t>(doc.size()), stdout);
        return 0;
    }
    QTextStream out(stdout);
    for (const QString& line : overlapLines(map))
        out << line << "\n";
    out << summaryLine(map) << "\n";
    return 0;
}
