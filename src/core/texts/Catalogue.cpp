#include "core/texts/Catalogue.h"

#include "core/common/FileRead.h"
#include "core/common/Paths.h"
#include "core/texts/BuiltinTexts.h"
#include "core/texts/LanguageLine.h"
#include "core/texts/TextDecoding.h"

#include <QDir>

void Catalogue::Fill_Default_Texts()
{
    m_texts = builtinEnglishTexts();
    m_bound = kReplaceableBound;
}

QString Catalogue::text(int index) const
{
    if (index < 0 || index >= m_texts.size())
        return {};
    return m_texts.at(index);
}

void Catalogue::setText(int index, const QString& text)
{
    if (index >= 0 && index < m_texts.size())
        m_texts[index] = text;
}

QString Catalogue::format(const CheckFailure& failure) const
{
    QString out = text(failure.entry);
    qsizetype from = 0;
    for (qint64 v : failure.args) {
        const qsizetype at = out.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString number = QString::number(v);
        out.replace(at, 2, number);
        from = at + number.size();
    }
    return out;
}

Status Catalogue::Load_Language_File(const QString& fileName, QList<int>* setIndexes)
{
    QByteArray bytes;
    if (const Status read = readRegularFile(fileName, bytes, kMaxLanguageFileBytes); !read)
        return read;
    for (const LanguageEntry& entry : parseLanguageText(decodeTextFile(bytes), kSize)) {
        if (!isReplaceable(entry.index))
            continue;
        setText(entry.index, entry.text);
        if (setIndexes)
            setIndexes->append(entry.index);
    }
    return Status::Ok();
}

namespace {
// A name that stays inside the language folder: no separators, drive or
// stream colon, control characters, and not "." or "..".
bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Anything in the file's place counts: a folder or FIFO there is refused by
// the reading, not taken for a missing file.
bool fileExists(const QString& path) { return fileKind(path) != FileKind::Missing; }
} // namespace

Status Catalogue::Load_Language(const QString& languagePath, QString& language)
{
    return Load_Language(QStringList{languagePath}, language);
}

namespace {
QString firstFileIn(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders)
        if (const QString file = joinPath(folder, name); fileExists(file))
            return file;
    return QString();
}
} // namespace

Status Catalogue::Load_Language(const QStringList& languagePaths, QString& language)
{
    Fill_Default_Texts();
    if (isPlainFileName(language)) {
        if (const QString file = firstFileIn(languagePaths, language + QLatin1String(".lng")); !file.isEmpty()) {
            // A file that exists but cannot be read leaves the built-in texts
            // and keeps the language, so the next start tries it again.
            return Load_Language_File(file);
        }
    }
    language = QStringLiteral("English");
    if (const QString english = firstFileIn(languagePaths, QStringLiteral("English.lng")); !english.isEmpty())
        return Load_Language_File(english);
    return Status::Ok();
}
