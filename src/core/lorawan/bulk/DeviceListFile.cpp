/*
 * Reads a device file into a DeviceSheet, and writes the in-use devices of a LoRaDeviceList in one
 * of three formats. Reading picks JSON or CSV from the bytes when asked for Auto, decodes only CSV
 * text to a character set, and puts the file's path in front of a parse error. Export walks the
 * slots in order and skips those not in use. It writes either every field under the project's own
 * headings, or a network server's CSV or JSON. The two server writers each use one ServerIds per
 * export, so device ids are unique within that file, and keys are written only when the settings
 * ask for them.
 */
#include "core/lorawan/bulk/DeviceListFile.h"

#include "core/lorawan/bulk/CsvSheet.h"
#include "core/lorawan/bulk/DeviceFields.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/JsonSheet.h"

#include "core/comm/BandLists.h"
#include "core/common/FileRead.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/lorawan/bulk/SheetEncoding.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QSet>

namespace {
// A UTF-8 byte order mark and leading blanks are skipped, and the first other byte decides. An
// empty or all-blank input is not JSON, so Auto reads it as CSV.
bool looksLikeJson(const QByteArray& bytes)
{
    for (char c : bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[';
    }
    return false;
}

// These cells are left empty by ownCsv unless keys are exported.
bool isKey(DeviceField f)
{
    return f == DeviceField::NetworkSessionKey || f == DeviceField::ApplicationSessionKey
           || f == DeviceField::ApplicationKey;
}

bool isOTAA(const TDeviceLoRa& d) { return d.FActMethod == QLatin1String(kActMethodOTAA); }
// The class is trimmed and compared in any case, so " c" counts as class C.
bool isClassC(const TDeviceLoRa& d)
{
    return d.FClassLoRa.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A network server's device id: lower case letters, digits and dashes, made
// from the name (unique in the file), else from the Device EUI.
class ServerIds {
public:
    // Keeps only a-z and 0-9 of the lowered, accent-stripped name. Each run of other characters
    // becomes one dash, but only between kept characters, never at either end. For example, "Tank
    // #3 (é)" becomes "tank-3-e". The result is cut to 32 characters, leaving room for a numeric
    // suffix. A clash with an earlier id adds -2, -3 and so on, so two devices named "Pump" get
    // "pump" and "pump-2".
    QString idOf(const TDeviceLoRa& d)
    {
        QString id;
        bool dash = false;
        // Accents dropped: "č" and "é" become "c" and "e", not a dash.
        QString plainName = d.FDeviceName.normalized(QString::NormalizationForm_D);
        plainName.removeIf([](QChar c) { return c.isMark(); });
        for (QChar c : plainName.toLower()) {
            const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
            if (plain) {
                if (dash && !id.isEmpty())
                    id += u'-';
                id += c;
            }
            dash = !plain;
        }
        // The server wants three characters at least and 36 at most.
        if (id.size() < 3)
            id = QStringLiteral("eui-") + normalizeHex(d.FDeviceEUI).toLower();
        const QString base = id.left(32);
        id = base;
        for (int n = 2; m_taken.contains(id); ++n)
            id = base + QLatin1Char('-') + QString::number(n);
        m_taken.insert(id);
        return id;
    }

private:
    // Every id handed out by this object; a fresh ServerIds per export makes ids unique within one
    // file only.
    QSet<QString> m_taken;
};

// A session's id is bytes: made from the Device EUI and address so that an
// export is the same each time.
QString sessionKeyId(const TDeviceLoRa& d)
{
    // The first 16 bytes of a SHA-256 over the normalized EUI and address. The same device data
    // gives the same id on every export, and a changed address gives a new one.
    const QByteArray seed = (normalizeHex(d.FDeviceEUI) + normalizeHex(d.FDevAdd)).toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).left(16).toBase64());
}

// The heading names every field in deviceFieldAt order, and each row follows that order. Without
// keys, the key cells are empty strings, so the column set is the same either way.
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

// The server's CSV importer runs the setter of every column it finds, an empty
// cell too: only the columns that apply to the file's devices are written.
Status serverCsv(const LoRaDeviceList& list, const ExportSettings& settings, QByteArray& out)
{
    // Any device whose method is not OTAA counts as ABP here.
    bool anyOTAA = false;
    bool anyABP = false;
    for (const TDeviceLoRa& d : list)
        if (d.inUse())
            (isOTAA(d) ? anyOTAA : anyABP) = true;
    // Refused before `out` is touched. Past this point every device is of one activation, so
    // anyABP means that all devices are ABP.
    if (anyOTAA && anyABP)
        return Status::Fail(QStringLiteral("OTAA and ABP devices cannot share one network server CSV (its importer "
                                           "would give all of them the same activation): export as network server "
                                           "JSON (tts-json), or select OTAA or ABP devices only"));
    // The optional columns below are appended to the heading and to each row under the same
    // conditions and in the same order. A change to one must be made to the other.
    QStringList heading{QStringLiteral("id"),
                        QStringLiteral("dev_eui"),
                        QStringLiteral("join_eui"),
                        QStringLiteral("name"),
                        QStringLiteral("description"),
                        QStringLiteral("supports_class_c"),
                        QStringLiteral("lorawan_version"),
                        QStringLiteral("lorawan_phy_version")};
    if (!settings.frequencyPlanId.isEmpty())
        heading << QStringLiteral("frequency_plan_id");
    if (anyOTAA && settings.withKeys)
        heading << QStringLiteral("app_key");
    if (anyABP) {
        heading << QStringLiteral("dev_addr");
        if (settings.withKeys)
            heading << QStringLiteral("app_s_key") << QStringLiteral("f_nwk_s_int_key");
    }
    QList<QStringList> records{heading};
    ServerIds ids;
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        // join_eui is written for every device, ABP ones too.
        QStringList r{ids.idOf(d), d.FDeviceEUI,          d.FJoinEUI,          d.FDeviceName,
                      d.FMnemonic, boolText(isClassC(d)), settings.macVersion, settings.phyVersion};
        if (!settings.frequencyPlanId.isEmpty())
            r << settings.frequencyPlanId;
        if (anyOTAA && settings.withKeys)
            r << d.FAppKey;
        if (anyABP) {
            r << d.FDevAdd;
            if (settings.withKeys)
                r << d.FAppSessKey << d.FNetSessKey;
        }
        records << r;
    }
    out = writeCsvRecords(records);
    return Status::Ok();
}

