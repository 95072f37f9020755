#pragma once

#include <QByteArrayView>
#include <QString>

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
void appendBytes(std::string& out, QByteArrayView bytes);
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
