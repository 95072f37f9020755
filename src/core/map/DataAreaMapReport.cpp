#include "core/map/DataAreaMapReport.h"

#include <QJsonArray>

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

QJsonArray indexes(const std::vector<int>& list)
{
    QJsonArray a;
    for (int i : list)
        a.append(i);
    return a;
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

QJsonObject mapToJson(const DataAreaMap& map)
{
    QJsonArray rules;
    for (const MapRule& r : map.rules()) {
        rules.append(QJsonObject{{QStringLiteral("device"), r.device},
                                 {QStringLiteral("deviceName"), r.deviceName},
                                 {QStringLiteral("rule"), r.rule},
                                 {QStringLiteral("direction"), r.uplink ? QStringLiteral("uplink") : QStringLiteral("downlink")},
                                 {QStringLiteral("enabled"), r.active},
                                 {QStringLiteral("mnemonic"), r.mnemonic},
                                 {QStringLiteral("first"), r.first},
                                 {QStringLiteral("count"), r.count}});
    }
    // Only bytes with something in them; the others are free.
    QJsonArray bytes;
    for (int b = 0; b < DataAreaMap::kSize; ++b) {
        if (map.writers(b).empty() && map.readers(b).empty() && map.inactive(b).empty() && !map.diagnostic(b))
            continue;
        QJsonObject o{{QStringLiteral("byte"), b}};
        if (!map.writers(b).empty())
            o.insert(QStringLiteral("writers"), indexes(map.writers(b)));
        if (!map.readers(b).empty())
            o.insert(QStringLiteral("readers"), indexes(map.readers(b)));
        if (!map.inactive(b).empty())
            o.insert(QStringLiteral("disabled"), indexes(map.inactive(b)));
        if (map.diagnostic(b))
            o.insert(QStringLiteral("diagnostic"), true);
        bytes.append(o);
    }
    QJsonArray overlaps;
    for (const MapOverlap& o : map.overlaps()) {
        QJsonArray who;
        for (int i : o.rules)
            who.append(i);
        overlaps.append(QJsonObject{{QStringLiteral("first"), o.first}, {QStringLiteral("last"), o.last},
                                    {QStringLiteral("rules"), who}});
    }
    const DataAreaMap::Summary s = map.summary();
    const QJsonObject summary{{QStringLiteral("used"), s.used},       {QStringLiteral("written"), s.written},
                              {QStringLiteral("read"), s.read},       {QStringLiteral("both"), s.both},
                              {QStringLiteral("overlap"), s.overlap}, {QStringLiteral("diagnostic"), s.diagnostic}};
    return QJsonObject{{QStringLiteral("size"), DataAreaMap::kSize},
                       {QStringLiteral("diagnostic"),
                        QJsonObject{{QStringLiteral("first"), map.diagnosticFirst()},
                                    {QStringLiteral("count"), map.diagnosticCount()}}},
                       {QStringLiteral("rules"), rules},
                       {QStringLiteral("bytes"), bytes},
                       {QStringLiteral("overlaps"), overlaps},
                       {QStringLiteral("summary"), summary}};
}
