#pragma once

#include "core/image/ImageLayout.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

// Records of the LoRaWAN tables image (bank2.bin) and their layouts.

enum HeaderField : int {
    HF_Num_Devices,
    HF_Num_Rules,
    HF_Address_DevList,
    HF_Address_RuleList,
    HF_Address_ConfFile,
    HF_opzioni_funzionamento,
    HF_RF_Band,
    HF_DataRate,
    HF_Adaptive_DataRate,
    HF_Transmission_Type,
    HF_position_diagnostic,
    HF_Freq_SubBand,
    HF_spare,
};

inline constexpr LayoutField kHeaderLayout[] = {
    {HF_Num_Devices, 0, 4, "Num_Devices"},
    {HF_Num_Rules, 4, 4, "Num_Rules"},
    {HF_Address_DevList, 8, 4, "Address_DevList"},
    {HF_Address_RuleList, 12, 4, "Address_RuleList"},
    {HF_Address_ConfFile, 16, 4, "Address_ConfFile"},
    {HF_opzioni_funzionamento, 20, 4, "opzioni_funzionamento"},
    {HF_RF_Band, 24, 1, "RF_Band"},
    {HF_DataRate, 25, 1, "DataRate"},
    {HF_Adaptive_DataRate, 26, 1, "Adaptive_DataRate"},
    {HF_Transmission_Type, 27, 1, "Transmission_Type"},
    {HF_position_diagnostic, 28, 4, "position_diagnostic"},
    {HF_Freq_SubBand, 32, 1, "Freq_SubBand"},
    {HF_spare, 33, 3, "spare"},
};

enum DeviceField : int {
    DF_DevEUI,
    DF_JoinEUI,
    DF_DevNAME,
    DF_NwkSKey,
    DF_AppSKey,
    DF_AppKey,
    DF_DevADDR,
    DF_options,
    DF_timeout,
    DF_DL_settings,
    DF_spare,
};

inline constexpr LayoutField kDeviceLayout[] = {
    {DF_DevEUI, 0, 8, "DevEUI, least significant byte first"},
    {DF_JoinEUI, 8, 8, "JoinEUI, least significant byte first"},
    {DF_DevNAME, 16, 16, "DevNAME, zero-padded"},
    {DF_NwkSKey, 32, 16, "NwkSKey, text order"},
    {DF_AppSKey, 48, 16, "AppSKey, text order"},
    {DF_AppKey, 64, 16, "AppKey, text order"},
    {DF_DevADDR, 80, 4, "DevADDR, least significant byte first"},
    {DF_options, 84, 4, "options"},
    {DF_timeout, 88, 4, "timeout, ms"},
    {DF_DL_settings, 92, 1, "DL_settings, RX2 data-rate index"},
    {DF_spare, 93, 3, "spare"},
};

enum RuleField : int {
    RF_num_device,
    RF_port,
    RF_start_test,
    RF_len_test,
    RF_data_test_add,
    RF_time_poll,
    RF_byte_offset_frame,
    RF_byte_offset_memory,
    RF_num_bytes,
    RF_options,
};

inline constexpr LayoutField kRuleLayout[] = {
    {RF_num_device, 0, 2, "num_device"},
    {RF_port, 2, 2, "port"},
    {RF_start_test, 4, 2, "start_test"},
    {RF_len_test, 6, 2, "len_test"},
    {RF_data_test_add, 8, 4, "data_test_add"},
    {RF_time_poll, 12, 4, "time_poll"},
    {RF_byte_offset_frame, 16, 2, "byte_offset_frame"},
    {RF_byte_offset_memory, 18, 2, "byte_offset_memory"},
    {RF_num_bytes, 20, 2, "num_bytes"},
    {RF_options, 22, 2, "options"},
};

inline constexpr int kHeaderSize = 36;
inline constexpr int kDeviceRecordSize = 96;
inline constexpr int kRuleRecordSize = 24;
static_assert(layoutIsComplete(kHeaderLayout, kHeaderSize));
static_assert(layoutIsComplete(kDeviceLayout, kDeviceRecordSize));
static_assert(layoutIsComplete(kRuleLayout, kRuleRecordSize));

// The device table always has room for this many devices.
inline constexpr int kMinDeviceSlots = 100;

// Device option bits.
inline constexpr uint32_t kDeviceClassC = 0x02;
inline constexpr uint32_t kDeviceAlways = 0x20;
inline constexpr uint32_t kDeviceOtaa = 0x100;

// Rule option bits.
inline constexpr uint16_t kRuleOnChange = 0x01;
inline constexpr uint16_t kRuleOnCommand = 0x02;
inline constexpr uint16_t kRuleOnTimer = 0x04;
inline constexpr uint16_t kRuleDownlink = 0x08;

inline constexpr uint16_t kNoTest = 0xFFFF;

struct TLoRaWAN_Device {
    std::array<uint8_t, 8> DevEUI{};
    std::array<uint8_t, 8> JoinEUI{};
    std::array<uint8_t, 16> DevNAME{};
    std::array<uint8_t, 16> NwkSKey{};
    std::array<uint8_t, 16> AppSKey{};
    std::array<uint8_t, 16> AppKey{};
    std::array<uint8_t, 4> DevADDR{};
    uint32_t options = 0;
    uint32_t timeout = 0;
    uint8_t DL_settings = 0;

    void store(uint8_t* record) const;
    // The inverse of store(), through the same layout.
    static TLoRaWAN_Device load(const uint8_t* record);

    bool operator==(const TLoRaWAN_Device&) const = default;
};

struct TLoRaWAN_Rule {
    uint16_t num_device = 0;
    uint16_t port = 0;
    uint16_t start_test = 0;
    uint16_t len_test = 0;
    uint32_t data_test_add = 0;
    QByteArray data_test;
    uint32_t time_poll = 0;
    uint16_t byte_offset_frame = 0;
    uint16_t byte_offset_memory = 0;
    uint16_t num_bytes = 0;
    uint16_t options = 0;

    void store(uint8_t* record) const;
    // The inverse of store(); the test bytes are not in the record.
    static TLoRaWAN_Rule load(const uint8_t* record);

    bool operator==(const TLoRaWAN_Rule&) const = default;
};

// Everything one build puts into the LoRaWAN tables image.
struct TLoRaWAN_Infos {
    uint32_t Num_Devices = 0;
    uint32_t Num_Rules = 0;
    uint32_t Address_DevList = 0;
    uint32_t Address_RuleList = 0;
    uint32_t Address_ConfFile = 0;
    uint32_t opzioni_funzionamento = 0;
    uint8_t RF_Band = 0;
    uint8_t DataRate = 0;
    uint8_t Adaptive_DataRate = 0;
    uint8_t Transmission_Type = 0;
    uint32_t position_diagnostic = 0;
    uint8_t Freq_SubBand = 0;
    std::vector<TLoRaWAN_Device> Devices_List;
    // Holds test bytes that rules refer to instead of owning them (one block
    // for thousands of rules); it outlives them, and never grows once referred to.
    QByteArray Test_Bytes;
    std::vector<TLoRaWAN_Rule> Rules_List;

    int deviceSlots() const;
    // Device addresses of the tables and of every rule's test bytes, for an
    // image loaded at `base`.
    void Compute_Addresses(uint32_t base);
    // Bytes the image takes with a configuration text of `confSize` bytes.
    qint64 imageSize(qint64 confSize) const;
    // Appends the image to `out`; `conf` is the stored configuration text.
    void Emit(QByteArray& out, const QByteArray& conf) const;
    // The header fields from the first kHeaderSize bytes of an image.
    void loadHeader(const uint8_t* header);
};
