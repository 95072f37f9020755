/*
 * Turns file bytes into text and text into lines. decodeTextFile picks the encoding from a
 * byte-order mark, or from whether the bytes are valid UTF-8, and otherwise falls back to
 * decodeWindows1252. splitTextLines then cuts the result at any mix of line ends.
 */
#include "core/texts/TextDecoding.h"

#include <QStringDecoder>

namespace {
// 0x80..0x9F of Windows-1252; the five holes map to the C1 code of the same
// value, as Windows itself does.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* failed = nullptr)
{
    // Stateless, so each call starts fresh and hasError reflects only these bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (failed)
        *failed = decoder.hasError();
    return text;
}
} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    // There is one character per byte, so the string is sized up front and every slot gets filled.
    // Bytes outside 0x80..0x9F keep their own value as the code point.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kHigh1252[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decodeTextFile(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
    bool invalid = false;
    const QString utf8 = decodeWith(QStringConverter::Utf8, view, &invalid);
    // One invalid sequence anywhere sends the whole file to Windows-1252. Pure ASCII decodes the
    // same either way.
    return invalid ? decodeWindows1252(bytes) : utf8;
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one line end, so "a\r\nb" gives "a" and "b", with no empty line between
        // them.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line end adds no empty line, and empty text gives an empty list.
    if (start < n)
        lines << text.mid(start);
    return lines;
}
