#pragma once

#include <QByteArrayView>
#include <cstdint>

// The gateway's parameter block: 2048 bytes at 0x07000 whose last four bytes
// hold, little-endian, the sum of the 2044 bytes before them.
namespace paramblock {
inline constexpr uint32_t kAddress = 0x07000;
inline constexpr int kSize = 2048;
inline constexpr int kChecksumOffset = 2044;

uint32_t checksum(QByteArrayView block);
bool checksumOk(QByteArrayView block);
} // namespace paramblock
