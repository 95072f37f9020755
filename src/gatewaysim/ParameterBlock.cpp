/*
 * Computes and checks the parameter block's checksum: a plain byte sum of everything before the
 * checksum field, compared with the four bytes stored there, read little-endian.
 */
#include "ParameterBlock.h"

namespace paramblock {
uint32_t checksum(QByteArrayView block)
{
    uint32_t sum = 0;
    for (qsizetype i = 0; i < kChecksumOffset && i < block.size(); ++i)
        sum += static_cast<uint8_t>(block[i]);
    return sum;
}

bool checksumOk(QByteArrayView block)
{
    if (block.size() != kSize)
        return false;
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | static_cast<uint8_t>(block[kChecksumOffset + i]);
    return stored == checksum(block);
}
} // namespace paramblock
