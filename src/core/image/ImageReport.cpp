#include "core/image/ImageReport.h"

#include "core/common/JsonText.h"
#include "core/image/ImageConversions.h"

#include <QSet>

#include <cstdio>
#include <map>
#include <vector>

namespace {
// A layout row's name up to its first comma: the rest explains the coding.
// Made once per row: an image has tens of thousands of records.
template <std::size_t N>
const QString& shortName(const LayoutField (&layout)[N], int key)
{
    static std::map<const LayoutField*, std::vector<QString>> made;
    std::vector<QString>& names = made[layout];
    if (names.empty()) {
        for (const LayoutField& f : layout) {
            const QString n = QString::fromLatin1(f.name);
            const qsizetype comma = n.indexOf(QLatin1Char(','));
            names.push_back(comma < 0 ? n : n.left(comma));
        }
    }
    return names[static_cast<std::size_t>(key)];
}

void appendHex(QString& s, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    s += QLatin1Char(digits[byte >> 4]);
    s += QLatin1Char(digits[byte & 15]);
}

QString hexNumber(uint32_t v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

bool allZero(const uint8_t* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

QString dotted(const uint8_t* p) { return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]); }

QString bandName(int band)
{
    static const char* const names[] = {"EU868", "US915", "KR920", "AS923"};
    return band >= 0 && band < 4 ? QLatin1String(names[band]) : QStringLiteral("unknown");
}

QString withMeaning(qint64 value, const QString& meaning)
{
    return meaning.isEmpty() ? QString::number(value) : QStringLiteral("%1 (%2)").arg(value).arg(meaning);
}

QString maskedKey(const uint8_t* p, int n, bool show)
{
    if (show)
        return hexText(p, n);
    return allZero(p, n) ? QString() : QString(2 * n, QLatin1Char('*'));
}

QString testBytesText(const QByteArray& bytes)
{
    QString s = hexText(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()));
    bool printable = !bytes.isEmpty();
    for (char c : bytes)
        printable = printable && c >= 0x20 && c < 0x7F;
    if (printable)
        s += QStringLiteral(" \"%1\"").arg(QString::fromLatin1(bytes));
    return s;
}

template <std::size_t N>
struct RecordBuilder {
    NamedRecord record;
    const LayoutField (&layout)[N];

    RecordBuilder(NamedRecord r, const LayoutField (&l)[N])
        : record(std::move(r))
        , layout(l)
    {
        record.fields.reserve(static_cast<qsizetype>(N) + 3);
    }

    void add(int key, const QString& value)
    {
        record.fields.append({shortName(layout, key), record.offset + layout[key].offset, value});
    }
    // A meaning read from other fields: it has no bytes of its own.
    void extra(const QString& name, const QString& value) { record.fields.append({name, -1, value}); }
};

bool gatewayMode(const TLoRaWAN_Infos& infos) { return infos.opzioni_funzionamento == 0x1111; }
} // namespace

QString hexText(const uint8_t* bytes, int count)
{
    QString s;
    s.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        appendHex(s, bytes[i]);
    return s;
}

QString reversedHexText(const uint8_t* bytes, int count)
{
    QString s;
    s.reserve(2 * count);
    for (int i = count - 1; i >= 0; --i)
        appendHex(s, bytes[i]);
    return s;
}

QString zeroTerminatedText(const uint8_t* bytes, int count)
{
    int n = 0;
    while (n < count && bytes[n])
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}

NamedRecord describeParamBlock(const ParamBlock& block)
{
    NamedRecord rec{QStringLiteral("parameter block"), 0, {}};
    const uint8_t* p = block.data();
    for (const LayoutField& f : kParamBlockLayout) {
        const uint8_t* at = p + f.offset;
        QString value;
        switch (f.key) {
        case PF_DeviceIp:
        case PF_SubnetMask:
        case PF_GatewayIp:
        case PF_SecondaryDns:
        case PF_PrimaryDns: value = dotted(at); break;
        case PF_HostName:
        case PF_FormatVersion: value = zeroTerminatedText(at, f.width); break;
        case PF_TablesBase: value = hexNumber(getNumber(p, f)); break;
        case PF_Checksum: value = QStringLiteral("%1, matches").arg(hexNumber(getNumber(p, f))); break;
        default:
            if (QLatin1String(f.name).startsWith(QLatin1String("reserved"))) {
                if (allZero(at, f.width))
                    continue;
                value = hexText(at, f.width);
            } else if (f.width > 4) {
                value = hexText(at, f.width);
            } else {
                value = QString::number(getNumber(p, f));
            }
        }
        rec.fields.append({QString::fromLatin1(f.name), f.offset, value});
    }
    return rec;
}

