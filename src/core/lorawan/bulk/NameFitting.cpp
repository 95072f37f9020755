/*
 * Fits a name to the device's Latin-1 field: code points up to 0xFF are kept, others become their
 * mark-free canonical decomposition when that is Latin-1, else "?", and the result is cut to
 * kDeviceNameChars.
 */
#include "core/lorawan/bulk/NameFitting.h"

#include <QList>

namespace {
bool isMark(char32_t c)
{
    const QChar::Category k = QChar::category(c);
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// The character's decomposition without its marks, when that is Latin-1.
QString baseOf(char32_t c)
{
    // NFD splits "ů" into "u" and a combining ring; dropping the mark leaves "u".
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    QString base;
    for (const uint part : decomposed.toUcs4())
        if (!isMark(static_cast<char32_t>(part)))
            base += QString::fromUcs4(reinterpret_cast<const char32_t*>(&part), 1);
    if (base.isEmpty())
        return QStringLiteral("?");
    for (QChar b : base)
        if (b.unicode() > 0xFF)
            return QStringLiteral("?");
    return base;
}
} // namespace

QString fitDeviceName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const uint c : name.toUcs4()) {
        if (out.size() >= kDeviceNameChars)
            break;
        if (c <= 0xFF)
            out += QChar(static_cast<char16_t>(c));
        else
            out += baseOf(static_cast<char32_t>(c));
    }
    // baseOf may add more than one character, so the last append can pass the limit.
    return out.left(kDeviceNameChars);
}
