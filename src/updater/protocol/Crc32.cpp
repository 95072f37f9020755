#include "Crc32.h"

#include <array>

namespace {
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}
constexpr auto kTable = makeTable();
} // namespace

// `previous` lets a caller feed the data in pieces: crc32(b, crc32(a)) == crc32(a + b).
uint32_t crc32(QByteArrayView data, uint32_t previous)
{
    uint32_t c = previous ^ 0xFFFFFFFFu;
    for (char ch : data)
        c = kTable[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
