/*
 * Builds a compile-time table with one row per element of ParGen.xml, binding each element id to
 * its XML tag, the form field it fills, how its value is stored and what the field gets when the
 * element is absent. Rows sit in ParGenElementId order, so looking up an element is a plain array
 * index, and two static_asserts stop the build when the row count or any row's position is wrong.
 * ParGenFile walks these rows in order both to write the file and to read it back, and it reaches
 * the form's fields through the field name each row carries.
 */
#include "core/comm/ParGenElements.h"

#include "core/comm/NetworkServerDefaults.h"
#include "core/comm/ParGenFields.h"

namespace {
using E = ParGenElementId;
using F = ValueForm;

// Columns: id, element tag, field name, value form, default text (read only for Flag and Text
// rows), and default index (read only for choice rows, -1 selecting nothing). For example,
// SERIAL_BAUDRATE's index 7 selects the eighth baud-rate item that ParGenForm lists, "115200". Row
// order also matters when reading. Applying the RF_Band row refills the data-rate and RX2 lists,
// so that row must stay ahead of LoRaWAN_DataRate and LoRaWAN_RX2_Datarate, or their values would
// be replaced after being read.
constexpr ParGenElement kElements[] = {
    {E::Eth_Conn_Device_Name, "Eth_Conn_Device_Name", pg::Device_Name, F::Text, "", -1},
    {E::Eth_Conn_DHCP_Cable, "Eth_Conn_DHCP_Cable", pg::DHCP_Cable, F::Flag, "0", -1},
    {E::Eth_Conn_DHCP_WiFi, "Eth_Conn_DHCP_WiFi", pg::DHCP_WiFi, F::Flag, "0", -1},
    {E::Eth_Conn_Enable_DNS, "Eth_Conn_Enable_DNS", pg::Enable_DNS, F::Flag, "0", -1},
    {E::Eth_Conn_Primary_DNS1, "Eth_Conn_Primary_DNS1", pg::Pri_DNS[0], F::Text, "8", -1},
    {E::Eth_Conn_Primary_DNS2, "Eth_Conn_Primary_DNS2", pg::Pri_DNS[1], F::Text, "8", -1},
    {E::Eth_Conn_Primary_DNS3, "Eth_Conn_Primary_DNS3", pg::Pri_DNS[2], F::Text, "8", -1},
    {E::Eth_Conn_Primary_DNS4, "Eth_Conn_Primary_DNS4", pg::Pri_DNS[3], F::Text, "8", -1},
    {E::Eth_Conn_Secondary_DNS1, "Eth_Conn_Secondary_DNS1", pg::Sec_DNS[0], F::Text, "8", -1},
    {E::Eth_Conn_Secondary_DNS2, "Eth_Conn_Secondary_DNS2", pg::Sec_DNS[1], F::Text, "8", -1},
    {E::Eth_Conn_Secondary_DNS3, "Eth_Conn_Secondary_DNS3", pg::Sec_DNS[2], F::Text, "8", -1},
    {E::Eth_Conn_Secondary_DNS4, "Eth_Conn_Secondary_DNS4", pg::Sec_DNS[3], F::Text, "8", -1},
    {E::LoRaWAN_Mode, "LoRaWAN_Mode", pg::Mode, F::TextChoice, "", 0},
    {E::LoRaWAN_RF_Band, "LoRaWAN_RF_Band", pg::RF_Band, F::TextChoice, "", 0},
    {E::LoRaWAN_Server_Address, "LoRaWAN_Server_Address", pg::Server_Address, F::Text, kDefaultNetworkServerHost, -1},
    {E::LoRaWAN_Server_Port_Up, "LoRaWAN_Server_Port_Up", pg::Server_Port_Up, F::Text, kDefaultNetworkServerPortUp, -1},
    {E::LoRaWAN_Server_Port_Down, "LoRaWAN_Server_Port_Down", pg::Server_Port_Down, F::Text,
     kDefaultNetworkServerPortDown, -1},
    {E::LoRaWAN_KeepAlive_Interval, "LoRaWAN_KeepAlive_Interval", pg::KeepAlive, F::Text, kDefaultKeepAliveInterval,
     -1},
    {E::LoRaWAN_Network_Type, "LoRaWAN_Network_Type", pg::Network_Type, F::TextChoice, "", 0},
    {E::LoRaWAN_Adaptive_DataRate, "LoRaWAN_Adaptive_DataRate", pg::Adaptive_DataRate, F::Flag, "0", -1},
    {E::LoRaWAN_DataRate, "LoRaWAN_DataRate", pg::DataRate, F::TextChoice, "", 0},
    {E::LoRaWAN_Transmission_Type, "LoRaWAN_Transmission_Type", pg::Transmission_Type, F::TextChoice, "", 0},
    {E::LoRaWAN_Join_EUI, "LoRaWAN_Join_EUI", pg::Join_EUI, F::Text, "", -1},
    {E::LoRaWAN_Activation_Method, "LoRaWAN_Activation_Method", pg::Activation_Method, F::TextChoice, "", -1},
    {E::LoRaWAN_Device_Address, "LoRaWAN_Device_Address", pg::Device_Address, F::Text, "", -1},
    {E::LoRaWAN_Network_Session_Key, "LoRaWAN_Network_Session_Key", pg::Network_Session_Key, F::Text, "", -1},
    {E::LoRaWAN_Application_Session_Key, "LoRaWAN_Application_Session_Key", pg::Application_Session_Key, F::Text, "",
     -1},
    {E::LoRaWAN_Application_Key, "LoRaWAN_Application_Key", pg::Application_Key, F::Text, "", -1},
    {E::LoRaWAN_Class, "LoRaWAN_Class", pg::Class, F::TextChoice, "", 0},
    {E::LoRaWAN_Diagostic_Position, "LoRaWAN_Diagostic_Position", pg::Diag_Pos, F::Text, "0", -1},
    {E::LoRaWAN_RX2_Datarate, "LoRaWAN_RX2_Datarate", pg::RX2_Datarate, F::TextChoice, "", 0},
    {E::LoRaWAN_Frequency_Sub_Band, "LoRaWAN_Frequency_Sub_Band", pg::FreqSubBand, F::TextChoice, "", 0},
    {E::SERIAL_SERIAL, "SERIAL_SERIAL", pg::Serial_Serial, F::IndexChoice, "", 0},
    {E::SERIAL_BAUDRATE, "SERIAL_BAUDRATE", pg::Serial_Baudrate, F::IndexChoice, "", 7},
    {E::SERIAL_PARITY, "SERIAL_PARITY", pg::Serial_Parity, F::IndexChoice, "", 0},
    {E::SERIAL_STOPBITS, "SERIAL_STOPBITS", pg::Serial_StopBits, F::IndexChoice, "", 0},
    {E::Ethernet_IP1, "Ethernet_IP1", pg::Ethernet_IP[0], F::Text, "192", -1},
    {E::Ethernet_IP2, "Ethernet_IP2", pg::Ethernet_IP[1], F::Text, "168", -1},
    {E::Ethernet_IP3, "Ethernet_IP3", pg::Ethernet_IP[2], F::Text, "0", -1},
    {E::Ethernet_IP4, "Ethernet_IP4", pg::Ethernet_IP[3], F::Text, "5", -1},
    {E::Ethernet_SM1, "Ethernet_SM1", pg::Ethernet_SM[0], F::Text, "255", -1},
    {E::Ethernet_SM2, "Ethernet_SM2", pg::Ethernet_SM[1], F::Text, "255", -1},
    {E::Ethernet_SM3, "Ethernet_SM3", pg::Ethernet_SM[2], F::Text, "255", -1},
    {E::Ethernet_SM4, "Ethernet_SM4", pg::Ethernet_SM[3], F::Text, "0", -1},
    {E::Ethernet_GAT1, "Ethernet_GAT1", pg::Ethernet_GAT[0], F::Text, "192", -1},
    {E::Ethernet_GAT2, "Ethernet_GAT2", pg::Ethernet_GAT[1], F::Text, "168", -1},
    {E::Ethernet_GAT3, "Ethernet_GAT3", pg::Ethernet_GAT[2], F::Text, "0", -1},
    {E::Ethernet_GAT4, "Ethernet_GAT4", pg::Ethernet_GAT[3], F::Text, "1", -1},
    {E::Ethernet_EN_GAT, "Ethernet_EN_GAT", pg::Ethernet_En_GAT, F::Flag, "0", -1},
};
// Adding an enumerator without adding its row, or a row without its enumerator, fails here.
static_assert(std::size(kElements) == kParGenElementCount);

// Checks that row i carries id i, because parGenElement indexes the table by the id's integer
// value.
constexpr bool inIdOrder()
{
    for (size_t i = 0; i < std::size(kElements); ++i)
        if (static_cast<size_t>(kElements[i].id) != i)
            return false;
    return true;
}
// Evaluated at compile time, so a misplaced row never reaches a running build.
static_assert(inIdOrder(), "a row out of place would give a reader the wrong element");
} // namespace

// A view over the whole static table in write order. It stays valid for the program's lifetime.
std::span<const ParGenElement> parGenElements() { return kElements; }

// No range check: `id` must be one of the enumerators, which the assertions above tie to a row.
const ParGenElement& parGenElement(ParGenElementId id) { return kElements[static_cast<size_t>(id)]; }
