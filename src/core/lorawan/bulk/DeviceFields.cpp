/*
 * Keeps one table that gives each device field its attribute name, heading catalogue entry,
 * hexadecimal length and TDeviceLoRa member, and reads and writes devices through it. Enable,
 * whose row has no member pointer, goes through the FEnable flag as gw::Yes or gw::No.
 */
#include "core/lorawan/bulk/DeviceFields.h"

#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/table/ColumnText.h"

namespace {
// Rows must stay in the enum's order. deviceFieldInfo and deviceFieldAt index this array by the
// field's number, so a row out of place returns another field's data.
const DeviceFieldInfo kFields[kDeviceFieldCount] = {
    {DeviceField::Enable, gw::Enable, DeviceColumnText::kEnable, 0, nullptr},
    {DeviceField::DeviceEUI, gw::DeviceEUI, DeviceColumnText::kDeviceEui, 16, &TDeviceLoRa::FDeviceEUI},
    {DeviceField::JoinEUI, gw::JoinEUI, DeviceColumnText::kJoinEui, 16, &TDeviceLoRa::FJoinEUI},
    {DeviceField::DeviceName, gw::DeviceName, DeviceColumnText::kDeviceName, 0, &TDeviceLoRa::FDeviceName},
    {DeviceField::ActivationMethod, gw::ActivationMethod, DeviceColumnText::kActivationMethod, 0,
     &TDeviceLoRa::FActMethod},
    {DeviceField::NetworkSessionKey, gw::NetworkSessionKey, DeviceColumnText::kNetworkSessionKey, 32,
     &TDeviceLoRa::FNetSessKey},
    {DeviceField::ApplicationSessionKey, gw::ApplicationSessionKey, DeviceColumnText::kApplicationSessionKey, 32,
     &TDeviceLoRa::FAppSessKey},
    {DeviceField::ApplicationKey, gw::ApplicationKey, DeviceColumnText::kApplicationKey, 32, &TDeviceLoRa::FAppKey},
    {DeviceField::DeviceAddress, gw::DeviceAddress, DeviceColumnText::kDeviceAddress, 8, &TDeviceLoRa::FDevAdd},
    {DeviceField::Class, gw::Class, DeviceColumnText::kClass, 0, &TDeviceLoRa::FClassLoRa},
    {DeviceField::DiagTimeOut, gw::DiagTimeOut, DeviceColumnText::kDiagTimeOut, 0, &TDeviceLoRa::FDiagTimeOut},
    {DeviceField::RX2_Datarate, gw::RX2_Datarate, DeviceColumnText::kRx2Datarate, 0, &TDeviceLoRa::FRX2Datarate},
    {DeviceField::Mnemonic, gw::Mnemonic, DeviceColumnText::kMnemonic, 0, &TDeviceLoRa::FMnemonic},
};
} // namespace

const DeviceFieldInfo& deviceFieldInfo(DeviceField field) { return kFields[static_cast<int>(field)]; }

// index runs from 0 to kDeviceFieldCount - 1, so a loop over it visits the fields in file order.
DeviceField deviceFieldAt(int index) { return kFields[index].field; }

std::optional<DeviceField> deviceFieldByName(const QString& name)
{
    // Scans every row in turn. Case is ignored but blanks are not, so a name with blanks around it
    // matches nothing.
    for (const DeviceFieldInfo& f : kFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.field;
    return std::nullopt;
}

QString deviceFieldValue(const TDeviceLoRa& device, DeviceField field)
{
    const DeviceFieldInfo& f = deviceFieldInfo(field);
    // Only Enable has no text member.
    if (!f.text)
        return QLatin1String(device.FEnable ? gw::Yes : gw::No);
    return device.*f.text;
}

void setDeviceFieldValue(TDeviceLoRa& device, DeviceField field, QString value)
{
    const DeviceFieldInfo& f = deviceFieldInfo(field);
    // Enable becomes true only for text exactly equal to gw::Yes. Any other text, empty included,
    // clears the flag, so values must be converted before this call.
    if (f.text)
        device.*f.text = std::move(value);
    else
        device.FEnable = value == QLatin1String(gw::Yes);
}
