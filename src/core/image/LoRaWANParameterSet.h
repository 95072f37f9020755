#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The LoRaWAN settings that the communication settings file gives the image:
// the gateway role and band, the network-server connection for the packet
// forwarder, and the identity the gateway uses when it is itself an end node.
struct TLoRaWAN_ParGen {
    bool ModeMaster = true;
    int32_t RF_Band = 0;
    QString Server_Add;
    QString Server_Port_Up;
    QString Server_Port_Down;
    QString KA_Interval;
    QString NetworkType;
    std::array<uint8_t, 8> JoinEUI{};
    uint8_t Activation_method = 0;
    std::array<uint8_t, 16> DevNAME{};
    std::array<uint8_t, 4> Dev_Address{};
    std::array<uint8_t, 16> NwkSKey{};
    std::array<uint8_t, 16> AppSKey{};
    std::array<uint8_t, 16> AppKey{};
    uint8_t LoRaWAN_Class = 0;

    // What a communication settings file without any LoRaWAN element gives.
    // Every build starts from here, so nothing of another project survives.
    static TLoRaWAN_ParGen defaults();
};
