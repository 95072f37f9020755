#include "core/lorawan/LoRaDeviceList.h"

#include <algorithm>

const std::vector<TDeviceLoRa>& LoRaDeviceList::noDevices()
{
    static const std::vector<TDeviceLoRa> none(kSlots);
    return none;
}

void LoRaDeviceList::Clear_Rules_List()
{
    // A list without devices of its own is empty already.
    for (TDeviceLoRa& d : m_devices)
        d.clear();
}

void LoRaDeviceList::Insert_Device(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // Rotate the last device to `slot`, then empty it: the others keep their rules.
    std::vector<TDeviceLoRa>& devices = own();
    std::rotate(devices.begin() + slot, devices.end() - 1, devices.end());
    devices[static_cast<size_t>(slot)].clear();
}

void LoRaDeviceList::Delete_Device_From_List(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    std::vector<TDeviceLoRa>& devices = own();
    std::rotate(devices.begin() + slot, devices.begin() + slot + 1, devices.end());
    devices.back().clear();
}
