/*
 * Gives each communication-dialog field one named constant, so the element table, the form and the
 * widgets all use the same string. ParGenForm finds fields by exact, case-sensitive string, so a
 * constant must match the widget's objectName character for character. The arrays group fields
 * that the code handles together: the four octets of each address, the gateway-mode network-server
 * rows, the rows the form always hides, and the rows that take only hexadecimal digits.
 */
#pragma once

#include <array>

// Names of the communication dialog's fields (their widgets carry the same objectName).
namespace pg {

using Name = const char*;

inline constexpr Name Device_Name = "E_EthConn_Device_Name";
inline constexpr Name DHCP_Cable = "CB_EthConn_En_DHCP_Cable";
inline constexpr Name DHCP_WiFi = "CB_EthConn_En_DHCP_WiFi";
inline constexpr Name Enable_DNS = "CB_EthConn_Enable_DNS";
// Index 0..3 is the address's first to fourth octet. The element table and the "." chains in
// ParGenForm both depend on this order.
inline constexpr std::array<Name, 4> Pri_DNS{"E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2", "E_EthConn_Pri_DNS_IP3",
                                             "E_EthConn_Pri_DNS_IP4"};
// Follows Pri_DNS in the "." chain, so typing "." in the last primary octet moves to the first
// secondary octet.
inline constexpr std::array<Name, 4> Sec_DNS{"E_EthConn_Sec_DNS_IP1", "E_EthConn_Sec_DNS_IP2", "E_EthConn_Sec_DNS_IP3",
                                             "E_EthConn_Sec_DNS_IP4"};

inline constexpr Name Mode = "CB_LoRaWAN_Mode";
inline constexpr Name RF_Band = "CB_LoRaWAN_RF_Band";
inline constexpr Name Server_Address = "E_LoRaWAN_Server_Address";
inline constexpr Name Server_Port_Up = "E_LoRaWAN_Server_Port_Up";
inline constexpr Name Server_Port_Down = "E_LoRaWAN_Server_Port_Down";
inline constexpr Name KeepAlive = "E_LoRaWAN_KeepAlive_Interval";
inline constexpr Name Network_Type = "CB_LoRaWAN_Network_Type";
inline constexpr Name Adaptive_DataRate = "CB_LoRaWAN_Adaptive_DataRate";
inline constexpr Name DataRate = "CB_LoRaWAN_DataRate";
inline constexpr Name Transmission_Type = "CB_LoRaWAN_Transmission_Type";
// ParGenForm limits this field to 16 characters, and the key fields below to 8 or 32.
inline constexpr Name Join_EUI = "E_LoRaWAN_Join_EUI";
inline constexpr Name Activation_Method = "CB_LoRaWAN_Activation_Method";
inline constexpr Name Device_Address = "E_LoRaWAN_Device_Address";
inline constexpr Name Network_Session_Key = "E_LoRaWAN_Network_Session_Key";
inline constexpr Name Application_Session_Key = "E_LoRaWAN_Application_Session_Key";
inline constexpr Name Application_Key = "E_LoRaWAN_Application_Key";
inline constexpr Name Class = "CB_LoRaWAN_Class";
inline constexpr Name Diag_Pos = "E_LoRaWAN_Diag_Pos";
inline constexpr Name RX2_Datarate = "CB_LoRaWAN_RX2_Datarate";
inline constexpr Name FreqSubBand = "CB_LoRaWAN_FreqSubBand";

inline constexpr Name Serial_Serial = "CB_Serial_Serial";
inline constexpr Name Serial_Baudrate = "CB_Serial_Baudrate";
// Spelled with a lower-case "b". Lookups compare exactly, so this spelling is the one the widget
// must carry.
inline constexpr Name Serial_Parity = "Cb_Serial_Parity";
inline constexpr Name Serial_StopBits = "CB_Serial_StopBits";

// The Ethernet chain for "." runs IP, then SM, then GAT, each from octet 1 to 4.
inline constexpr std::array<Name, 4> Ethernet_IP{"E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3",
                                                 "E_Ethernet_IP4"};
inline constexpr std::array<Name, 4> Ethernet_SM{"E_Ethernet_SM1", "E_Ethernet_SM2", "E_Ethernet_SM3",
                                                 "E_Ethernet_SM4"};
inline constexpr std::array<Name, 4> Ethernet_GAT{"E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3",
                                                  "E_Ethernet_GAT4"};
// When this box is unticked, the GAT octets are neither range-checked nor compared with the subnet
// on OK.
inline constexpr Name Ethernet_En_GAT = "CB_Ethernet_En_GAT";

// The network-server rows, shown in gateway mode.
inline constexpr std::array<Name, 4> Network_Server{Server_Address, Server_Port_Up, Server_Port_Down, KeepAlive};

// The mode and end-node fields this product never shows.
inline constexpr std::array<Name, 11> Hidden_LoRaWAN{Mode,
                                                     Adaptive_DataRate,
                                                     DataRate,
                                                     Transmission_Type,
                                                     Join_EUI,
                                                     Activation_Method,
                                                     Device_Address,
                                                     Network_Session_Key,
                                                     Application_Session_Key,
                                                     Application_Key,
                                                     Class};

// The end-node fields that take hexadecimal digits only.
inline constexpr std::array<Name, 5> Hex_Fields{Join_EUI, Device_Address, Network_Session_Key, Application_Session_Key,
                                                Application_Key};

} // namespace pg
