#pragma once

// Element and attribute names of LoRaWAN_Gateway.xml, for every reader and
// writer of the file.
namespace gw {

using Name = const char*;

// Elements, outermost first.
inline constexpr Name Root = "LoRaWAN_Gateway";
inline constexpr Name Devices_List = "LoRaWAN_Devices_List";
inline constexpr Name Device = "LoRaWAN_Device";
inline constexpr Name Rules = "LoRaWAN_Rules";
inline constexpr Name UpLink_Rules = "LoRaWAN_UpLink_Rules";
inline constexpr Name DownLink_Rules = "LoRaWAN_DownLink_Rules";
inline constexpr Name Rule = "Rule";

// Attributes of a device, in the order they are written. Enable and Mnemonic
// are also rule attributes.
inline constexpr Name Enable = "Enable";
inline constexpr Name DeviceEUI = "DeviceEUI";
inline constexpr Name JoinEUI = "JoinEUI";
inline constexpr Name DeviceName = "DeviceName";
inline constexpr Name ActivationMethod = "ActivationMethod";
inline constexpr Name NetworkSessionKey = "NetworkSessionKey";
inline constexpr Name ApplicationSessionKey = "ApplicationSessionKey";
inline constexpr Name ApplicationKey = "ApplicationKey";
inline constexpr Name DeviceAddress = "DeviceAddress";
inline constexpr Name Class = "Class";
inline constexpr Name DiagTimeOut = "DiagTimeOut";
inline constexpr Name RX2_Datarate = "RX2_Datarate";
inline constexpr Name Mnemonic = "Mnemonic";

// Attributes of a rule besides Enable and Mnemonic.
inline constexpr Name Port = "Port";
inline constexpr Name StartTest = "StartTest";
inline constexpr Name LenTest = "LenTest";
inline constexpr Name HexTest = "HexTest";
inline constexpr Name ValueTest = "ValueTest";
inline constexpr Name StartBit = "StartBit";
inline constexpr Name NumberBits = "NumberBits";
inline constexpr Name PositionBit = "PositionBit";
inline constexpr Name OnChange = "OnChange";
inline constexpr Name OnCommand = "OnCommand";
inline constexpr Name OnTimer = "OnTimer";
inline constexpr Name Time = "Time";

// Flag values.
inline constexpr Name Yes = "Y";
inline constexpr Name No = "N";

// Directions of the rule lists, as error texts name them.
inline constexpr Name Uplink = "uplink";
inline constexpr Name Downlink = "downlink";

} // namespace gw