QList<NamedRecord> describeTables(const InspectedTables& tables, bool withKeys)
{
    QList<NamedRecord> out;
    describeTables(tables, withKeys, [&out](const NamedRecord& r) { out.append(r); });
    return out;
}

void describeTables(const InspectedTables& tables, bool withKeys, const std::function<void(const NamedRecord&)>& sink)
{
    const TLoRaWAN_Infos& in = tables.infos;
    const bool gateway = gatewayMode(in);

    RecordBuilder<std::size(kHeaderLayout)> h{{QStringLiteral("LoRaWAN header"), 0, {}}, kHeaderLayout};
    h.add(HF_Num_Devices, QString::number(in.Num_Devices));
    h.add(HF_Num_Rules, QString::number(in.Num_Rules));
    h.add(HF_Address_DevList, hexNumber(in.Address_DevList));
    h.add(HF_Address_RuleList, hexNumber(in.Address_RuleList));
    h.add(HF_Address_ConfFile, hexNumber(in.Address_ConfFile));
    h.add(HF_opzioni_funzionamento,
          QStringLiteral("%1 (%2)").arg(hexNumber(in.opzioni_funzionamento), gateway ? QStringLiteral("gateway")
                                                                             : in.opzioni_funzionamento == 0x2100
                                                                                 ? QStringLiteral("end node")
                                                                                 : QStringLiteral("unknown")));
    h.add(HF_RF_Band, withMeaning(in.RF_Band, bandName(in.RF_Band)));
    h.add(HF_DataRate, withMeaning(in.DataRate, dataRateName(in.DataRate, in.RF_Band)));
    h.add(HF_Adaptive_DataRate, QString::number(in.Adaptive_DataRate));
    h.add(HF_Transmission_Type, QString::number(in.Transmission_Type));
    h.add(HF_position_diagnostic, QString::number(in.position_diagnostic));
    h.add(HF_Freq_SubBand, QString::number(in.Freq_SubBand));
    sink(h.record);

    // 1-based first and last rule of each device (rules are grouped by device).
    std::vector<std::pair<int, int>> ruleRanges(in.Devices_List.size(), {0, 0});
    for (size_t k = 0; k < in.Rules_List.size(); ++k) {
        const size_t dev = in.Rules_List[k].num_device;
        if (dev >= ruleRanges.size())
            continue;
        if (!ruleRanges[dev].first)
            ruleRanges[dev].first = static_cast<int>(k) + 1;
        ruleRanges[dev].second = static_cast<int>(k) + 1;
    }
    for (size_t i = 0; i < in.Devices_List.size(); ++i) {
        const TLoRaWAN_Device& d = in.Devices_List[i];
        const int at = kHeaderSize + static_cast<int>(i) * kDeviceRecordSize;
        RecordBuilder<std::size(kDeviceLayout)> r{{QStringLiteral("device %1").arg(i + 1), at, {}}, kDeviceLayout};
        r.add(DF_DevEUI, reversedHexText(d.DevEUI.data(), 8));
        r.add(DF_JoinEUI, reversedHexText(d.JoinEUI.data(), 8));
        r.add(DF_DevNAME, zeroTerminatedText(d.DevNAME.data(), 16));
        r.add(DF_NwkSKey, maskedKey(d.NwkSKey.data(), 16, withKeys));
        r.add(DF_AppSKey, maskedKey(d.AppSKey.data(), 16, withKeys));
        r.add(DF_AppKey, maskedKey(d.AppKey.data(), 16, withKeys));
        r.add(DF_DevADDR, reversedHexText(d.DevADDR.data(), 4));
        r.add(DF_options, hexNumber(d.options));
        r.add(DF_timeout, QString::number(d.timeout));
        r.add(DF_DL_settings, withMeaning(d.DL_settings, dataRateName(d.DL_settings, in.RF_Band)));
        // In end-node mode the two low bits hold a class code instead of the class C flag.
        static const char* const codes[] = {"A", "B", "C", "?"};
        r.extra(QStringLiteral("class"),
                gateway ? QLatin1String(d.options & kDeviceClassC ? "C" : "A") : QLatin1String(codes[d.options & 3]));
        r.extra(QStringLiteral("activation"), QLatin1String(d.options & kDeviceOtaa ? "OTAA" : "ABP"));
        const auto [first, last] = i < ruleRanges.size() ? ruleRanges[i] : std::pair{0, 0};
        r.extra(QStringLiteral("rules"), first ? QStringLiteral("%1..%2").arg(first).arg(last) : QString());
        sink(r.record);
    }

    const int ruleTable = static_cast<int>(in.Address_RuleList - in.Address_DevList) + kHeaderSize;
    for (size_t k = 0; k < in.Rules_List.size(); ++k) {
        const TLoRaWAN_Rule& x = in.Rules_List[k];
        const bool down = x.options & kRuleDownlink;
        RecordBuilder<std::size(kRuleLayout)> r{
            {QStringLiteral("rule %1").arg(k + 1), ruleTable + static_cast<int>(k) * kRuleRecordSize, {}}, kRuleLayout};
        r.add(RF_num_device, QStringLiteral("%1 (device %2)").arg(x.num_device).arg(x.num_device + 1));
        r.add(RF_port, QString::number(x.port));
        r.add(RF_start_test, x.start_test == kNoTest ? QStringLiteral("none") : QString::number(x.start_test));
        r.add(RF_len_test, x.len_test == kNoTest ? QStringLiteral("none") : QString::number(x.len_test));
        r.add(RF_data_test_add, hexNumber(x.data_test_add));
        r.add(RF_time_poll, QString::number(x.time_poll));
        r.add(RF_byte_offset_frame, QString::number(x.byte_offset_frame));
        r.add(RF_byte_offset_memory, QString::number(x.byte_offset_memory));
        r.add(RF_num_bytes, QString::number(x.num_bytes));
        QStringList flags{down ? QStringLiteral("downlink") : QStringLiteral("uplink")};
        if (x.options & kRuleOnChange)
            flags << QStringLiteral("on change");
        if (x.options & kRuleOnCommand)
            flags << QStringLiteral("on command");
        if (x.options & kRuleOnTimer)
            flags << QStringLiteral("on timer");
        r.add(RF_options, QStringLiteral("%1 (%2)").arg(hexNumber(x.options), flags.join(QStringLiteral(", "))));
        r.extra(QStringLiteral("test bytes"), testBytesText(x.data_test));
        sink(r.record);
    }
}

