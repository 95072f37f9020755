/*
 * Splits dotted IPv4 text: the first three parts are cut at dots and trimmed, the rest is the
 * fourth, and parseDecimalOctet vets each part.
 */
#include "core/common/SplitIpAddress.h"

bool parseDecimalOctet(const QString& part, int& value)
{
    if (part.isEmpty())
        return false;
    int acc = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        acc = acc * 10 + (c.unicode() - '0');
        // Checked after each digit, so a run like "0256" stops at 256; leading zeros pass, and
        // "010" gives 10.
        if (acc > 255)
            return false;
    }
    value = acc;
    return true;
}

bool Split_IP_Address(const QString& text, std::array<QString, 4>& parts)
{
    QString rest = text.trimmed();
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        parts[i] = rest.left(dot).trimmed();
        rest = rest.mid(dot + 1).trimmed();
    }
    // A fourth dot stays in this part and fails the digit check.
    parts[3] = rest;
    int value = 0;
    for (const QString& part : parts)
        if (!parseDecimalOctet(part, value))
            return false;
    return true;
}
