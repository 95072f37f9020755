/*
 * Builds the failure statuses shared by readers of the gateway file, each message starting with
 * the file and then, when set, the device and rule where the fault lies. It also finds the device
 * list under the root element and holds the two Y-flag tests. The device test and the rule test
 * differ on purpose in how strict they are.
 */
#include "core/lorawan/GatewayFileReading.h"

#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <cstring>

Status gatewayError(const QString& file, const GatewayPlace& at, const QString& what)
{
    QString s = file;
    // Device 0 means the fault is outside any device, so that part is left out. The rule part
    // follows only when a direction is set, and it prints `at.rule` even when that is 0.
    if (at.device > 0)
        s += QStringLiteral(": device %1").arg(at.device);
    if (at.direction)
        s += QStringLiteral(", %1 rule %2").arg(QLatin1String(at.direction)).arg(at.rule);
    return Status::Fail(s + QStringLiteral(": ") + what);
}

Status missingGatewayAttribute(const QString& file, const GatewayPlace& at, const char* name)
{
    return gatewayError(file, at, QStringLiteral("required attribute \"%1\" is missing").arg(QLatin1String(name)));
}

Status missingGatewayElement(const QString& file, const GatewayPlace& at, const char* name, const char* parent)
{
    QString what = QStringLiteral("required element \"%1\" is missing").arg(QLatin1String(name));
    if (parent)
        what += QStringLiteral(" in \"%1\"").arg(QLatin1String(parent));
    return gatewayError(file, at, what);
}

Status tooManyGatewayDevices(const QString& file, qsizetype count)
{
    return gatewayError(file, {},
                        QStringLiteral("%1 devices, more than the %2 allowed").arg(count).arg(LoRaDeviceList::kSlots));
}

Status tooManyGatewayRules(const QString& file, const GatewayPlace& at, qsizetype count)
{
    // Only the device is kept, because this message names the direction itself. A ", uplink rule
    // N" part would repeat it and would point at no single rule.
    return gatewayError(file, GatewayPlace{at.device},
                        QStringLiteral("%1 %2 rules, more than the %3 allowed")
                            .arg(count)
                            .arg(QLatin1String(at.direction))
                            .arg(TDeviceLoRa::kMaxRules));
}

Status gatewayDeviceList(const pugi::xml_document& doc, const QString& file, pugi::xml_node& list)
{
    // When the root is missing, `list` is left untouched. When the root is there but has no device
    // list, `list` is set to a null node. So `list` is usable only when the status is Ok.
    const pugi::xml_node root = doc.child(gw::Root);
    if (!root)
        return missingGatewayElement(file, {}, gw::Root, nullptr);
    list = root.child(gw::Devices_List);
    if (!list)
        return missingGatewayElement(file, {}, gw::Devices_List, gw::Root);
    return Status::Ok();
}

bool isDeviceEnabled(const char* value) { return std::strcmp(value, gw::Yes) == 0; }

bool isRuleFlagSet(const char* utf8) { return QString::fromUtf8(utf8).trimmed().toUpper() == QLatin1String(gw::Yes); }
