#pragma once

#include <QByteArrayView>
#include <cstdint>

// CRC-32 as used by Ethernet and zip (reflected, polynomial 0xEDB88320,
// initial value and final xor 0xFFFFFFFF). "123456789" gives 0xCBF43926.
uint32_t crc32(QByteArrayView data, uint32_t previous = 0);
