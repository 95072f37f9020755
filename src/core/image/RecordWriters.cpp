#include "core/image/RecordWriters.h"

#include "core/common/JsonText.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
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

// `text` as a JSON string, escaped as the JSON classes escape it; nullptr at
// a byte beyond ASCII, having written what it may.
char* putJsonAscii(char* p, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    *p++ = '"';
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
    } else {
        // "  %5d "
        char digits[12];
        const char* end = std::to_chars(digits, digits + sizeof digits, offset).ptr;
        p = put(p, "  ");
        for (auto n = end - digits; n < 5; ++n)
            *p++ = ' ';
        p = std::copy(static_cast<const char*>(digits), end, p);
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
    const std::string_view comma = m_names.empty() ? "" : ",";
    // Reserved ranges share a name; their offset tells them apart.
    const bool again = std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    m_names.push_back(name);
    const std::string renamed = again ? std::string(name) + ' ' + std::to_string(offset) : std::string();
    const std::string_view key = again ? std::string_view(renamed) : name;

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
