/*
 * Tells ASCII hexadecimal digits by a 128-entry table built at compile time. Units at or above
 * 0x80 are rejected before the table is indexed.
 */
#include "core/common/HexText.h"

#include <array>

namespace {
constexpr std::array<bool, 128> kHexDigit = [] {
    std::array<bool, 128> hex{};
    for (int c = 0; c < 128; ++c)
        hex[c] = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    return hex;
}();
} // namespace

bool isHexDigit(char16_t c) { return c < 0x80 && kHexDigit[c]; }

HexScan scanHexDigits(QStringView text)
{
    const char16_t* u = text.utf16();
    const qsizetype n = text.size();
    HexScan scan;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isHexDigit(u[i])) {
            scan.allHex = false;
            return scan;
        }
        scan.anyLower = scan.anyLower || (u[i] >= u'a' && u[i] <= u'f');
    }
    return scan;
}
