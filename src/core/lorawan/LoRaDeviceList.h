#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <vector>

// The device list: always exactly kSlots devices. Slot i (0-based) is row i+1
// of the editor's device table and "device i+1" in messages.
class LoRaDeviceList {
public:
    static constexpr int kSlots = 1000;

    int size() const { return kSlots; }
    TDeviceLoRa& operator[](int slot) { return m_devices[static_cast<size_t>(slot)]; }
    const TDeviceLoRa& operator[](int slot) const { return m_devices[static_cast<size_t>(slot)]; }
    auto begin() { return m_devices.begin(); }
    auto end() { return m_devices.end(); }
    auto begin() const { return m_devices.begin(); }
    auto end() const { return m_devices.end(); }

    // Every device back to empty, rules destroyed (each showing of the editor).
    void Clear_Rules_List();
    // A new empty device at `slot`; the device of the last slot is dropped with its rules.
    void Insert_Device(int slot);
    // Drops the device of `slot` with its rules; the following ones move up and
    // an empty device fills the last slot.
    void Delete_Device_From_List(int slot);

    bool operator==(const LoRaDeviceList& other) const = default;

private:
    std::vector<TDeviceLoRa> m_devices = std::vector<TDeviceLoRa>(kSlots);
};