QJsonObject keyObject(const QString& key) { return QJsonObject{{QStringLiteral("key"), key}}; }

// One object per in-use device. Unlike the server CSV, OTAA and ABP devices mix here, because each
// object states supports_join and carries its own root keys or session.
QByteArray serverJson(const LoRaDeviceList& list, const ExportSettings& settings)
{
    QList<QJsonObject> objects;
    ServerIds ids;
    for (const TDeviceLoRa& d : list) {
        if (!d.inUse())
            continue;
        const bool otaa = isOTAA(d);
        QJsonObject o{
            {QStringLiteral("ids"), QJsonObject{{QStringLiteral("device_id"), ids.idOf(d)},
                                                {QStringLiteral("dev_eui"), d.FDeviceEUI},
                                                {QStringLiteral("join_eui"), d.FJoinEUI}}},
            {QStringLiteral("name"), d.FDeviceName},
            {QStringLiteral("description"), d.FMnemonic},
            {QStringLiteral("supports_join"), otaa},
            {QStringLiteral("supports_class_c"), isClassC(d)},
            {QStringLiteral("lorawan_version"), settings.macVersion},
            {QStringLiteral("lorawan_phy_version"), settings.phyVersion},
        };
        if (!settings.frequencyPlanId.isEmpty())
            o.insert(QStringLiteral("frequency_plan_id"), settings.frequencyPlanId);
        if (otaa) {
            // Without keys an OTAA device has no root_keys entry at all.
            if (settings.withKeys)
                o.insert(QStringLiteral("root_keys"), QJsonObject{{QStringLiteral("app_key"), keyObject(d.FAppKey)}});
        } else {
            // Only ABP devices bring a session: an OTAA one makes its own at the join.
            QJsonObject keys{{QStringLiteral("session_key_id"), sessionKeyId(d)}};
            if (settings.withKeys) {
                keys.insert(QStringLiteral("app_s_key"), keyObject(d.FAppSessKey));
                keys.insert(QStringLiteral("f_nwk_s_int_key"), keyObject(d.FNetSessKey));
            }
            o.insert(QStringLiteral("session"),
                     QJsonObject{{QStringLiteral("dev_addr"), d.FDevAdd}, {QStringLiteral("keys"), keys}});
        }
        objects << o;
    }
    return writeJsonObjects(objects);
}
} // namespace

