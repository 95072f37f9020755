#include "core/lorawan/bulk/ColumnMapping.h"

#include <algorithm>

namespace {
struct KnownHeading {
    DeviceListFormat format;
    const char* heading;
    DeviceField field;
    int rank;
};

// Our own list uses the attribute names (added below from the field table).
constexpr KnownHeading kKnownHeadings[] = {
    {DeviceListFormat::TtsCsv, "dev_eui", DeviceField::DeviceEUI, 0},
    {DeviceListFormat::TtsCsv, "join_eui", DeviceField::JoinEUI, 0},
    {DeviceListFormat::TtsCsv, "app_eui", DeviceField::JoinEUI, 1},
    {DeviceListFormat::TtsCsv, "name", DeviceField::DeviceName, 0},
    {DeviceListFormat::TtsCsv, "id", DeviceField::DeviceName, 1},
    {DeviceListFormat::TtsCsv, "description", DeviceField::Mnemonic, 0},
    {DeviceListFormat::TtsCsv, "app_key", DeviceField::ApplicationKey, 0},
    {DeviceListFormat::TtsCsv, "dev_addr", DeviceField::DeviceAddress, 0},
    {DeviceListFormat::TtsCsv, "app_s_key", DeviceField::ApplicationSessionKey, 0},
    {DeviceListFormat::TtsCsv, "f_nwk_s_int_key", DeviceField::NetworkSessionKey, 0},
    {DeviceListFormat::TtsCsv, "nwk_s_key", DeviceField::NetworkSessionKey, 1},
    {DeviceListFormat::TtsCsv, "supports_class_c", DeviceField::Class, 0},
    {DeviceListFormat::TtsJson, "ids.dev_eui", DeviceField::DeviceEUI, 0},
    {DeviceListFormat::TtsJson, "ids.join_eui", DeviceField::JoinEUI, 0},
    {DeviceListFormat::TtsJson, "ids.app_eui", DeviceField::JoinEUI, 1},
    {DeviceListFormat::TtsJson, "name", DeviceField::DeviceName, 0},
    {DeviceListFormat::TtsJson, "ids.device_id", DeviceField::DeviceName, 1},
    {DeviceListFormat::TtsJson, "description", DeviceField::Mnemonic, 0},
    {DeviceListFormat::TtsJson, "root_keys.app_key.key", DeviceField::ApplicationKey, 0},
    {DeviceListFormat::TtsJson, "session.dev_addr", DeviceField::DeviceAddress, 0},
    {DeviceListFormat::TtsJson, "session.keys.app_s_key.key", DeviceField::ApplicationSessionKey, 0},
    {DeviceListFormat::TtsJson, "session.keys.f_nwk_s_int_key.key", DeviceField::NetworkSessionKey, 0},
    {DeviceListFormat::TtsJson, "session.keys.nwk_s_key.key", DeviceField::NetworkSessionKey, 1},
    {DeviceListFormat::TtsJson, "supports_class_c", DeviceField::Class, 0},
};

std::optional<ColumnMapping::Target> known(DeviceListFormat format, const QString& heading)
{
    if (format == DeviceListFormat::Csv) {
        if (const auto f = deviceFieldByName(heading))
            return ColumnMapping::Target{*f, 0};
        return std::nullopt;
    }
    for (const KnownHeading& k : kKnownHeadings)
        if (k.format == format && heading.compare(QLatin1String(k.heading), Qt::CaseInsensitive) == 0)
            return ColumnMapping::Target{k.field, k.rank};
    return std::nullopt;
}
} // namespace

ColumnMapping ColumnMapping::recognise(DeviceSheet& sheet)
{
    if (sheet.format == DeviceListFormat::Auto)
        sheet.format = sheet.column(QStringLiteral("dev_eui")) >= 0 ? DeviceListFormat::TtsCsv : DeviceListFormat::Csv;
    ColumnMapping m(sheet.columns.size());
    for (qsizetype c = 0; c < sheet.columns.size(); ++c)
        if (const auto t = known(sheet.format, sheet.columns.at(c)))
            m.m_targets[c] = *t;
    return m;
}

void ColumnMapping::set(qsizetype column, std::optional<DeviceField> field)
{
    if (column >= 0 && column < m_targets.size())
        m_targets[column] = Target{field, 0};
}

Status ColumnMapping::set(const DeviceSheet& sheet, const QString& column, const QString& field)
{
    const int c = sheet.column(column);
    if (c < 0 || c >= m_targets.size())
        return Status::Fail(QStringLiteral("no column \"%1\" in the file").arg(column));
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
    std::stable_sort(out.begin(), out.end(),
                     [this](qsizetype a, qsizetype b) { return m_targets.at(a).rank < m_targets.at(b).rank; });
    return out;
}
