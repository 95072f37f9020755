#pragma once

// Catalogue entries of the LoRaWAN editor's checks and of its tables' headings.
// Arguments in the order the texts take them.

// A device's own fields; every one takes the device number.
namespace DeviceText {
inline constexpr int kEuiLength = 5485;
inline constexpr int kEuiNotHex = 5486;
inline constexpr int kJoinEuiLength = 5487;
inline constexpr int kJoinEuiNotHex = 5488;
inline constexpr int kNoActivationMethod = 5489;
inline constexpr int kNetworkSessionKeyLength = 5490;
inline constexpr int kNetworkSessionKeyNotHex = 5491;
inline constexpr int kApplicationSessionKeyLength = 5492;
inline constexpr int kApplicationSessionKeyNotHex = 5493;
inline constexpr int kApplicationKeyLength = 5494;
inline constexpr int kApplicationKeyNotHex = 5495;
inline constexpr int kAddressLength = 5496;
inline constexpr int kAddressNotHex = 5514;
inline constexpr int kDiagTimeOutRange = 5497;
inline constexpr int kNameLength = 1702;    // device, most characters
inline constexpr int kNameCharacter = 1703; // device, place of the character
} // namespace DeviceText

// One uplink rule; every one takes the device and the rule number.
namespace UplinkText {
inline constexpr int kPortRange = 5498;
inline constexpr int kStartTestNotNumber = 5499;
inline constexpr int kLenTestNotNumber = 5500;
inline constexpr int kValueTestHexLength = 5501; // bytes, characters
inline constexpr int kValueTestNotHex = 5502;
inline constexpr int kValueTestLength = 5503; // characters
inline constexpr int kStartByteRange = 5504;
inline constexpr int kNumberBytesRange = 5505;  // most bytes
inline constexpr int kPositionByteRange = 5506; // last position
inline constexpr int kPastDataArea = 5507;      // data area size
} // namespace UplinkText

// One downlink rule; every one takes the device and the rule number.
namespace DownlinkText {
inline constexpr int kPortRange = 5508;
inline constexpr int kStartByteRange = 5509;
inline constexpr int kNumberBytesRange = 5510; // most bytes
inline constexpr int kTimeRange = 5511;
inline constexpr int kPositionByteRange = 5512; // last position
inline constexpr int kPastDataArea = 5513;      // data area size
} // namespace DownlinkText

// Headings of the device table's columns, also the import's field names.
namespace DeviceColumnText {
inline constexpr int kNumber = 5418;
inline constexpr int kEnable = 5419;
inline constexpr int kDeviceEui = 5420;
inline constexpr int kJoinEui = 5421;
inline constexpr int kDeviceName = 5422;
inline constexpr int kActivationMethod = 5423;
inline constexpr int kNetworkSessionKey = 5424;
inline constexpr int kApplicationSessionKey = 5425;
inline constexpr int kApplicationKey = 5426;
inline constexpr int kDeviceAddress = 5427;
inline constexpr int kClass = 5428;
inline constexpr int kDiagTimeOut = 5429;
inline constexpr int kRx2Datarate = 5515;
inline constexpr int kMnemonic = 5430;
} // namespace DeviceColumnText

namespace UplinkColumnText {
inline constexpr int kNumber = 5443;
inline constexpr int kEnable = 5444;
inline constexpr int kPort = 5445;
inline constexpr int kStartTest = 5446;
inline constexpr int kLenTest = 5447;
inline constexpr int kHex = 5448;
inline constexpr int kValueTest = 5449;
inline constexpr int kStartByte = 5450;
inline constexpr int kNumberBytes = 5451;
inline constexpr int kPositionByte = 5452;
inline constexpr int kMnemonic = 5453;
} // namespace UplinkColumnText

namespace DownlinkColumnText {
inline constexpr int kNumber = 5464;
inline constexpr int kEnable = 5465;
inline constexpr int kPort = 5466;
inline constexpr int kStartByte = 5467;
inline constexpr int kNumberBytes = 5468;
inline constexpr int kOnChange = 5469;
inline constexpr int kOnCmd = 5470;
inline constexpr int kOnTimer = 5471;
inline constexpr int kTime = 5472;
inline constexpr int kPositionByte = 5473;
inline constexpr int kMnemonic = 5474;
} // namespace DownlinkColumnText

// Captions of the editor shared with the windows it opens.
namespace LoRaWANText {
inline constexpr int kUplinkRules = 5416;
inline constexpr int kDownlinkRules = 5417;
inline constexpr int kDataArea = 5575;
} // namespace LoRaWANText
