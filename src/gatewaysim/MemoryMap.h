#pragma once

#include <cstdint>

// The gateway's writable memory as the boot loader knows it. The boot loader
// itself (below 0x07000) and its control area (0x07800 to 0x07FFF) are not
// part of it: an operation or a read must lie wholly inside one region.
struct MemoryRegion {
    uint32_t start;
    uint32_t size;
    const char* name;
};

inline constexpr MemoryRegion kGatewayMemory[] = {
    {0x07000, 0x00800, "parameter block"},
    {0x08000, 0xF8000, "program and LoRaWAN tables"},
};

// True when [address, address + length) is not empty and lies inside one region.
template <typename Regions>
bool insideOneRegion(const Regions& regions, uint32_t address, uint64_t length)
{
    for (const MemoryRegion& r : regions)
        if (length > 0 && address >= r.start && uint64_t(address) + length <= uint64_t(r.start) + r.size)
            return true;
    return false;
}
