#pragma once

// Catalogue entries of the communication settings' checks.
namespace CommText {
// The first of four entries, one per byte of the address.
inline constexpr int kPrimaryDnsByteRange = 1051;
inline constexpr int kSecondaryDnsByteRange = 1055;
inline constexpr int kIpAddressByteRange = 1142;
inline constexpr int kSubnetMaskByteRange = 1146;
inline constexpr int kGatewayIpByteRange = 1150;

inline constexpr int kTwoStopBitsNeedNoParity = 1059;
inline constexpr int kNoRfBand = 1396;
inline constexpr int kNoNetworkType = 1397;
inline constexpr int kDiagnosticPositionRange = 1408; // largest position
inline constexpr int kBadServerAddress = 5436;
inline constexpr int kPortUpRange = 5437;
inline constexpr int kPortDownRange = 5438;
inline constexpr int kKeepAliveRange = 5439;
inline constexpr int kAddressUnusable = 1704;
inline constexpr int kMaskNotContiguous = 1705;
inline constexpr int kGatewayOutsideSubnet = 1706;
inline constexpr int kHostNameCharacters = 1707;
inline constexpr int kHostNameLength = 1708; // most characters
// Added to a fault of a field that DHCP keeps from being edited.
inline constexpr int kDhcpTicked = 5458;
} // namespace CommText
