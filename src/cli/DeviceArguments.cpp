/*
 * Parses the arguments that device commands share: --address, one command-specific flag, and the
 * positionals. On any parse error it prints a usage message itself and returns false.
 */
#include "DeviceArguments.h"

#include "CliCommon.h"

bool cli::parseDeviceArguments(const char* command, const QStringList& args, const char* flag, DeviceArguments& out)
{
    // The reset leaves address null when --address is absent; callers test that with isNull.
    out = DeviceArguments();
    ParsedArguments a;
    ArgumentFault fault;
    if (!parseArguments(args, {{"--address", true, "an address"}, {flag, false}}, a, fault)) {
        usageError(command, fault.unknown ? QStringLiteral("unknown argument: %1").arg(fault.argument) : fault.text());
        return false;
    }
    out.plain = a.positional;
    out.flag = a.has(QString::fromLatin1(flag));
    // Given twice, the last one counts, as with every option of one value.
    if (!a.given(QStringLiteral("--address")))
        return true;
    const QString text = a.last(QStringLiteral("--address"));
    // setAddress also accepts IPv6, so the protocol check refuses, for example, "::1".
    if (!out.address.setAddress(text) || out.address.protocol() != QAbstractSocket::IPv4Protocol) {
        usageError(command, QStringLiteral("not an IPv4 address: %1").arg(text));
        return false;
    }
    return true;
}
