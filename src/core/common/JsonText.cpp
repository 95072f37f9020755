#include "core/common/JsonText.h"

#include "core/common/TextPieces.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
bool plain(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F || c == u'"' || c == u'\\')
            return false;
    return true;
}

QByteArray escaped(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

void appendJsonString(QByteArray& out, const QString& text)
{
    if (!plain(text)) {
        out += escaped(text);
        return;
    }
    out += '"';
    out += text.toLatin1();
    out += '"';
}

void appendJsonString(std::string& out, const QString& text)
{
    if (!plain(text)) {
        const QByteArray json = escaped(text);
        out.append(json.constData(), static_cast<size_t>(json.size()));
        return;
    }
    out.push_back('"');
    appendLatin1(out, text);
    out.push_back('"');
}
