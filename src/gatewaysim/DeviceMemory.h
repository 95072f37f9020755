#pragma once

#include <QByteArray>
#include <QMap>
#include <cstdint>

// The device's memory as far as it was written: contiguous regions keyed by
// their start address. Bytes never written read as 0xFF, like erased flash.
class DeviceMemory {
public:
    void write(uint32_t address, QByteArrayView data);
    QByteArray read(uint32_t address, uint32_t length) const;
    void clear() { m_regions.clear(); }
    // Touching or overlapping writes end up in one region.
    const QMap<uint32_t, QByteArray>& regions() const { return m_regions; }

private:
    QMap<uint32_t, QByteArray> m_regions;
};
