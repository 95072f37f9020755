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

// memcpy(p, text) and text == other for the short texts of records, without
// a library call: a word at a time, the last word overlapping the one before.
char* copyShort(char* p, std::string_view text)
{
    const char* s = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            store(p + i, load<std::uint64_t>(s + i));
        store(p + n - 8, load<std::uint64_t>(s + n - 8));
    } else if (n >= 4) {
        const auto first = load<std::uint32_t>(s);
        store(p + n - 4, load<std::uint32_t>(s + n - 4));
        store(p, first);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            p[i] = s[i];
    }
    return p + n;
}

bool sameText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (load<std::uint64_t>(x + i) != load<std::uint64_t>(y + i))
                return false;
        return load<std::uint64_t>(x + n - 8) == load<std::uint64_t>(y + n - 8);
    }
    if (n >= 4)
        return load<std::uint32_t>(x) == load<std::uint32_t>(y)
               && load<std::uint32_t>(x + n - 4) == load<std::uint32_t>(y + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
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

// `text` as a JSON string with its quotes and backslashes escaped (test bytes
// shown as text carry quotes); nullptr, having written what it may, at any
// other byte the JSON classes would escape or at a byte beyond ASCII: those
// take the JSON classes' own way.
char* putJsonAscii(char* p, std::string_view text)
{
    *p++ = '"';
    if (char* end = copyIfPlain(p, text)) {
        *end++ = '"';
        return end;
    }
    for (const char c : text) {
        if (c == '"' || c == '\\')
            *p++ = '\\';
        else if (!kJsonPlain[static_cast<unsigned char>(c)])
            return nullptr;
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

QString qstring(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The longest a text can become as a JSON string of ASCII.
std::size_t jsonRoom(std::string_view text) { return 2 * text.size() + 2; }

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
    m_fields = 0;
    m_asBefore = true;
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
    const std::size_t at = m_fields++;
    // Records of one kind repeat their names in the same places: while this
    // record's names are those of the record before, place by place, the
    // place's escaped name and whether it repeats an earlier one are known.
    m_asBefore = m_asBefore && at < m_places.size() && sameText(m_places[at].name, name);
    if (!m_asBefore) {
        // Places after this one were known under other names before it.
        m_places.resize(at + 1);
        Place& place = m_places[at];
        // Reserved ranges share a name; their offset tells them apart.
        place.again = std::any_of(m_places.begin(), m_places.begin() + static_cast<std::ptrdiff_t>(at),
                                  [name](const Place& before) { return sameText(before.name, name); });
        place.name = name;
        place.json.resize(1 + jsonRoom(name) + 1);
        char* p = place.json.data();
        if (at)
            *p++ = ',';
        p = putJsonAscii(p, name);
        if (p)
            *p++ = ':';
        place.json.resize(p && !place.again ? static_cast<std::size_t>(p - place.json.data()) : 0);
    }
    const Place& place = m_places[at];
    if (!place.json.empty()) {
        char* const start = room(place.json.size() + jsonRoom(value));
        if (char* p = putJsonAscii(copyShort(start, place.json), value)) {
            wrote(p);
            return;
        }
        wrote(start);
    }

    const std::string_view comma = at == 0 ? "" : ",";
    const std::string renamed = place.again ? std::string(name) + ' ' + std::to_string(offset) : std::string();
    const std::string_view key = place.again ? std::string_view(renamed) : name;
    char* p = room(comma.size() + jsonRoom(key) + 1 + jsonRoom(value));
    char* const start = p;
    p = putJsonAscii(put(p, comma), key);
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
