#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <QString>

#include <optional>

// The thirteen fields of a device that travel in device lists (rules never do),
// in the order of the project file's attributes.
enum class DeviceField {
    Enable,
    DeviceEUI,
    JoinEUI,
    DeviceName,
    ActivationMethod,
    NetworkSessionKey,
    ApplicationSessionKey,
    ApplicationKey,
    DeviceAddress,
    Class,
    DiagTimeOut,
    RX2_Datarate,
    Mnemonic,
};

inline constexpr int kDeviceFieldCount = 13;

struct DeviceFieldInfo {
    DeviceField field;
    const char* name;           // the attribute name, also the own list's heading
    int heading;                // catalogue entry of the editor's column heading
    int hexDigits;              // hexadecimal values: their length; 0 for other fields
    QString TDeviceLoRa::*text; // nullptr for Enable, which is a flag
};

// One row per field, in file order.
const DeviceFieldInfo& deviceFieldInfo(DeviceField field);
// The field of an attribute name (any case), if it names one.
std::optional<DeviceField> deviceFieldByName(const QString& name);
DeviceField deviceFieldAt(int index);

// The field as it is written in a list: Enable as "Y"/"N", the rest as stored.
QString deviceFieldValue(const TDeviceLoRa& device, DeviceField field);
// Stores an already converted value ("Y"/"N" for Enable).
void setDeviceFieldValue(TDeviceLoRa& device, DeviceField field, QString value);
