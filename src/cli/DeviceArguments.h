#pragma once

#include <QHostAddress>
#include <QStringList>

// The arguments of a command that reaches a device: plain arguments, one
// `--address A.B.C.D` and flags from a known list.
struct DeviceArguments {
    QStringList plain;
    QHostAddress address; // null when not given
    QStringList flags;    // those given
};

namespace cli {
// False after printing the usage error of `command`.
bool parseDeviceArguments(const char* command, const QStringList& args, const QStringList& knownFlags,
                          DeviceArguments& out);
} // namespace cli
