#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/map/DataAreaMap.h"
#include "core/map/DataAreaMapReport.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int cmdMap(const QStringList& args)
{
    QTextStream err(stderr);
    QStringList rest = args;
    const bool json = rest.removeAll(QStringLiteral("--json")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        err << "usage: kx48r21-cli map PROJECT_DIR [--json]\n";
        return 2;
    }
    const QString project = QDir::toNativeSeparators(QDir::cleanPath(rest.first()));
    if (!QFileInfo(project).isDir()) {
        err << "kx48r21-cli map: no project folder " << project << "\n";
        return 2;
    }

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
