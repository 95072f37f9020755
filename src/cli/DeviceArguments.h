#pragma once

#include <QHostAddress>
#include <QStringList>

// The arguments of a command that reaches a device: plain arguments, one
// `--address A.B.C.D` and one flag of the command's own.
struct DeviceArguments {
    QStringList plain;
    QHostAddress address; // null when not given
    bool flag = false;    // the command's flag was given
};

namespace cli {
// False after printing the usage error of `command`.
bool parseDeviceArguments(const char* command, const QStringList& args, const char* flag, DeviceArguments& out);
} // namespace cli
