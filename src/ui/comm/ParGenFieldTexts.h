/*
 * Maps each communication-settings field name to the catalogue entries of its caption and its
 * hint. TFParGen::Set_Lang walks this table to re-text the dialog's widgets in the current
 * language. Octets 2 to 4 of an address have -1 as caption, because the row's one label belongs to
 * the first octet, yet each octet has a hint of its own. The two port fields are named by literal
 * strings because the dialog builds them directly instead of from the form model.
 */
#pragma once

#include "core/comm/ParGenFields.h"

// Catalogue entries of the captions and hints of the communication settings'
// fields, by the field's name.
struct ParGenFieldText {
    const char* field;
    int caption; // -1: the field has no caption of its own
    int hint;
};
// Order does not matter here: Set_Lang looks up each entry by name and skips a field that the
// dialog lacks.
inline constexpr ParGenFieldText kParGenFieldTexts[] = {
    {pg::Device_Name, 407, 408},
    {pg::DHCP_Cable, 409, 410},
    {pg::DHCP_WiFi, 411, 412},
    {pg::Enable_DNS, 413, 414},
    {pg::Pri_DNS[0], 415, 416},
    {pg::Pri_DNS[1], -1, 417},
    {pg::Pri_DNS[2], -1, 418},
    {pg::Pri_DNS[3], -1, 419},
    {pg::Sec_DNS[0], 420, 421},
    {pg::Sec_DNS[1], -1, 422},
    {pg::Sec_DNS[2], -1, 423},
    {pg::Sec_DNS[3], -1, 424},
    {pg::RF_Band, 1338, 1369},
    {pg::Network_Type, 1374, 1375},
    {pg::Diag_Pos, 1406, 1407},
    {pg::RX2_Datarate, 1409, 1410},
    {pg::FreqSubBand, 1411, 1412},
    // The network server of a gateway.
    {pg::Server_Address, 5432, 1342},
    {pg::Server_Port_Up, 5433, 1344},
    {pg::Server_Port_Down, 5434, 1350},
    {pg::KeepAlive, 5435, 1352},
    // Never shown in this product, translated all the same.
    {pg::Mode, 1339, 1340},
    {pg::Adaptive_DataRate, 1353, 1354},
    {pg::DataRate, 1355, 1356},
    {pg::Transmission_Type, 1357, 1358},
    {pg::Join_EUI, 1359, 1360},
    {pg::Activation_Method, 1361, 1362},
    {pg::Device_Address, 1363, 1364},
    {pg::Network_Session_Key, 1365, 1366},
    {pg::Application_Session_Key, 1367, 1368},
    {pg::Application_Key, 1370, 1371},
    {pg::Class, 1372, 1373},
    {pg::Serial_Serial, 447, 448},
    {pg::Serial_Baudrate, 449, 450},
    {pg::Serial_Parity, 451, 452},
    {pg::Serial_StopBits, 453, 454},
    {pg::Ethernet_IP[0], 426, 427},
    {pg::Ethernet_IP[1], -1, 428},
    {pg::Ethernet_IP[2], -1, 429},
    {pg::Ethernet_IP[3], -1, 430},
    {pg::Ethernet_SM[0], 431, 432},
    {pg::Ethernet_SM[1], -1, 433},
    {pg::Ethernet_SM[2], -1, 434},
    {pg::Ethernet_SM[3], -1, 435},
    {pg::Ethernet_En_GAT, 436, 437},
    {pg::Ethernet_GAT[0], -1, 438},
    {pg::Ethernet_GAT[1], -1, 439},
    {pg::Ethernet_GAT[2], -1, 440},
    {pg::Ethernet_GAT[3], -1, 441},
    {"E_Ethernet_TCP_Port", 442, 443},
    {"E_Ethernet_UDP_Port", 444, 445},
};
