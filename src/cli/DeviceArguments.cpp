#include "DeviceArguments.h"

#include "CliCommon.h"

bool cli::parseDeviceArguments(const char* command, const QStringList& args, const QStringList& knownFlags,
                               DeviceArguments& out)
{
    out = DeviceArguments();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--address") && out.address.isNull()) {
            if (i + 1 >= args.size()) {
                usageError(command, QStringLiteral("--address needs an address"));
                return false;
            }
            const QString text = args[++i];
            if (!out.address.setAddress(text) || out.address.protocol() != QAbstractSocket::IPv4Protocol) {
                usageError(command, QStringLiteral("not an IPv4 address: %1").arg(text));
                return false;
            }
        } else if (knownFlags.contains(a)) {
            out.flags << a;
        } else if (!a.startsWith(QLatin1String("--"))) {
            out.plain << a;
        } else {
            usageError(command, QStringLiteral("unknown argument: %1").arg(a));
            return false;
        }
    }
    return true;
}
