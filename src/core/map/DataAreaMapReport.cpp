/*
 * Renders a DataAreaMap as UTF-8 text: rule descriptions, overlap lines, a summary line and a
 * compact JSON document. Everything is appended into a std::string. The streaming writers use the
 * buffer of TextPieces and call mayFlush after each whole line or JSON item. overlapLines and
 * mapToJson collect the entire output in memory instead.
 */
#include "core/map/DataAreaMapReport.h"

#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"

#include <string>

namespace {
void appendRange(std::string& out, int first, int last)
{
    // Ranges are inclusive: one byte reads "byte 5", several read "bytes 4..9".
    out += first == last ? "byte " : "bytes ";
    appendNumber(out, first);
    if (first != last) {
        out += "..";
        appendNumber(out, last);
    }
}

void appendDevice(std::string& out, const MapRule& r)
{
    out += "device ";
    appendNumber(out, r.device);
    // The name is quoted, and left out when empty, so an unnamed device reads just "device 3".
    if (!r.deviceName.isEmpty()) {
        out += ' ';
        appendQuoted(out, r.deviceName);
    }
}

void appendRuleOfDevice(std::string& out, const MapRule& r)
{
    // The leading space separates this piece from the device part written before it.
    out += r.uplink ? " uplink rule " : " downlink rule ";
    appendNumber(out, r.rule);
}

void appendMnemonic(std::string& out, const MapRule& r)
{
    if (!r.mnemonic.isEmpty()) {
        out += ' ';
        appendQuoted(out, r.mnemonic);
    }
}

void appendRule(std::string& out, const MapRule& r)
{
    appendDevice(out, r);
    appendRuleOfDevice(out, r);
    appendMnemonic(out, r);
}

// Appends each overlap's line, without its line feed, to `text`, and calls
// `done` after each.
template <typename F>
void forEachOverlapLine(const DataAreaMap& map, std::string& text, F done)
{
    // Rules are listed in o.rules order, which is ascending rule index, and the diagnostic block
    // comes last. An overlap with a single writer therefore reads "<rule>, diagnostic block".
    for (const MapOverlap& o : map.overlaps()) {
        appendRange(text, o.first, o.last);
        text += ": ";
        for (qsizetype k = 0; k < o.rules.size(); ++k) {
            if (k)
                text += ", ";
            appendRule(text, map.rules()[o.rules[k]]);
        }
        if (o.diagnostic)
            text += ", diagnostic block";
        // `done` must end or clear the line, because the next overlap is appended to the same
        // string.
        done();
    }
}
} // namespace

QString describeRule(const MapRule& r)
{
    std::string text;
    appendRule(text, r);
    // The explicit length lets the whole std::string be converted.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void writeOverlapLines(const DataAreaMap& map, const MapTextSink& sink)
{
    TextPieces pieces(sink);
    forEachOverlapLine(map, pieces.text(), [&pieces] {
        // The line feed is added before mayFlush, so only whole lines are offered to the sink.
        pieces.text() += '\n';
        pieces.mayFlush();
    });
}

QStringList overlapLines(const DataAreaMap& map)
{
    QStringList lines;
    std::string line;
    forEachOverlapLine(map, line, [&] {
        lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        // Clearing after each overlap makes each list entry hold exactly one overlap.
        line.clear();
    });
    return lines;
}

QString summaryLine(const DataAreaMap& map)
{
    const DataAreaMap::Summary s = map.summary();
    // For example "40 of 1536 bytes used: 30 written, 12 read, 2 both, 4 overlap, 10 diagnostic";
    // both counts are included in written and in read.
    return QStringLiteral("%1 of %2 bytes used: %3 written, %4 read, %5 both, %6 overlap, "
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
    // Writes `,"key":[...]` with a leading comma, because it always follows a field that came
    // before it.
    const auto numbers = [&](const char* key, std::span<const int> list) {
        out += ",\"";
        out += key;
        out += "\":[";
        appendNumberList(out, list);
        out += ']';
    };

    // The keys are always in the order size, diagnostic, rules, bytes, overlaps, summary.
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
        // "enabled" is the rule's active flag, so it is false when either the device or the rule
        // is disabled.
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
        // A byte touched only by disabled rules is still listed. Empty lists are omitted, so each
        // byte object has only the keys that apply to it.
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
        // Always present, because every overlap has at least one writer.
        numbers("rules", o.rules);
        if (o.diagnostic)
            out += ",\"diagnostic\":true";
        out += '}';
        pieces.mayFlush();
    }
    // The summary scans every byte of the area again.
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
    // Each piece is appended as it comes, so the returned array holds the whole document at once.
    writeMapJson(map, [&json](QByteArrayView piece) { json += piece; });
    return json;
}
