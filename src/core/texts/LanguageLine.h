#pragma once

#include <QList>
#include <QString>

#include <optional>

// One entry set by a line of a language file.
struct LanguageEntry {
    int index = -1;
    QString text;

    bool operator==(const LanguageEntry&) const = default;
};

// The entry that a line sets, or nothing when the line sets none. Only
// indexes from 0 to bound - 1 are taken.
//   STR<index> <blanks>= <text> [/#/ comment]
// The character just before the first "=" never belongs to the index, and a
// text that begins with a pilcrow ends at the next one, blanks kept.
std::optional<LanguageEntry> parseLanguageLine(const QString& line, int bound);

// Every entry of a language file's text, in file order (later ones win).
QList<LanguageEntry> parseLanguageText(const QString& text, int bound);

// The line that sets `index` to exactly `text`.
QString languageLine(int index, const QString& text);

// Removes control characters and blanks at both ends, as the reader does.
QString trimBlanks(const QString& text);
