/*
 * Parses the device tools' integer spellings with one template for 32 and 64 bits. The Try forms
 * report success and the Def forms fall back to the default, all through tryParse.
 */
#include "core/common/IntConv.h"

#include <limits>
#include <type_traits>

namespace {

// One reader for both widths: hex digits give the bit pattern (a sign in front
// negates it), decimal must fit the signed range.
template <typename Int>
bool tryParse(const QString& text, Int& value)
{
    using UInt = std::make_unsigned_t<Int>;
    constexpr qsizetype kMaxHexDigits = sizeof(Int) * 2;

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
    // The sign must come before any prefix: "-$10" is read, while "$-10" fails on the '-'.
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // An empty text, or a sign or prefix with no digits after it, is refused.
    if (i >= n)
        return false;

    UInt acc = 0;
    if (hex) {
        // Counting digits bounds the value, so the shift never drops bits. Leading zeros count
        // too, so "$000000001" is refused for int32_t although it fits.
        if (n - i > kMaxHexDigits)
            return false;
        for (; i < n; ++i) {
            const int d = hexDigitValue(text.at(i).unicode());
            if (d < 0)
                return false;
            acc = static_cast<UInt>((acc << 4) | static_cast<UInt>(d));
        }
        // Hexadecimal is a bit pattern: "$FFFFFFFF" is -1 in int32_t, and "-$1" negates in
        // unsigned arithmetic to the same -1.
        value = static_cast<Int>(negative ? static_cast<UInt>(0u - acc) : acc);
        return true;
    }

    // Magnitude up to 2^(bits-1), which only a minus sign makes representable.
    constexpr UInt kLimit = static_cast<UInt>(std::numeric_limits<Int>::max()) + 1u;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        const UInt d = static_cast<UInt>(c - u'0');
        // Tests acc*10+d against kLimit before computing it, so the accumulator never wraps. For
        // int32_t, "2147483648" reaches kLimit and passes here, while "21474836480" is refused.
        if (acc > (kLimit - d) / 10)
            return false;
        acc = static_cast<UInt>(acc * 10 + d);
    }
    // Only a minus sign makes kLimit representable, so "-2147483648" is kept and "2147483648" is
    // refused.
    if (!negative && acc == kLimit)
        return false;
    value = static_cast<Int>(negative ? static_cast<UInt>(0u - acc) : acc);
    return true;
}
} // namespace

bool TryStrToInt(const QString& text, int32_t& value) { return tryParse(text, value); }

int32_t StrToIntDef(const QString& text, int32_t def)
{
    int32_t v = 0;
    return TryStrToInt(text, v) ? v : def;
}

bool TryStrToInt64(const QString& text, int64_t& value) { return tryParse(text, value); }

int64_t StrToInt64Def(const QString& text, int64_t def)
{
    int64_t v = 0;
    return TryStrToInt64(text, v) ? v : def;
}
