/*
 * Reads both images from a device at an IPv4 address and rebuilds a project folder from them
 * through pullProject. The folder is checked before the device is contacted. The report gives the
 * image sizes, the fields the device does not hold, and any differences between the images and
 * those rebuilt from the written files. Every failure after argument parsing returns kExitFailed.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"
#include "DeviceArguments.h"

#include "core/readback/DeviceReadback.h"
#include "core/readback/ProjectPull.h"

#include <QDir>

namespace {
const char* const kCommand = "pull";
}

int cmdPull(const QStringList& args)
{
    DeviceArguments a;
    if (!cli::parseDeviceArguments(kCommand, args, "--images-only", a))
        return cli::kExitUsage;
    // Unlike diff, an address is required, and the only positional is the target folder.
    if (a.plain.size() != 1 || a.address.isNull())
        return cli::usageError(kCommand);
    // Normalised once, e.g. "proj/../out/" becomes "out"; the same path is checked, pulled into
    // and reported.
    const QString folder = QDir::cleanPath(a.plain.first());
    const QHostAddress& host = a.address;
    const bool imagesOnly = a.flag;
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
    cli::Output out;
    out << "bank1.bin " << images.bank1.size() << " bytes, bank2.bin " << images.bank2.size() << " bytes read from "
        << host.toString() << " into " << QDir::toNativeSeparators(folder) << "\n";
    // Each entry is printed on its own line, indented by two spaces.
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
    return out.finish(kCommand);
}
