/*
 * Checks a name label by label for length and characters, noting whether every character was a
 * digit. Only an all-digit name is then read again as dotted octets.
 */
#include "core/common/HostName.h"

#include "core/common/SplitIpAddress.h"

#include <QStringList>

namespace {
constexpr int kMaxNameLength = 253;
constexpr int kMaxLabelLength = 63;

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
}
} // namespace

bool isHostNameOrIPv4(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxNameLength)
        return false;
    bool numeric = true;
    for (const QString& label : text.split(QLatin1Char('.'))) {
        // An empty label, from a leading, trailing or doubled dot, fails. So "a.b." is refused.
        if (label.isEmpty() || label.size() > kMaxLabelLength)
            return false;
        for (QChar c : label) {
            if (!isNameChar(c))
                return false;
            if (!c.isDigit())
                numeric = false;
        }
    }
    if (!numeric)
        return true;
    // Digits and dots only: read as an address, whatever a resolver would make of it.
    const QStringList parts = text.split(QLatin1Char('.'));
    // "10.0.1" fails here with three parts. Each of the four parts is then judged by
    // parseDecimalOctet.
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        int value = 0;
        if (!parseDecimalOctet(part, value))
            return false;
    }
    return true;
}
