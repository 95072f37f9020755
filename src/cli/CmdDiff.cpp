/*
 * Compares a project's configuration with a device's two images and prints the fields that differ.
 * The images come either from a device at an IPv4 address or from two image files. Both land in
 * one ImagePair, which compareProjectWithImages checks against the project to fill a list of
 * lines. Every read or compare failure returns kExitUsage, so kExitFailed only reports differing
 * fields.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"
#include "DeviceArguments.h"

#include "core/common/FileRead.h"
#include "core/readback/DeviceComparison.h"
#include "core/readback/DeviceReadback.h"
#include "core/texts/Catalogue.h"

namespace {
const char* const kCommand = "diff";
}

int cmdDiff(const QStringList& args)
{
    DeviceArguments a;
    if (!cli::parseDeviceArguments(kCommand, args, "--with-keys", a))
        return cli::kExitUsage;
    // The project, then either an address or the two images. Exit 2 also when
    // nothing could be compared: 1 must mean that the device differs.
    const QStringList& plain = a.plain;
    const bool fromDevice = !a.address.isNull();
    // With an address, only the project folder is positional; without one, "diff proj a.bin b.bin"
    // gives 3 entries: the project, then bank1 and bank2.
    if (plain.size() != (fromDevice ? 1 : 3))
        return cli::usageError(kCommand);
    const bool withKeys = a.flag;
    const QString project = cli::projectFolder(kCommand, plain.first());
    if (project.isEmpty())
        return cli::kExitUsage;

    ImagePair device;
    if (!fromDevice) {
        // Pairs each path with the bank it fills, so plain[1] goes to bank1 and plain[2] to bank2;
        // the first unreadable file stops the command.
        for (const auto& [path, bytes] : {std::pair{plain[1], &device.bank1}, std::pair{plain[2], &device.bank2}})
            if (const Status read = readRegularFile(path, *bytes); !read) {
                cli::printError(kCommand, read.error);
                return cli::kExitUsage;
            }
    } else if (const Status read = readDeviceImages(a.address, DeviceReadbackOptions(), device); !read) {
        cli::printError(kCommand, read.error);
        return cli::kExitUsage;
    }

    // Built in memory: the project's bin folder stays as it is.
    Catalogue texts;
    texts.Fill_Default_Texts();
    QStringList lines;
    // Differences arrive as ready-made lines; an empty list after success means every compared
    // field matched.
    if (const Status compared = compareProjectWithImages(project, texts, device, withKeys, lines); !compared) {
        cli::printError(kCommand, compared.error);
        return cli::kExitUsage;
    }
    cli::Output out;
    if (lines.isEmpty()) {
        out << "The device holds the configuration.\n";
        return out.finish(kCommand);
    }
    out << lines.size() << " field(s) differ (device → configuration):\n";
    for (const QString& line : lines)
        out << line << "\n";
    // The one path that returns kExitFailed, keeping that code for a device that differs.
    return out.finish(kCommand, cli::kExitFailed);
}
