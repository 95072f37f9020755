#include "core/common/TextPieces.h"

#include <QByteArray>

#include <charconv>

void appendNumber(std::string& out, qint64 value)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

void appendLatin1(std::string& out, const QString& text)
{
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(text.size()));
    char* p = out.data() + at;
    for (const QChar c : text)
        *p++ = static_cast<char>(c.unicode());
}

void appendUtf8(std::string& out, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
            return;
        }
    }
    appendLatin1(out, text);
}

void appendQuoted(std::string& out, const QString& text)
{
    out.push_back('"');
    const size_t start = out.size();
    appendUtf8(out, text);
    for (size_t k = start; k < out.size(); ++k)
        if (out[k] == '"')
            out.insert(k++, 1, '\\');
    out.push_back('"');
}

TextPieces::TextPieces(Sink sink)
    : m_sink(std::move(sink))
{
    m_text.reserve(kPiece + kPiece / 4);
}

TextPieces::~TextPieces() { flush(); }

void TextPieces::flush()
{
    if (!m_text.empty())
        m_sink(QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size())));
    m_text.clear(); // keeps the room for the next piece
}
