#include "core/common/IntConv.h"

namespace {
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
} // namespace

bool TryStrToInt(const QString& text, int32_t& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;

    if (hex) {
        if (n - i > 8)
            return false;
        uint32_t acc = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text.at(i).unicode());
            if (d < 0)
                return false;
            acc = (acc << 4) | static_cast<uint32_t>(d);
        }
        // Hex digits give the bit pattern; a sign in front negates it.
        const int32_t v = static_cast<int32_t>(acc);
        value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
        return true;
    }

    int64_t acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        acc = acc * 10 + (c - u'0');
        if (acc > 2147483648LL)
            return false;
    }
    if (negative)
        acc = -acc;
    if (acc > 2147483647LL || acc < -2147483648LL)
        return false;
    value = static_cast<int32_t>(acc);
    return true;
}

int32_t StrToIntDef(const QString& text, int32_t def)
{
    int32_t v = 0;
    return TryStrToInt(text, v) ? v : def;
}

bool TryStrToInt64(const QString& text, int64_t& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;

    if (hex) {
        if (n - i > 16)
            return false;
        uint64_t acc = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text.at(i).unicode());
            if (d < 0)
                return false;
            acc = (acc << 4) | static_cast<uint64_t>(d);
        }
        value = static_cast<int64_t>(negative ? 0u - acc : acc);
        return true;
    }

    // Magnitude up to 2^63, which only a minus sign makes representable.
    constexpr uint64_t kLimit = uint64_t(1) << 63;
    uint64_t acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        const uint64_t d = static_cast<uint64_t>(c - u'0');
        if (acc > (kLimit - d) / 10)
            return false;
        acc = acc * 10 + d;
    }
    if (!negative && acc == kLimit)
        return false;
    value = negative ? static_cast<int64_t>(0u - acc) : static_cast<int64_t>(acc);
    return true;
}

int64_t StrToInt64Def(const QString& text, int64_t def)
{
    int64_t v = 0;
    return TryStrToInt64(text, v) ? v : def;
}
