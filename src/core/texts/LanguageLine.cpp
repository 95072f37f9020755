/*
 * Reads and writes the lines of a language file, each setting one catalogue entry as "STR<index> =
 * <text>". A line that does not fit the pattern sets nothing and is skipped rather than failing
 * the file.
 */
#include "core/texts/LanguageLine.h"

#include "core/texts/TextDecoding.h"

namespace {
constexpr QChar kPilcrow = QChar(0x00B6);

// Every code point up to the space counts as blank, so control characters are trimmed too.
bool isBlank(QChar c) { return c.unicode() <= 0x20; }
} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

std::optional<LanguageEntry> parseLanguageLine(const QString& rawLine, int bound)
{
    const QString line = trimBlanks(rawLine);
    if (!line.startsWith(QLatin1String("STR")))
        return std::nullopt;

    const qsizetype eq = line.indexOf(u'=');
    // The index ends one character before the "=": "STR12= x" sets entry 1.
    if (eq - 1 <= 3)
        return std::nullopt;
    const QString indexText = trimBlanks(line.mid(3, eq - 1 - 3));
    if (indexText.isEmpty())
        return std::nullopt;
    for (const QChar c : indexText)
        if (!c.isDigit() && c != u'-' && c != u'+')
            return std::nullopt;
    bool ok = false;
    const int index = indexText.toInt(&ok, 10);
    if (!ok || index < 0 || index >= bound)
        return std::nullopt;

    QString text = trimBlanks(line.mid(eq + 1));
    // A line with no text sets nothing, so a language file cannot set an entry to empty.
    if (text.isEmpty())
        return std::nullopt;
    // The comment is cut before the pilcrows are looked at, so "/#/" also ends text inside
    // pilcrows.
    const qsizetype comment = text.indexOf(QLatin1String("/#/"));
    if (comment >= 0) {
        text = trimBlanks(text.left(comment));
        if (text.isEmpty())
            return std::nullopt;
    }
    // "¶ a ¶ x" gives " a ": the blanks between the pilcrows are kept.
    if (text.startsWith(kPilcrow))
        text.remove(0, 1);
    const qsizetype end = text.indexOf(kPilcrow);
    if (end >= 0)
        text.truncate(end);
    return LanguageEntry{index, text};
}

QList<LanguageEntry> parseLanguageText(const QString& text, int bound)
{
    QList<LanguageEntry> entries;
    for (const QString& line : splitTextLines(text))
        if (auto entry = parseLanguageLine(line, bound))
            entries << *entry;
    return entries;
}

QString languageLine(int index, const QString& text)
{
    return QLatin1String("STR") + QString::number(index) + QLatin1String(" = ") + kPilcrow + text + kPilcrow;
}
