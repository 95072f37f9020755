#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <vector>

// The device list: always exactly kSlots devices. Slot i (0-based) is row i+1
// of the editor's device table and "device i+1" in messages.
//
// A list that was never written to holds no devices of its own: reading it
// shows one shared set of empty devices, and the first access for writing
// makes its own. An empty list (and a copy of one, or a list moved from)
// thus costs no memory, where a thousand devices of room would be fresh
// pages every time.
class LoRaDeviceList {
public:
    static constexpr int kSlots = 1000;

    int size() const { return kSlots; }
    TDeviceLoRa& operator[](int slot) { return own()[static_cast<size_t>(slot)]; }
    const TDeviceLoRa& operator[](int slot) const { return shown()[static_cast<size_t>(slot)]; }
    auto begin() { return own().begin(); }
    auto end() { return own().end(); }
    auto begin() const { return shown().begin(); }
    auto end() const { return shown().end(); }

    // Every device back to empty, rules destroyed (each showing of the editor).
    void Clear_Rules_List();
    // A new empty device at `slot`; the device of the last slot is dropped with its rules.
    void Insert_Device(int slot);
    // Drops the device of `slot` with its rules; the following ones move up and
    // an empty device fills the last slot.
    void Delete_Device_From_List(int slot);

    bool operator==(const LoRaDeviceList& other) const { return shown() == other.shown(); }

private:
    // Written to: the list's own devices, made at the first write.
    std::vector<TDeviceLoRa>& own()
    {
        if (m_devices.empty())
            m_devices.resize(kSlots);
        return m_devices;
    }
    const std::vector<TDeviceLoRa>& shown() const { return m_devices.empty() ? noDevices() : m_devices; }
    // kSlots empty devices, shared by every list that has none of its own.
    static const std::vector<TDeviceLoRa>& noDevices();

    std::vector<TDeviceLoRa> m_devices; // empty, or exactly kSlots
};
