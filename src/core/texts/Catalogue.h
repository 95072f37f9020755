#pragma once

#include "core/common/Status.h"

#include <QString>
#include <QStringList>

// The indexed table of every text the user sees. Built-in English texts,
// entries below the replaceable bound can be replaced by a language file.
class Catalogue {
public:
    static constexpr int kSize = 5600;
    static constexpr int kReplaceableBound = 5500;
    // Entries added by this program after the original catalogue; unlike the
    // fixed English texts 5500-5515 below them, a language file translates them.
    static constexpr int kOwnEntriesFirst = 5516;

    // Empties the table and adds the built-in texts in index order.
    void Fill_Default_Texts();
    // Applies one language file, line by line; a later line for an index wins.
    // `setIndexes`, when given, receives the index of every line applied, in
    // file order. A file that cannot be read changes nothing.
    Status Load_Language_File(const QString& fileName, QList<int>* setIndexes = nullptr);
    // Built-in texts, then <languagePath>/<language>.lng, else English.lng.
    // Sets `language` to "English" when its file is missing or when the name
    // is not a plain file name (it comes from the settings file).
    void Load_Language(const QString& languagePath, QString& language);
    // The same over several folders: a language's file is taken from the
    // first folder that has it.
    void Load_Language(const QStringList& languagePaths, QString& language);

    // Text at an index 0..5599 (empty outside).
    QString text(int index) const;
    QString operator[](int index) const { return text(index); }
    // The entry's text with its "%d" placeholders filled in order.
    QString format(const CheckFailure& failure) const;

    int size() const { return static_cast<int>(m_texts.size()); }
    int replaceableBound() const { return m_bound; }
    // Whether a language file may set this entry.
    bool isReplaceable(int index) const
    {
        return (index >= 0 && index < m_bound) || (index >= kOwnEntriesFirst && index < kSize);
    }
    void setText(int index, const QString& text);

private:
    QStringList m_texts;
    int m_bound = kReplaceableBound;
};
