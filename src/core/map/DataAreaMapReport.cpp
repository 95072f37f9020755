#include "core/map/DataAreaMapReport.h"

#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

void appendDevice(std::string& out, const MapRule& r)
{
    out += "device ";
    appendNumber(out, r.device);
    if (!r.deviceName.isEmpty()) {
        out += ' ';
        appendQuoted(out, r.deviceName);
    }
}

void appendRuleOfDevice(std::string& out, const MapRule& r)
{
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

// Texts made of a rule's device or its mnemonic, kept while they keep
// coming: the rules of a device share its name, and equal values read from
// the file share one text, so the same data is the same text.
class PartCache {
public:
    template <typename Make>
    const std::string& device(const MapRule& r, Make make)
    {
        const auto d = static_cast<size_t>(std::max(r.device, 0));
        if (d >= m_devices.size())
            m_devices.resize(d + 1);
        return get(m_devices[d], r.deviceName, r, make);
    }
    template <typename Make>
    const std::string& mnemonic(const MapRule& r, Make make)
    {
        const auto slot = (reinterpret_cast<uintptr_t>(r.mnemonic.constData()) >> 4) % m_mnemonics.size();
        return get(m_mnemonics[slot], r.mnemonic, r, make);
    }

private:
    struct Shared {
        const QChar* data = nullptr;
        qsizetype size = -1;
        std::string text;
    };
    template <typename Make>
    static const std::string& get(Shared& s, const QString& key, const MapRule& r, Make make)
    {
        if (s.data != key.constData() || s.size != key.size()) {
            s.data = key.constData();
            s.size = key.size();
            s.text.clear();
            make(s.text, r);
        }
        return s.text;
    }

    std::vector<Shared> m_devices; // by device number
    std::array<Shared, 256> m_mnemonics;
};

// Each rule's name is made once: overlaps pile up, and a rule is named on
// every line of a byte it shares. The names lie one after the other in one text.
class RuleNames {
public:
    explicit RuleNames(const DataAreaMap& map)
        : m_map(map)
        , m_at(static_cast<size_t>(map.rules().size()))
    {
    }
    // Makes the rule's name if it is not made yet; returns its length.
    size_t make(int rule)
    {
        Place& at = m_at[static_cast<size_t>(rule)];
        if (!at.size) { // no name is empty
            const MapRule& r = m_map.rules()[rule];
            const size_t from = m_names.size();
            m_names += m_parts.device(r, appendDevice);
            appendRuleOfDevice(m_names, r);
            m_names += m_parts.mnemonic(r, appendMnemonic);
            at = {static_cast<uint32_t>(from), static_cast<uint32_t>(m_names.size() - from)};
        }
        return at.size;
    }
    // A name made before; it lasts until the next make().
    std::string_view name(int rule) const
    {
        const Place& at = m_at[static_cast<size_t>(rule)];
        return {m_names.data() + at.offset, at.size};
    }

private:
    struct Place {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    const DataAreaMap& m_map;
    PartCache m_parts;
    std::string m_names;
    std::vector<Place> m_at; // by rule
};

// Appends each overlap's line, without its line feed, to `text`, and calls
// `done` after each.
template <typename F>
void forEachOverlapLine(const DataAreaMap& map, std::string& text, F done)
{
    RuleNames names(map);
    for (const MapOverlap& o : map.overlaps()) {
        appendRange(text, o.first, o.last);
        text += ": ";
        size_t room = 0;
        for (const int rule : o.rules)
            room += names.make(rule) + 2;
        TextRoom line(text, room);
        for (qsizetype k = 0; k < o.rules.size(); ++k) {
            if (k)
                line << ", ";
            line << names.name(o.rules[k]);
        }
        line.finish();
        if (o.diagnostic)
            text += ", diagnostic block";
        done();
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
    forEachOverlapLine(map, pieces.text(), [&pieces] {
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
        line.clear();
    });
    return lines;
}

QString summaryLine(const DataAreaMap& map)
{
    const DataAreaMap::Summary s = map.summary();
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
    const auto numbers = [&](const char* key, std::span<const int> list) {
        out += ",\"";
        out += key;
        out += "\":[";
        appendNumberList(out, list);
        out += ']';
    };

    out += "{\"size\":";
    number(DataAreaMap::kSize);
    out += ",\"diagnostic\":{\"first\":";
    number(map.diagnosticFirst());
    out += ",\"count\":";
    number(map.diagnosticCount());
    out += "},\"rules\":[";
    PartCache parts;
    const auto deviceJson = [](std::string& text, const MapRule& r) {
        text += "{\"device\":";
        appendNumber(text, r.device);
        text += ",\"deviceName\":";
        appendJsonString(text, r.deviceName);
    };
    const auto mnemonicJson = [](std::string& text, const MapRule& r) { appendJsonString(text, r.mnemonic); };
    for (qsizetype i = 0; i < map.rules().size(); ++i) {
        const MapRule& r = map.rules()[i];
        const std::string& device = parts.device(r, deviceJson);
        const std::string& mnemonic = parts.mnemonic(r, mnemonicJson);
        // The rest of a record takes at most 112 bytes.
        TextRoom room(out, device.size() + mnemonic.size() + 112);
        if (i)
            room << ',';
        room << device << ",\"rule\":";
        room.number(r.rule);
        room << (r.uplink ? ",\"direction\":\"uplink\"" : ",\"direction\":\"downlink\"");
        room << (r.active ? ",\"enabled\":true" : ",\"enabled\":false");
        room << ",\"mnemonic\":" << mnemonic << ",\"first\":";
        room.number(r.first);
        room << ",\"count\":";
        room.number(r.count);
        room << '}';
        room.finish();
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
        if (o.diagnostic)
            out += ",\"diagnostic\":true";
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
