#pragma once

// Catalogue entries of the LoRaWAN editor's checks and captions. Arguments in
// the order the texts take them.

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

// Captions of the editor shared with the windows it opens.
namespace LoRaWANText {
inline constexpr int kOk = 5402;
inline constexpr int kCancel = 5403;
// What a bulk change does to what is there.
inline constexpr int kAppend = 5540;
inline constexpr int kReplace = 5542;
inline constexpr int kUplinkRules = 5416;
inline constexpr int kDownlinkRules = 5417;
inline constexpr int kDataArea = 5575;
} // namespace LoRaWANText
