#include "core/map/DataAreaMapReport.h"

#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
void appendRange(std::string& out, int first, int last)
{
    out += first == last ? "byte " : "bytes ";
    appendNumber(out, first);
    if (first != last) {
        out += "..";
        appendNumber(out, last);
    }
}

void appendRule(std::string& out, const MapRule& r)
{
    out += "device ";
    appendNumber(out, r.device);
    if (!r.deviceName.isEmpty()) {
        out += ' ';
        appendQuoted(out, r.deviceName);
    }
    out += r.uplink ? " uplink rule " : " downlink rule ";
    appendNumber(out, r.rule);
    if (!r.mnemonic.isEmpty()) {
        out += ' ';
        appendQuoted(out, r.mnemonic);
    }
}

// Each overlap's line, without its line feed.
template <typename F>
void forEachOverlapLine(const DataAreaMap& map, F line)
{
    std::string text;
    // A rule is named on many lines when overlaps pile up: each is described
    // once, all in one block.
    std::string names;
    struct Name {
        uint32_t at = 0;
        uint32_t size = 0; // 0: not described yet
    };
    std::vector<Name> index(static_cast<size_t>(map.rules().size()));
    // Room for the longest descriptions at once (at most three bytes a unit):
    // growing step by step would copy them again and again. Room not written
    // costs nothing.
    size_t room = 0;
    for (const MapRule& r : map.rules())
        room += 48 + 3 * static_cast<size_t>(r.deviceName.size() + r.mnemonic.size());
    names.reserve(room);
    for (const MapOverlap& o : map.overlaps()) {
        text.clear();
        appendRange(text, o.first, o.last);
        text += ": ";
        for (qsizetype k = 0; k < o.rules.size(); ++k) {
            Name& name = index[static_cast<size_t>(o.rules[k])];
            if (!name.size) {
                name.at = static_cast<uint32_t>(names.size());
                appendRule(names, map.rules()[o.rules[k]]);
                name.size = static_cast<uint32_t>(names.size() - name.at);
            }
            if (k)
                text += ", ";
            text.append(names, name.at, name.size);
        }
        line(text);
    }
}
} // namespace

QString describeRule(const MapRule& r)
{
    std::string text;
    appendRule(text, r);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void writeOverlapLines(const DataAreaMap& map, const MapTextSink& sink)
{
    TextPieces pieces(sink);
    forEachOverlapLine(map, [&pieces](const std::string& line) {
        pieces.text() += line;
        pieces.text() += '\n';
        pieces.mayFlush();
    });
}

QStringList overlapLines(const DataAreaMap& map)
{
    QStringList lines;
    forEachOverlapLine(map, [&lines](const std::string& line) {
        lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    });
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

void writeMapJson(const DataAreaMap& map, const MapTextSink& sink)
{
    TextPieces pieces(sink);
    std::string& out = pieces.text();
    const auto number = [&out](qint64 v) { appendNumber(out, v); };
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
        pieces.mayFlush();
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
        pieces.mayFlush();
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
        pieces.mayFlush();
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
}

QByteArray mapToJson(const DataAreaMap& map)
{
    QByteArray json;
    writeMapJson(map, [&json](QByteArrayView piece) { json += piece; });
    return json;
}
