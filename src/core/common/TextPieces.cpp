/*
 * Builds large UTF-8 output in a std::string by raw byte appends. ASCII text is copied in a single
 * pass, and anything else goes through a UTF-8 conversion. TextPieces owns one such string and
 * hands it to its sink on each flush, whether called directly, through mayFlush or on destruction.
 */
#include "core/common/TextPieces.h"

#include <QByteArray>

#include <charconv>

void appendNumber(std::string& out, qint64 value)
{
    // 24 bytes hold the longest qint64, 20 characters with its sign.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

void appendNumberList(std::string& out, std::span<const int> numbers)
{
    constexpr size_t kLongest = 12; // "-2147483648,"
    const size_t at = out.size();
    // Grows once by the worst case of 12 bytes a number, then shrinks to what was written: {5,
    // -12} grows by 24 and keeps "5,-12", 5 bytes.
    out.resize(at + kLongest * numbers.size());
    char* const start = out.data() + at;
    char* p = start;
    for (const int n : numbers) {
        if (p != start)
            *p++ = ',';
        p = std::to_chars(p, p + kLongest, n).ptr;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

void appendUtf8(std::string& out, const QString& text)
{
    if (appendAscii(out, text, [](char16_t c) { return c >= 0x80; }))
        return;
    appendBytes(out, text.toUtf8());
}

void appendBytes(std::string& out, QByteArrayView bytes)
{
    out.append(bytes.data(), static_cast<size_t>(bytes.size()));
}

void appendQuoted(std::string& out, const QString& text)
{
    out.push_back('"');
    if (!appendAscii(out, text, [](char16_t c) { return c >= 0x80 || c == u'"'; })) {
        const QByteArray utf8 = text.toUtf8();
        // Going byte by byte is enough: a quote byte never occurs inside a multi-byte UTF-8
        // sequence.
        for (const char c : utf8) {
            if (c == '"')
                out.push_back('\\');
            out.push_back(c);
        }
    }
    out.push_back('"');
}

TextPieces::TextPieces(Sink sink)
    : m_sink(std::move(sink))
{
    // A quarter over the flush size, so text that passes the threshold between mayFlush calls
    // usually fits without reallocating.
    m_text.reserve(kPiece + kPiece / 4);
}

TextPieces::~TextPieces() { flush(); }

void TextPieces::flush()
{
    if (!m_text.empty())
        m_sink(QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size())));
    m_text.clear(); // keeps the room for the next piece
}
