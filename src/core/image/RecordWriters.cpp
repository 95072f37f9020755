#include "core/image/RecordWriters.h"

#include "core/common/JsonText.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
char* put(char* p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// Bytes a JSON string holds as they are: printable ASCII but quote and backslash.
constexpr auto kJsonPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// True when a byte of `word` is not plain for JSON: below 0x20, beyond
// ASCII, a quote or a backslash (bit tricks on a whole word at once).
template <typename Word>
constexpr bool anyNotPlain(Word word)
{
    constexpr Word ones = Word(0x0101010101010101u);
    constexpr Word highs = Word(0x8080808080808080u);
    const auto hasZero = [](Word v) { return Word((v - ones) & ~v & highs); };
    return Word((word - ones * 0x20) | word | hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\'))) & highs;
}

template <typename Word>
Word load(const char* s)
{
    Word w;
    std::memcpy(&w, s, sizeof w);
    return w;
}

template <typename Word>
void store(char* p, Word w)
{
    std::memcpy(p, &w, sizeof w);
}

// Copies `text` to `p` when all of it goes into a JSON string as it is, and
// returns the end of the copy; nullptr otherwise. Judged and copied a word at
// a time, the last word overlapping the one before: a full image's report is
// some 170000 short values.
char* copyIfPlain(char* p, std::string_view text)
{
    const char* s = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const auto w = load<std::uint64_t>(s + i);
            if (anyNotPlain(w))
                return nullptr;
            store(p + i, w);
        }
        const auto last = load<std::uint64_t>(s + n - 8);
        if (anyNotPlain(last))
            return nullptr;
        store(p + n - 8, last);
        return p + n;
    }
    if (n >= 4) {
        const auto first = load<std::uint32_t>(s);
        const auto last = load<std::uint32_t>(s + n - 4);
        if (anyNotPlain(first) || anyNotPlain(last))
            return nullptr;
        store(p, first);
        store(p + n - 4, last);
        return p + n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!kJsonPlain[static_cast<unsigned char>(s[i])])
            return nullptr;
        p[i] = s[i];
    }
    return p + n;
}

// `text` as a JSON string, escaped as the JSON classes escape it; nullptr at
// a byte beyond ASCII, having written what it may.
char* putJsonAscii(char* p, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    *p++ = '"';
    if (char* end = copyIfPlain(p, text)) {
        *end++ = '"';
        return end;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (kJsonPlain[u]) {
            *p++ = c;
            continue;
        }
        if (u >= 0x80)
            return nullptr;
        *p++ = '\\';
        switch (u) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\b': *p++ = 'b'; break;
        case '\f': *p++ = 'f'; break;
        case '\n': *p++ = 'n'; break;
        case '\r': *p++ = 'r'; break;
        case '\t': *p++ = 't'; break;
        default:
            p = put(p, "u00");
            *p++ = hex[u >> 4];
            *p++ = hex[u & 15];
        }
    }
    *p++ = '"';
    return p;
}

QString qstring(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The longest a text can become as a JSON string of ASCII.
std::size_t jsonRoom(std::string_view text) { return 6 * text.size() + 2; }

} // namespace

// Room is made ahead in large steps and the size settled once per record: a
// full image is some 180000 fields.
char* RecordWriter::room(std::size_t n)
{
    if (static_cast<std::size_t>(m_out.size() - m_used) < n)
        m_out.resize(m_used + static_cast<qsizetype>(std::max<std::size_t>(n, 4096)));
    return m_out.data() + m_used;
}

void RecordWriter::end() { settle(); }

void RecordTextWriter::begin(std::string_view title, int offset)
{
    resume();
    char* p = room(title.size() + 20);
    *p++ = '[';
    p = put(p, title);
    p = put(p, "] at ");
    p = std::to_chars(p, p + 12, offset).ptr;
    *p++ = '\n';
    wrote(p);
}

void RecordTextWriter::field(std::string_view name, int offset, std::string_view value)
{
    char* p = room(name.size() + value.size() + 20);
    if (offset < 0) {
        p = put(p, "        ");
    } else if (offset < 100000) {
        // "  %5d ", digits from the right: every field has one.
        std::memcpy(p, "        ", 8);
        char* d = p + 7;
        do {
            *--d = static_cast<char>('0' + offset % 10);
            offset /= 10;
        } while (offset);
        p += 8;
    } else {
        p = put(p, "  ");
        p = std::to_chars(p, p + 12, offset).ptr;
        *p++ = ' ';
    }
    p = put(p, name);
    p = put(p, ": ");
    p = put(p, value);
    *p++ = '\n';
    wrote(p);
}

void RecordJsonWriter::begin(std::string_view title, int offset)
{
    resume();
    const std::string_view before = m_first ? "{\"record\":" : ",{\"record\":";
    m_first = false;
    m_names.clear();
    m_nameSigns = 0;
    char* p = put(room(before.size() + jsonRoom(title) + 40), before);
    if (!(p = putJsonAscii(p, title))) {
        appendSlowly(before, title);
        p = room(40);
    }
    p = put(p, ",\"offset\":");
    p = std::to_chars(p, p + 12, offset).ptr;
    p = put(p, ",\"fields\":{");
    wrote(p);
}

void RecordJsonWriter::field(std::string_view name, int offset, std::string_view value)
{
    const std::size_t at = m_names.size();
    const std::string_view comma = at == 0 ? "" : ",";
    // Reserved ranges share a name; their offset tells them apart. A name
    // whose length and first byte no earlier name had is new without a search.
    const std::uint64_t sign = std::uint64_t(1) << ((name.size() * 7 + (name.empty() ? 0u : unsigned(name[0]))) & 63);
    const bool again = (m_nameSigns & sign) && std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    m_nameSigns |= sign;
    m_names.push_back(name);
    const std::string renamed = again ? std::string(name) + ' ' + std::to_string(offset) : std::string();
    const std::string_view key = again ? std::string_view(renamed) : name;

    // Records of one kind repeat their names in the same places: a name is
    // escaped once per place, not once per record.
    std::string_view escapedKey;
    if (!again) {
        if (at >= m_keys.size())
            m_keys.resize(at + 1);
        EscapedKey& cached = m_keys[at];
        if (cached.name != name) {
            cached.name = name;
            cached.json.resize(jsonRoom(name));
            const char* end = putJsonAscii(cached.json.data(), name);
            cached.json.resize(end ? static_cast<std::size_t>(end - cached.json.data()) : 0); // empty: not ASCII
        }
        escapedKey = cached.json;
    }

    char* p = room(comma.size() + jsonRoom(key) + 1 + jsonRoom(value));
    char* const start = p;
    p = put(p, comma);
    p = escapedKey.empty() ? putJsonAscii(p, key) : put(p, escapedKey);
    if (p) {
        *p++ = ':';
        p = putJsonAscii(p, value);
    }
    if (p) {
        wrote(p);
        return;
    }
    wrote(start);
    appendSlowly(comma, key);
    appendSlowly(":", value);
}

void RecordJsonWriter::end()
{
    wrote(put(room(2), "}}"));
    RecordWriter::end();
}

void RecordJsonWriter::appendSlowly(std::string_view before, std::string_view text)
{
    settle();
    m_out.append(before.data(), static_cast<qsizetype>(before.size()));
    appendJsonString(m_out, qstring(text));
    resume();
}
