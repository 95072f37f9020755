/*
 * Catalogue entry numbers for the column headings of the device, uplink and downlink tables. In
 * each namespace, entry i of kInOrder is the heading of table column i, which is how a heading is
 * matched to its column.
 */
#pragma once

// Catalogue entries of the LoRaWAN tables' column headings.

// The device table's, also the import's names of the fields.
namespace DeviceColumnText {
// Heading of column 0, the row-number column. kInOrder has 14 entries, one for each DeviceTable
// column from ColNumber to ColMnemonic.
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
// Its number is out of step with its neighbours' numbers. Column order comes from kInOrder, not
// from the numeric order, so this heading still sits between DiagTimeOut and Mnemonic.
inline constexpr int kRx2Datarate = 5515;
inline constexpr int kMnemonic = 5430;
// In the table's column order.
inline constexpr int kInOrder[] = {kNumber,
                                   kEnable,
                                   kDeviceEui,
                                   kJoinEui,
                                   kDeviceName,
                                   kActivationMethod,
                                   kNetworkSessionKey,
                                   kApplicationSessionKey,
                                   kApplicationKey,
                                   kDeviceAddress,
                                   kClass,
                                   kDiagTimeOut,
                                   kRx2Datarate,
                                   kMnemonic};
} // namespace DeviceColumnText

namespace UplinkColumnText {
// The uplink kInOrder has 11 entries, matching RuleTable::kCols. From Enable on, each entry lines
// up with a column of RuleTable's uplink field list.
inline constexpr int kNumber = 5443;
inline constexpr int kEnable = 5444;
inline constexpr int kPort = 5445;
inline constexpr int kStartTest = 5446;
inline constexpr int kLenTest = 5447;
// Heads the column filled from the HexTest flag, which is a Y/N check-box column.
inline constexpr int kHex = 5448;
inline constexpr int kValueTest = 5449;
inline constexpr int kStartByte = 5450;
inline constexpr int kNumberBytes = 5451;
inline constexpr int kPositionByte = 5452;
inline constexpr int kMnemonic = 5453;
// In the table's column order.
inline constexpr int kInOrder[] = {kNumber,    kEnable,    kPort,        kStartTest,    kLenTest, kHex,
                                   kValueTest, kStartByte, kNumberBytes, kPositionByte, kMnemonic};
} // namespace UplinkColumnText

namespace DownlinkColumnText {
// The downlink kInOrder also has 11 entries. It has no uplink test headings and has the three
// On... flags and Time instead.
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
// In the table's column order.
inline constexpr int kInOrder[] = {kNumber, kEnable,  kPort, kStartByte,    kNumberBytes, kOnChange,
                                   kOnCmd,  kOnTimer, kTime, kPositionByte, kMnemonic};
} // namespace DownlinkColumnText
