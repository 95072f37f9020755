#include "core/map/DataAreaMapReport.h"

#include "core/common/JsonText.h"

namespace {
QString quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString range(int first, int last)
{
    return first == last ? QStringLiteral("byte %1").arg(first) : QStringLiteral("bytes %1..%2").arg(first).arg(last);
}

} // namespace

QString describeRule(const MapRule& r)
{
    QString s = QStringLiteral("device %1").arg(r.device);
    if (!r.deviceName.isEmpty())
        s += QLatin1Char(' ') + quoted(r.deviceName);
    s += QStringLiteral(" %1 rule %2").arg(r.uplink ? QLatin1String("uplink") : QLatin1String("downlink")).arg(r.rule);
    if (!r.mnemonic.isEmpty())
        s += QLatin1Char(' ') + quoted(r.mnemonic);
    return s;
}

QStringList overlapLines(const DataAreaMap& map)
{
    QStringList lines;
    // A rule is named on many lines when overlaps pile up: describe it once.
    std::vector<QString> names(static_cast<size_t>(map.rules().size()));
    for (const MapOverlap& o : map.overlaps()) {
        QString line = range(o.first, o.last) + QStringLiteral(": ");
        for (qsizetype k = 0; k < o.rules.size(); ++k) {
            QString& name = names[static_cast<size_t>(o.rules[k])];
            if (name.isEmpty())
                name = describeRule(map.rules()[o.rules[k]]);
            if (k)
                line += QStringLiteral(", ");
            line += name;
        }
        lines << line;
    }
    return lines;
}

QString summaryLine(const DataAreaMap& map)
{
    const DataAreaMap::Summary s = map.summary();
    return QStringLiteral("%1 of %2 bytes used: %3 written, %4 read, %5 both, %6 written by more than one rule, "
                          "%7 diagnostic")
        .arg(s.used)
        .arg(DataAreaMap::kSize)
        .arg(s.written)
        .arg(s.read)
        .arg(s.both)
        .arg(s.overlap)
        .arg(s.diagnostic);
}

QByteArray mapToJson(const DataAreaMap& map)
{
    // Written piece by piece: a full project gives tens of thousands of rules
    // and a list of writers for every byte.
    QByteArray out;
    out.reserve(64 * (map.rules().size() + DataAreaMap::kSize));
    const auto number = [&out](qint64 v) { out += QByteArray::number(v); };
    const auto numbers = [&](const char* key, const auto& list) {
        out += ",\"";
        out += key;
        out += "\":[";
        bool first = true;
        for (int i : list) {
            if (!first)
                out += ',';
            first = false;
            number(i);
        }
        out += ']';
    };

    out += "{\"size\":";
    number(DataAreaMap::kSize);
    out += ",\"diagnostic\":{\"first\":";
    number(map.diagnosticFirst());
    out += ",\"count\":";
    number(map.diagnosticCount());
    out += "},\"rules\":[";
    for (qsizetype i = 0; i < map.rules().size(); ++i) {
        const MapRule& r = map.rules()[i];
        if (i)
            out += ',';
        out += "{\"device\":";
        number(r.device);
        out += ",\"deviceName\":";
        appendJsonString(out, r.deviceName);
        out += ",\"rule\":";
        number(r.rule);
        out += r.uplink ? ",\"direction\":\"uplink\"" : ",\"direction\":\"downlink\"";
        out += r.active ? ",\"enabled\":true" : ",\"enabled\":false";
        out += ",\"mnemonic\":";
        appendJsonString(out, r.mnemonic);
        out += ",\"first\":";
        number(r.first);
        out += ",\"count\":";
        number(r.count);
        out += '}';
    }
    // Only bytes with something in them; the others are free.
    out += "],\"bytes\":[";
    bool firstByte = true;
    for (int b = 0; b < DataAreaMap::kSize; ++b) {
        if (map.writers(b).empty() && map.readers(b).empty() && map.inactive(b).empty() && !map.diagnostic(b))
            continue;
        if (!firstByte)
            out += ',';
        firstByte = false;
        out += "{\"byte\":";
        number(b);
        if (!map.writers(b).empty())
            numbers("writers", map.writers(b));
        if (!map.readers(b).empty())
            numbers("readers", map.readers(b));
        if (!map.inactive(b).empty())
            numbers("disabled", map.inactive(b));
        if (map.diagnostic(b))
            out += ",\"diagnostic\":true";
        out += '}';
    }
    out += "],\"overlaps\":[";
    for (qsizetype k = 0; k < map.overlaps().size(); ++k) {
        const MapOverlap& o = map.overlaps()[k];
        if (k)
            out += ',';
        out += "{\"first\":";
        number(o.first);
        out += ",\"last\":";
        number(o.last);
        numbers("rules", o.rules);
        out += '}';
    }
    const DataAreaMap::Summary s = map.summary();
    out += "],\"summary\":{\"used\":";
    number(s.used);
    out += ",\"written\":";
    number(s.written);
    out += ",\"read\":";
    number(s.read);
    out += ",\"both\":";
    number(s.both);
    out += ",\"overlap\":";
    number(s.overlap);
    out += ",\"diagnostic\":";
    number(s.diagnostic);
    out += "}}";
    return out;
}
