#pragma once

#include <QString>

#include <span>

// The root element written; readers take whatever element comes first.
inline constexpr const char* kParGenRoot = "Par_Gen";

// How an element of ParGen.xml holds its field's value.
enum class ValueForm {
    Flag,        // "1" ticked, anything else unticked
    TextChoice,  // the selected item's text, matched without letter case
    IndexChoice, // the selected position, "-1" for none
    Text,        // the field's text verbatim
};

// The elements by name, in the order they are written; also their positions in the table.
enum class ParGenElementId : int {
    Eth_Conn_Device_Name,
    Eth_Conn_DHCP_Cable,
    Eth_Conn_DHCP_WiFi,
    Eth_Conn_Enable_DNS,
    Eth_Conn_Primary_DNS1,
    Eth_Conn_Primary_DNS2,
    Eth_Conn_Primary_DNS3,
    Eth_Conn_Primary_DNS4,
    Eth_Conn_Secondary_DNS1,
    Eth_Conn_Secondary_DNS2,
    Eth_Conn_Secondary_DNS3,
    Eth_Conn_Secondary_DNS4,
    LoRaWAN_Mode,
    LoRaWAN_RF_Band,
    LoRaWAN_Server_Address,
    LoRaWAN_Server_Port_Up,
    LoRaWAN_Server_Port_Down,
    LoRaWAN_KeepAlive_Interval,
    LoRaWAN_Network_Type,
    LoRaWAN_Adaptive_DataRate,
    LoRaWAN_DataRate,
    LoRaWAN_Transmission_Type,
    LoRaWAN_Join_EUI,
    LoRaWAN_Activation_Method,
    LoRaWAN_Device_Address,
    LoRaWAN_Network_Session_Key,
    LoRaWAN_Application_Session_Key,
    LoRaWAN_Application_Key,
    LoRaWAN_Class,
    LoRaWAN_Diagostic_Position,
    LoRaWAN_RX2_Datarate,
    LoRaWAN_Frequency_Sub_Band,
    SERIAL_SERIAL,
    SERIAL_BAUDRATE,
    SERIAL_PARITY,
    SERIAL_STOPBITS,
    Ethernet_IP1,
    Ethernet_IP2,
    Ethernet_IP3,
    Ethernet_IP4,
    Ethernet_SM1,
    Ethernet_SM2,
    Ethernet_SM3,
    Ethernet_SM4,
    Ethernet_GAT1,
    Ethernet_GAT2,
    Ethernet_GAT3,
    Ethernet_GAT4,
    Ethernet_EN_GAT,
};
inline constexpr int kParGenElementCount = 49;

// Octet `i` (0..3) of an address written as four numbered elements from `first`.
constexpr ParGenElementId parGenOctet(ParGenElementId first, int i)
{
    return static_cast<ParGenElementId>(static_cast<int>(first) + i);
}

struct ParGenElement {
    ParGenElementId id;
    const char* element;
    const char* field;
    ValueForm form;
    const char* defaultText; // Flag and Text: the value when the element is absent
    int defaultIndex;        // choices: the position selected when absent (-1 none)
};

// The 49 elements of ParGen.xml in the order they are written.
std::span<const ParGenElement> parGenElements();
const ParGenElement& parGenElement(ParGenElementId id);
inline const char* parGenElementName(ParGenElementId id) { return parGenElement(id).element; }

// LoRaWAN_Mode's text, upper-cased, is "END NODE"; anything else is gateway mode.
inline bool isEndNodeMode(const QString& mode) { return mode.toUpper() == QLatin1String("END NODE"); }
