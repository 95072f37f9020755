#include "core/lorawan/bulk/DeviceListFile.h"

#include "core/lorawan/bulk/CsvSheet.h"
#include "core/lorawan/bulk/DeviceFields.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/JsonSheet.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {
bool looksLikeJson(const QByteArray& bytes)
{
    for (char c : bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[';
    }
    return false;
}

bool isKey(DeviceField f)
{
    return f == DeviceField::NetworkSessionKey || f == DeviceField::ApplicationSessionKey
           || f == DeviceField::ApplicationKey;
}

bool isOTAA(const TDeviceLoRa& d) { return d.FActMethod == QLatin1String(kActMethodOTAA); }
bool isClassC(const TDeviceLoRa& d)
{
    return d.FClassLoRa.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
}

// A network server's device id: lower case letters, digits and dashes.
QString serverId(const TDeviceLoRa& d) { return QStringLiteral("eui-") + normalizeHex(d.FDeviceEUI).toLower(); }

// The keys a network server takes for the device's method: the application
// key for OTAA, the session keys for ABP; a stray key would change the method
// on the way back.
struct ServerKeys {
    QString appKey, appSessKey, netSessKey;
};
ServerKeys serverKeys(const TDeviceLoRa& d, bool withKeys)
{
    if (!withKeys)
        return {};
    if (isOTAA(d))
        return {d.FAppKey, {}, {}};
    return {{}, d.FAppSessKey, d.FNetSessKey};
}

QByteArray ownCsv(const LoRaDeviceList& list, bool withKeys)
{
    QList<QStringList> records;
    QStringList heading;
    for (int i = 0; i < kDeviceFieldCount; ++i)
        heading << QLatin1String(deviceFieldInfo(deviceFieldAt(i)).name);
    records << heading;
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        QStringList r;
        for (int i = 0; i < kDeviceFieldCount; ++i) {
            const DeviceField f = deviceFieldAt(i);
            r << (isKey(f) && !withKeys ? QString() : deviceFieldValue(d, f));
        }
        records << r;
    }
    return writeCsvRecords(records);
}

QByteArray serverCsv(const LoRaDeviceList& list, bool withKeys)
{
    QList<QStringList> records;
    records << QStringList{QStringLiteral("id"),
                           QStringLiteral("dev_eui"),
                           QStringLiteral("join_eui"),
                           QStringLiteral("name"),
                           QStringLiteral("description"),
                           QStringLiteral("app_key"),
                           QStringLiteral("dev_addr"),
                           QStringLiteral("app_s_key"),
                           QStringLiteral("f_nwk_s_int_key"),
                           QStringLiteral("supports_class_c")};
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        const ServerKeys k = serverKeys(d, withKeys);
        records << QStringList{serverId(d),  d.FDeviceEUI,
                               d.FJoinEUI,   d.FDeviceName,
                               d.FMnemonic,  k.appKey,
                               d.FDevAdd,    k.appSessKey,
                               k.netSessKey, isClassC(d) ? QStringLiteral("true") : QStringLiteral("false")};
    }
    return writeCsvRecords(records);
}

QJsonObject keyObject(const QString& key) { return QJsonObject{{QStringLiteral("key"), key}}; }

QByteArray serverJson(const LoRaDeviceList& list, bool withKeys)
{
    QList<QJsonObject> objects;
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        const ServerKeys k = serverKeys(d, withKeys);
        QJsonObject o{
            {QStringLiteral("ids"), QJsonObject{{QStringLiteral("device_id"), serverId(d)},
                                                {QStringLiteral("dev_eui"), d.FDeviceEUI},
                                                {QStringLiteral("join_eui"), d.FJoinEUI}}},
            {QStringLiteral("name"), d.FDeviceName},
            {QStringLiteral("description"), d.FMnemonic},
            {QStringLiteral("supports_class_c"), isClassC(d)},
        };
        if (!k.appKey.isEmpty())
            o.insert(QStringLiteral("root_keys"), QJsonObject{{QStringLiteral("app_key"), keyObject(k.appKey)}});
        QJsonObject session{{QStringLiteral("dev_addr"), d.FDevAdd}};
        QJsonObject keys;
        if (!k.appSessKey.isEmpty())
            keys.insert(QStringLiteral("app_s_key"), keyObject(k.appSessKey));
        if (!k.netSessKey.isEmpty())
            keys.insert(QStringLiteral("f_nwk_s_int_key"), keyObject(k.netSessKey));
        if (!keys.isEmpty())
            session.insert(QStringLiteral("keys"), keys);
        o.insert(QStringLiteral("session"), session);
        objects << o;
    }
    return writeJsonObjects(objects);
}
} // namespace

Status readDeviceSheet(const QByteArray& bytes, DeviceListFormat format, DeviceSheet& sheet)
{
    sheet = DeviceSheet();
    if (format == DeviceListFormat::Auto && looksLikeJson(bytes))
        format = DeviceListFormat::TtsJson;
    sheet.format = format;
    return format == DeviceListFormat::TtsJson ? readJsonSheet(bytes, sheet) : readCsvSheet(bytes, sheet);
}

Status readDeviceSheet(const QString& path, DeviceListFormat format, DeviceSheet& sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Fail(
            QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const Status read = readDeviceSheet(file.readAll(), format, sheet);
    if (!read)
        return Status::Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), read.error));
    return read;
}

QByteArray exportDeviceList(const LoRaDeviceList& list, DeviceListFormat format, bool withKeys)
{
    switch (format) {
    case DeviceListFormat::TtsCsv: return serverCsv(list, withKeys);
    case DeviceListFormat::TtsJson: return serverJson(list, withKeys);
    default: return ownCsv(list, withKeys);
    }
}