Status readDeviceSheet(const QByteArray& bytes, DeviceListFormat format, DeviceSheet& sheet, const QString& encoding)
{
    // Starts from an empty sheet, so nothing of an earlier read remains. When Auto input does not
    // look like JSON, sheet.format stays Auto for the CSV reader.
    sheet = DeviceSheet();
    if (format == DeviceListFormat::Auto && looksLikeJson(bytes))
        format = DeviceListFormat::TtsJson;
    sheet.format = format;
    if (format == DeviceListFormat::TtsJson)
        return readJsonSheet(bytes, sheet);
    QByteArray text;
    // The CSV is decoded before parsing, and the character set used is recorded in sheet.encoding.
    // JSON bytes skip this step.
    if (const Status decoded = decodeSheetText(bytes, encoding, text, sheet.encoding); !decoded)
        return decoded;
    return readCsvSheet(text, sheet);
}

Status readDeviceSheet(const QString& path, DeviceListFormat format, DeviceSheet& sheet, const QString& encoding)
{
    QByteArray bytes;
    // A failure to read the file is returned as it is. Only parse errors get the native path
    // prefixed below.
    if (const Status read = readRegularFile(path, bytes, SheetLimits::kMaxFileBytes); !read)
        return read;
    const Status read = readDeviceSheet(bytes, format, sheet, encoding);
    if (!read)
        return Status::Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), read.error));
    return read;
}

QString frequencyPlanId(const QString& band, const QString& subBand)
{
    if (band == QLatin1String(bands::kEU868))
        return QStringLiteral("EU_863_870");
    if (band == QLatin1String(bands::kUS915)) {
        bool ok = false;
        const int n = subBand.trimmed().toInt(&ok);
        // The sub-band is trimmed and parsed: "2" gives US_902_928_FSB_2. An empty, non-numeric or
        // out-of-range value such as "9" gives plain US_902_928.
        return ok && n >= 1 && n <= 8 ? QStringLiteral("US_902_928_FSB_%1").arg(n) : QStringLiteral("US_902_928");
    }
    if (band == QLatin1String(bands::kAS923))
        return QStringLiteral("AS_920_923");
    if (band == QLatin1String(bands::kKR920))
        return QStringLiteral("KR_920_923");
    // Unknown bands give an empty plan, which the exporters then leave out.
    return {};
}

QString frequencyPlanIdOf(const QString& parGenFile)
{
    QString subBand;
    // RF_Band returns the band and fills subBand.
    const QString band = RF_Band(parGenFile, &subBand);
    return frequencyPlanId(band, subBand);
}

Status exportDeviceList(const LoRaDeviceList& list, DeviceListFormat format, const ExportSettings& settings,
                        QByteArray& out)
{
    switch (format) {
    case DeviceListFormat::TtsCsv: return serverCsv(list, settings, out);
    case DeviceListFormat::TtsJson: out = serverJson(list, settings); return Status::Ok();
    // Csv and Auto both end here and are written as the project's own CSV. Only the server CSV can
    // fail.
    default: out = ownCsv(list, settings.withKeys); return Status::Ok();
    }
}
