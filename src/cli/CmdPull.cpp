#include "CliCommon.h"
#include "Commands.h"

#include "core/readback/DeviceReadback.h"
#include "core/readback/ProjectPull.h"

#include <QDir>
#include <QTextStream>

namespace {
const char* const kCommand = "pull";
}

int cmdPull(const QStringList& args)
{
    QString folder;
    QString address;
    bool imagesOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--address") && i + 1 < args.size() && address.isEmpty())
            address = args[++i];
        else if (a == QLatin1String("--images-only"))
            imagesOnly = true;
        else if (!a.startsWith(QLatin1String("--")) && folder.isEmpty())
            folder = QDir::cleanPath(a);
        else
            return cli::usageError(kCommand, QStringLiteral("unexpected \"%1\"").arg(a));
    }
    if (folder.isEmpty() || address.isEmpty())
        return cli::usageError(kCommand);
    const QHostAddress host(address);
    if (host.protocol() != QAbstractSocket::IPv4Protocol)
        return cli::usageError(kCommand, QStringLiteral("not an IPv4 address: %1").arg(address));
    // Refused before the device is asked for anything.
    if (const QString fault = pullFolderFault(folder); !fault.isEmpty()) {
        cli::printError(kCommand, fault);
        return cli::kExitFailed;
    }

    ImagePair images;
    if (const Status read = readDeviceImages(host, DeviceReadbackOptions(), images); !read) {
        cli::printError(kCommand, read.error);
        return cli::kExitFailed;
    }
    PullOutcome outcome;
    if (const Status pulled = pullProject(folder, images, imagesOnly, host.toString(), outcome); !pulled) {
        cli::printError(kCommand, pulled.error);
        return cli::kExitFailed;
    }
    QTextStream out(stdout);
    out << "bank1.bin " << images.bank1.size() << " bytes, bank2.bin " << images.bank2.size() << " bytes read from "
        << host.toString() << " into " << QDir::toNativeSeparators(folder) << "\n";
    if (!outcome.notHeld.isEmpty()) {
        out << "Not held by the device (left at their defaults):\n";
        for (const QString& line : outcome.notHeld)
            out << "  " << line << "\n";
    }
    if (!outcome.differences.isEmpty()) {
        out << "The rebuilt files do not build the same images; the images in bin are the device's:\n";
        for (const QString& line : outcome.differences)
            out << "  " << line << "\n";
    }
    return cli::kExitOk;
}
