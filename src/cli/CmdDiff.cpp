#include "CliCommon.h"
#include "Commands.h"

#include "core/common/FileRead.h"
#include "core/readback/DeviceComparison.h"
#include "core/readback/DeviceReadback.h"
#include "core/texts/Catalogue.h"

#include <QTextStream>

namespace {
const char* const kCommand = "diff";
}

int cmdDiff(const QStringList& args)
{
    QStringList plain;
    QString address;
    bool withKeys = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--address") && i + 1 < args.size() && address.isEmpty())
            address = args[++i];
        else if (a == QLatin1String("--with-keys"))
            withKeys = true;
        else if (!a.startsWith(QLatin1String("--")))
            plain << a;
        else
            return cli::usageError(kCommand, QStringLiteral("unexpected \"%1\"").arg(a));
    }
    // The project, then either an address or the two images. Exit 2 also when
    // nothing could be compared: 1 must mean that the device differs.
    if (plain.isEmpty() || (address.isEmpty() ? plain.size() != 3 : plain.size() != 1))
        return cli::usageError(kCommand);
    const QHostAddress host(address);
    if (!address.isEmpty() && host.protocol() != QAbstractSocket::IPv4Protocol)
        return cli::usageError(kCommand, QStringLiteral("not an IPv4 address: %1").arg(address));
    const QString project = cli::projectFolder(kCommand, plain.first());
    if (project.isEmpty())
        return cli::kExitUsage;

    ImagePair device;
    if (address.isEmpty()) {
        for (const auto& [path, bytes] : {std::pair{plain[1], &device.bank1}, std::pair{plain[2], &device.bank2}})
            if (const Status read = readRegularFile(path, *bytes); !read) {
                cli::printError(kCommand, read.error);
                return cli::kExitUsage;
            }
    } else if (const Status read = readDeviceImages(host, DeviceReadbackOptions(), device); !read) {
        cli::printError(kCommand, read.error);
        return cli::kExitUsage;
    }

    // Built in memory: the project's bin folder stays as it is.
    Catalogue texts;
    texts.Fill_Default_Texts();
    QStringList lines;
    if (const Status compared = compareProjectWithImages(project, texts, device, withKeys, lines); !compared) {
        cli::printError(kCommand, compared.error);
        return cli::kExitUsage;
    }
    QTextStream out(stdout);
    if (lines.isEmpty()) {
        out << "The device holds the configuration.\n";
        return cli::kExitOk;
    }
    out << lines.size() << " field(s) differ (device → configuration):\n";
    for (const QString& line : lines)
        out << line << "\n";
    return cli::kExitFailed;
}
