#include "core/comm/ParGenElements.h"

#include "core/comm/NetworkServerDefaults.h"
#include "core/comm/ParGenFields.h"

namespace {
using F = ValueForm;

constexpr ParGenElement kElements[] = {
    {"Eth_Conn_Device_Name", pg::Device_Name, F::Text, "", -1},
    {"Eth_Conn_DHCP_Cable", pg::DHCP_Cable, F::Flag, "0", -1},
    {"Eth_Conn_DHCP_WiFi", pg::DHCP_WiFi, F::Flag, "0", -1},
    {"Eth_Conn_Enable_DNS", pg::Enable_DNS, F::Flag, "0", -1},
    {"Eth_Conn_Primary_DNS1", pg::Pri_DNS[0], F::Text, "8", -1},
    {"Eth_Conn_Primary_DNS2", pg::Pri_DNS[1], F::Text, "8", -1},
    {"Eth_Conn_Primary_DNS3", pg::Pri_DNS[2], F::Text, "8", -1},
    {"Eth_Conn_Primary_DNS4", pg::Pri_DNS[3], F::Text, "8", -1},
    {"Eth_Conn_Secondary_DNS1", pg::Sec_DNS[0], F::Text, "8", -1},
    {"Eth_Conn_Secondary_DNS2", pg::Sec_DNS[1], F::Text, "8", -1},
    {"Eth_Conn_Secondary_DNS3", pg::Sec_DNS[2], F::Text, "8", -1},
    {"Eth_Conn_Secondary_DNS4", pg::Sec_DNS[3], F::Text, "8", -1},
    {"LoRaWAN_Mode", pg::Mode, F::TextChoice, "", 0},
    {"LoRaWAN_RF_Band", pg::RF_Band, F::TextChoice, "", 0},
    {"LoRaWAN_Server_Address", pg::Server_Address, F::Text, kDefaultNetworkServerHost, -1},
    {"LoRaWAN_Server_Port_Up", pg::Server_Port_Up, F::Text, kDefaultNetworkServerPortUp, -1},
    {"LoRaWAN_Server_Port_Down", pg::Server_Port_Down, F::Text, kDefaultNetworkServerPortDown, -1},
    {"LoRaWAN_KeepAlive_Interval", pg::KeepAlive, F::Text, kDefaultKeepAliveInterval, -1},
    {"LoRaWAN_Network_Type", pg::Network_Type, F::TextChoice, "", 0},
    {"LoRaWAN_Adaptive_DataRate", pg::Adaptive_DataRate, F::Flag, "0", -1},
    {"LoRaWAN_DataRate", pg::DataRate, F::TextChoice, "", 0},
    {"LoRaWAN_Transmission_Type", pg::Transmission_Type, F::TextChoice, "", 0},
    {"LoRaWAN_Join_EUI", pg::Join_EUI, F::Text, "", -1},
    {"LoRaWAN_Activation_Method", pg::Activation_Method, F::TextChoice, "", -1},
    {"LoRaWAN_Device_Address", pg::Device_Address, F::Text, "", -1},
    {"LoRaWAN_Network_Session_Key", pg::Network_Session_Key, F::Text, "", -1},
    {"LoRaWAN_Application_Session_Key", pg::Application_Session_Key, F::Text, "", -1},
    {"LoRaWAN_Application_Key", pg::Application_Key, F::Text, "", -1},
    {"LoRaWAN_Class", pg::Class, F::TextChoice, "", 0},
    {"LoRaWAN_Diagostic_Position", pg::Diag_Pos, F::Text, "0", -1},
    {"LoRaWAN_RX2_Datarate", pg::RX2_Datarate, F::TextChoice, "", 0},
    {"LoRaWAN_Frequency_Sub_Band", pg::FreqSubBand, F::TextChoice, "", 0},
    {"SERIAL_SERIAL", pg::Serial_Serial, F::IndexChoice, "", 0},
    {"SERIAL_BAUDRATE", pg::Serial_Baudrate, F::IndexChoice, "", 7},
    {"SERIAL_PARITY", pg::Serial_Parity, F::IndexChoice, "", 0},
    {"SERIAL_STOPBITS", pg::Serial_StopBits, F::IndexChoice, "", 0},
    {"Ethernet_IP1", pg::Ethernet_IP[0], F::Text, "192", -1},
    {"Ethernet_IP2", pg::Ethernet_IP[1], F::Text, "168", -1},
    {"Ethernet_IP3", pg::Ethernet_IP[2], F::Text, "0", -1},
    {"Ethernet_IP4", pg::Ethernet_IP[3], F::Text, "5", -1},
    {"Ethernet_SM1", pg::Ethernet_SM[0], F::Text, "255", -1},
    {"Ethernet_SM2", pg::Ethernet_SM[1], F::Text, "255", -1},
    {"Ethernet_SM3", pg::Ethernet_SM[2], F::Text, "255", -1},
    {"Ethernet_SM4", pg::Ethernet_SM[3], F::Text, "0", -1},
    {"Ethernet_GAT1", pg::Ethernet_GAT[0], F::Text, "192", -1},
    {"Ethernet_GAT2", pg::Ethernet_GAT[1], F::Text, "168", -1},
    {"Ethernet_GAT3", pg::Ethernet_GAT[2], F::Text, "0", -1},
    {"Ethernet_GAT4", pg::Ethernet_GAT[3], F::Text, "1", -1},
    {"Ethernet_EN_GAT", pg::Ethernet_En_GAT, F::Flag, "0", -1},
};
static_assert(std::size(kElements) == 49);
} // namespace

std::span<const ParGenElement> parGenElements() { return kElements; }
