#pragma once

#include <QByteArrayView>
#include <QString>

#include <charconv>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Appends to UTF-8 text as plain byte copies, for output that runs to
// megabytes (QByteArray's appends and QString's conversions cost more than
// the bytes themselves at that size).
void appendNumber(std::string& out, qint64 value);
// The numbers with a comma between each two, as one piece: long lists are
// the bulk of some outputs.
void appendNumberList(std::string& out, std::span<const int> numbers);
void appendUtf8(std::string& out, const QString& text);
// `text` as one byte a unit, in a single pass, when no unit is `refused`
// (which must refuse everything from 0x80); else nothing is appended and the
// caller takes the general way.
template <typename Refused>
bool appendAscii(std::string& out, const QString& text, Refused refused)
{
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(text.size()));
    char* p = out.data() + at;
    for (const QChar c : text) {
        if (refused(c.unicode())) {
            out.resize(at);
            return false;
        }
        *p++ = static_cast<char>(c.unicode());
    }
    return true;
}
// `text` in double quotes with each double quote written \".
void appendQuoted(std::string& out, const QString& text);

// Writes into room made ahead at the end of `out`, without a check per
// piece: the caller makes room for the longest text it may write (a number
// takes at most 11 bytes). finish(), or the end of the room's life, gives
// back the room left.
class TextRoom {
public:
    TextRoom(std::string& out, size_t room)
        : m_out(out)
    {
        const size_t at = out.size();
        out.resize(at + room);
        m_p = out.data() + at;
    }
    ~TextRoom() { finish(); }
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;
    TextRoom& operator<<(std::string_view s)
    {
        std::memcpy(m_p, s.data(), s.size());
        m_p += s.size();
        return *this;
    }
    TextRoom& operator<<(char c)
    {
        *m_p++ = c;
        return *this;
    }
    TextRoom& number(int value)
    {
        m_p = std::to_chars(m_p, m_p + 11, value).ptr;
        return *this;
    }
    void finish()
    {
        if (m_p)
            m_out.resize(static_cast<size_t>(m_p - m_out.data()));
        m_p = nullptr;
    }

private:
    std::string& m_out;
    char* m_p;
};

// Text handed to a sink in large pieces, so that a long output need not be
// held at once. The rest goes out on flush() or destruction.
class TextPieces {
public:
    using Sink = std::function<void(QByteArrayView)>;
    explicit TextPieces(Sink sink);
    ~TextPieces();
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    std::string& text() { return m_text; }
    // Called between items: the text goes out once it is large enough.
    void mayFlush()
    {
        if (m_text.size() >= kPiece)
            flush();
    }
    void flush();

private:
    static constexpr size_t kPiece = 1 << 16;
    Sink m_sink;
    std::string m_text;
};
