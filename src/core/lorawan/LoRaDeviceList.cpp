#include "core/lorawan/LoRaDeviceList.h"

#include <algorithm>

void LoRaDeviceList::Clear_Rules_List()
{
    for (TDeviceLoRa& d : m_devices)
        d.clear();
}

void LoRaDeviceList::Insert_Device(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // Rotate the last device to `slot`, then empty it: the others keep their rules.
    std::rotate(m_devices.begin() + slot, m_devices.end() - 1, m_devices.end());
    m_devices[static_cast<size_t>(slot)].clear();
}

void LoRaDeviceList::Delete_Device_From_List(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    std::rotate(m_devices.begin() + slot, m_devices.begin() + slot + 1, m_devices.end());
    m_devices.back().clear();
}
