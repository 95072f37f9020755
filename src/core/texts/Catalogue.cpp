#include "core/texts/Catalogue.h"

#include "core/texts/BuiltinTexts.h"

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

Status Catalogue::Load_Language_File(const QString& fileName)
{
    Q_UNUSED(fileName);
    return Status::Fail(QStringLiteral("language files are not read yet"));
}

void Catalogue::Load_Language(const QString& languagePath, QString& language)
{
    Q_UNUSED(languagePath);
    Fill_Default_Texts();
    language = QStringLiteral("English");
}
