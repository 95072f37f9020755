#include "Crc32.h"

#include <zlib.h>

// zlib's CRC-32 is this one (reflected 0xEDB88320, pre- and post-inverted) and
// far faster than a table walked byte by byte: every datagram and every image
// is checked with it on both ends.
uint32_t crc32(QByteArrayView data, uint32_t previous)
{
    return uint32_t(::crc32_z(previous, reinterpret_cast<const Bytef*>(data.data()), z_size_t(data.size())));
}
