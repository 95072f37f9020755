#include "core/common/HexText.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    qsizetype i = 0;
    HexScan scan;
#if defined(__SSE2__)
    // Eight units at a time. Compares are signed: a unit from 0x8000 up is
    // below every bound and so no digit.
    const auto between = [](__m128i v, char16_t first, char16_t last) {
        return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(short(first - 1))),
                             _mm_cmplt_epi16(v, _mm_set1_epi16(short(last + 1))));
    };
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        const __m128i lower = between(v, u'a', u'f');
        const __m128i hex = _mm_or_si128(_mm_or_si128(between(v, u'0', u'9'), between(v, u'A', u'F')), lower);
        if (_mm_movemask_epi8(hex) != 0xFFFF) {
            scan.allHex = false;
            return scan;
        }
        scan.anyLower = scan.anyLower || _mm_movemask_epi8(lower) != 0;
    }
#endif
    for (; i < n; ++i) {
        if (!isHexDigit(u[i])) {
            scan.allHex = false;
            return scan;
        }
        scan.anyLower = scan.anyLower || (u[i] >= u'a' && u[i] <= u'f');
    }
    return scan;
}
