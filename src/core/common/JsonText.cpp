/*
 * Writes a JSON string literal. Plain printable ASCII is copied directly; anything else has Qt's
 * JSON writer escape it.
 */
#include "core/common/JsonText.h"

#include "core/common/TextPieces.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
bool plain(char16_t c) { return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\'; }

QByteArray escaped(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts the '[' and ']' around the one-element array, keeping the string's quotes.
    return array.mid(1, array.size() - 2);
}
} // namespace

void appendJsonString(std::string& out, const QString& text)
{
    out.push_back('"');
    if (appendAscii(out, text, [](char16_t c) { return !plain(c); })) {
        out.push_back('"');
        return;
    }
    // The literal from escaped() brings its own quotes, so the opening quote pushed above is taken
    // back.
    out.pop_back();
    appendBytes(out, escaped(text));
}
