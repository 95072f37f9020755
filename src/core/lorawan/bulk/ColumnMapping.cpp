/*
 * Maps the columns of an imported device sheet to device fields by their headings. headingKey
 * reduces each heading to lower case without '_', '-' or blanks. The reduced heading is matched
 * first against the field table's own names, then against known export headings. Each column gets
 * one target, made of a field and a rank. columnsOf returns the columns of one field with lower
 * ranks first, so the preferred source comes first when several columns fill the same field. The
 * set overloads let a caller override or clear a column's target, always at rank 0.
 */
#include "core/lorawan/bulk/ColumnMapping.h"

#include <algorithm>

namespace {
// rank orders columns that map to the same field: 0 is preferred over 1, 2 and 3.
struct KnownHeading {
    const char* heading; // as compared: lower case, without '_', '-' and blanks
    DeviceField field;
    int rank;
};

// The headings and JSON paths of network servers' exports, compared as
// headingKey() gives them, so that "dev_eui", "devEui" and "DEVEUI" are one.
// Our own list's attribute names are taken from the field table first.
constexpr KnownHeading kKnownHeadings[] = {
    {"deveui", DeviceField::DeviceEUI, 0},
    {"ids.deveui", DeviceField::DeviceEUI, 0},
    {"deui", DeviceField::DeviceEUI, 1},
    {"joineui", DeviceField::JoinEUI, 0},
    {"ids.joineui", DeviceField::JoinEUI, 0},
    {"appeui", DeviceField::JoinEUI, 1},
    {"ids.appeui", DeviceField::JoinEUI, 1},
    {"name", DeviceField::DeviceName, 0},
    {"id", DeviceField::DeviceName, 1},
    {"deviceid", DeviceField::DeviceName, 1},
    {"ids.deviceid", DeviceField::DeviceName, 1},
    {"description", DeviceField::Mnemonic, 0},
    {"supportsjoin", DeviceField::ActivationMethod, 0},
    {"activation", DeviceField::ActivationMethod, 1},
    {"activationmode", DeviceField::ActivationMethod, 1},
    {"appkey", DeviceField::ApplicationKey, 0},
    {"rootkeys.appkey.key", DeviceField::ApplicationKey, 0},
    {"nwkkey", DeviceField::ApplicationKey, 1}, // a LoRaWAN 1.0.x AppKey in some servers
    {"rootkeys.nwkkey.key", DeviceField::ApplicationKey, 1},
    {"devaddr", DeviceField::DeviceAddress, 0},
    {"session.devaddr", DeviceField::DeviceAddress, 0},
    {"daddr", DeviceField::DeviceAddress, 1},
    {"ids.devaddr", DeviceField::DeviceAddress, 1},
    {"pendingsession.devaddr", DeviceField::DeviceAddress, 2},
    {"appskey", DeviceField::ApplicationSessionKey, 0},
    {"session.keys.appskey.key", DeviceField::ApplicationSessionKey, 0},
    {"pendingsession.keys.appskey.key", DeviceField::ApplicationSessionKey, 2},
    {"fnwksintkey", DeviceField::NetworkSessionKey, 0},
    {"session.keys.fnwksintkey.key", DeviceField::NetworkSessionKey, 0},
    {"nwkskey", DeviceField::NetworkSessionKey, 1},
    {"session.keys.nwkskey.key", DeviceField::NetworkSessionKey, 1},
    {"pendingsession.keys.fnwksintkey.key", DeviceField::NetworkSessionKey, 2},
    {"pendingsession.keys.nwkskey.key", DeviceField::NetworkSessionKey, 3},
    {"supportsclassc", DeviceField::Class, 0},
    {"deviceclass", DeviceField::Class, 1},
};

// The field table's own names are reduced by headingKey too, and they always match at rank 0.
// Otherwise the first matching kKnownHeadings entry gives the field and rank. For example,
// "Pending_Session.DevAddr" reduces to "pendingsession.devaddr", which gives DeviceAddress at rank
// 2.
std::optional<ColumnMapping::Target> known(const QString& heading)
{
    const QString key = headingKey(heading);
    for (int i = 0; i < kDeviceFieldCount; ++i) {
        const DeviceField f = deviceFieldAt(i);
        if (key == headingKey(QLatin1String(deviceFieldInfo(f).name)))
            return ColumnMapping::Target{f, 0};
    }
    for (const KnownHeading& k : kKnownHeadings)
        if (key == QLatin1String(k.heading))
            return ColumnMapping::Target{k.field, k.rank};
    return std::nullopt;
}
} // namespace

QString headingKey(const QString& heading)
{
    QString key = heading.toLower();
    // Dots are kept, so a JSON path like "ids.dev_eui" reduces to "ids.deveui" and matches as a
    // path.
    key.removeIf([](QChar c) { return c == u'_' || c == u'-' || c.isSpace(); });
    return key;
}

ColumnMapping ColumnMapping::recognise(DeviceSheet& sheet)
{
    // Auto is resolved here and written back into sheet. A heading equal to the DeviceEUI field
    // name, ignoring case but with no separator folding, marks the sheet as our own CSV; otherwise
    // it is taken as a TTS export.
    if (sheet.format == DeviceListFormat::Auto) {
        const bool own = std::any_of(sheet.columns.begin(), sheet.columns.end(), [](const QString& h) {
            return h.compare(QLatin1String(deviceFieldInfo(DeviceField::DeviceEUI).name), Qt::CaseInsensitive) == 0;
        });
        sheet.format = own ? DeviceListFormat::Csv : DeviceListFormat::TtsCsv;
    }
    // Only headings that known() recognises are assigned here, with the field and rank it gives.
    ColumnMapping m(sheet.columns.size());
    for (qsizetype c = 0; c < sheet.columns.size(); ++c)
        if (const auto t = known(sheet.columns.at(c)))
            m.m_targets[c] = *t;
    return m;
}

QList<qsizetype> ColumnMapping::unused() const
{
    QList<qsizetype> out;
    for (qsizetype c = 0; c < m_targets.size(); ++c)
        if (!m_targets.at(c).field)
            out << c;
    return out;
}

void ColumnMapping::set(qsizetype column, std::optional<DeviceField> field)
{
    // A column out of range is ignored without a fault. A manual choice gets rank 0, ranking
    // alongside the best known headings.
    if (column >= 0 && column < m_targets.size())
        m_targets[column] = Target{field, 0};
}

Status ColumnMapping::set(const DeviceSheet& sheet, const QString& column, const QString& field)
{
    // A column name that cannot be placed within this mapping is refused, and the message names
    // it.
    const int c = sheet.column(column);
    if (c < 0 || c >= m_targets.size())
        return Status::Fail(QStringLiteral("no column \"%1\" in the file").arg(column));
    // An empty field name, or "none" in any case, clears the column's target.
    if (field.isEmpty() || field.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        set(c, std::nullopt);
        return Status::Ok();
    }
    const auto f = deviceFieldByName(field);
    if (!f)
        return Status::Fail(QStringLiteral("no device field \"%1\"").arg(field));
    set(c, *f);
    return Status::Ok();
}

QList<qsizetype> ColumnMapping::columnsOf(DeviceField field) const
{
    QList<qsizetype> out;
    for (qsizetype c = 0; c < m_targets.size(); ++c)
        if (m_targets.at(c).field == field)
            out << c;
    // stable_sort keeps columns of equal rank in sheet order. With two rank-0 DeviceEUI columns,
    // the leftmost comes first.
    std::stable_sort(out.begin(), out.end(),
                     [this](qsizetype a, qsizetype b) { return m_targets.at(a).rank < m_targets.at(b).rank; });
    return out;
}