QString recordText(const NamedRecord& rec)
{
    // Appended piece by piece into one buffer: a full image has some 180000 lines.
    QString out;
    out.reserve(48 * (rec.fields.size() + 1));
    out += QLatin1Char('[');
    out += rec.title;
    out += QLatin1String("] at ");
    out += QString::number(rec.offset);
    out += QLatin1Char('\n');
    char offset[16];
    for (const NamedField& f : rec.fields) {
        if (f.offset < 0)
            out += QLatin1String("        ");
        else
            out += QLatin1String(offset, std::snprintf(offset, sizeof offset, "  %5d ", f.offset));
        out += f.name;
        out += QLatin1String(": ");
        out += f.value;
        out += QLatin1Char('\n');
    }
    return out;
}

QString recordsText(const QList<NamedRecord>& records)
{
    QString out;
    for (const NamedRecord& rec : records)
        out += recordText(rec);
    return out;
}

QByteArray recordJson(const NamedRecord& rec)
{
    QByteArray out;
    out.reserve(40 * (rec.fields.size() + 1));
    out += "{\"record\":";
    appendJsonString(out, rec.title);
    out += ",\"offset\":";
    out += QByteArray::number(rec.offset);
    out += ",\"fields\":{";
    QSet<QString> seen;
    for (qsizetype i = 0; i < rec.fields.size(); ++i) {
        const NamedField& f = rec.fields[i];
        if (i)
            out += ',';
        // Reserved ranges share a name; their offset tells them apart.
        const bool again = seen.contains(f.name);
        seen.insert(f.name);
        appendJsonString(out, again ? QStringLiteral("%1 %2").arg(f.name).arg(f.offset) : f.name);
        out += ':';
        appendJsonString(out, f.value);
    }
    out += "}}";
    return out;
}
