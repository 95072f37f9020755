#include "core/image/LoRaWANTables.h"

#include <algorithm>

void TLoRaWAN_Device::store(uint8_t* record) const
{
    const LayoutField* L = kDeviceLayout;
    putBytes(record, L[DF_DevEUI], DevEUI.data(), DevEUI.size());
    putBytes(record, L[DF_JoinEUI], JoinEUI.data(), JoinEUI.size());
    putBytes(record, L[DF_DevNAME], DevNAME.data(), DevNAME.size());
    putBytes(record, L[DF_NwkSKey], NwkSKey.data(), NwkSKey.size());
    putBytes(record, L[DF_AppSKey], AppSKey.data(), AppSKey.size());
    putBytes(record, L[DF_AppKey], AppKey.data(), AppKey.size());
    putBytes(record, L[DF_DevADDR], DevADDR.data(), DevADDR.size());
    putNumber(record, L[DF_options], options);
    putNumber(record, L[DF_timeout], timeout);
    putNumber(record, L[DF_DL_settings], DL_settings);
    fillBytes(record, L[DF_spare], 0);
}

TLoRaWAN_Device TLoRaWAN_Device::load(const uint8_t* record)
{
    const LayoutField* L = kDeviceLayout;
    TLoRaWAN_Device d;
    getBytes(record, L[DF_DevEUI], d.DevEUI.data(), d.DevEUI.size());
    getBytes(record, L[DF_JoinEUI], d.JoinEUI.data(), d.JoinEUI.size());
    getBytes(record, L[DF_DevNAME], d.DevNAME.data(), d.DevNAME.size());
    getBytes(record, L[DF_NwkSKey], d.NwkSKey.data(), d.NwkSKey.size());
    getBytes(record, L[DF_AppSKey], d.AppSKey.data(), d.AppSKey.size());
    getBytes(record, L[DF_AppKey], d.AppKey.data(), d.AppKey.size());
    getBytes(record, L[DF_DevADDR], d.DevADDR.data(), d.DevADDR.size());
    d.options = getNumber(record, L[DF_options]);
    d.timeout = getNumber(record, L[DF_timeout]);
    d.DL_settings = static_cast<uint8_t>(getNumber(record, L[DF_DL_settings]));
    return d;
}

void TLoRaWAN_Rule::store(uint8_t* record) const
{
    const LayoutField* L = kRuleLayout;
    putNumber(record, L[RF_num_device], num_device);
    putNumber(record, L[RF_port], port);
    putNumber(record, L[RF_start_test], start_test);
    putNumber(record, L[RF_len_test], len_test);
    putNumber(record, L[RF_data_test_add], data_test_add);
    putNumber(record, L[RF_time_poll], time_poll);
    putNumber(record, L[RF_byte_offset_frame], byte_offset_frame);
    putNumber(record, L[RF_byte_offset_memory], byte_offset_memory);
    putNumber(record, L[RF_num_bytes], num_bytes);
    putNumber(record, L[RF_options], options);
}

TLoRaWAN_Rule TLoRaWAN_Rule::load(const uint8_t* record)
{
    const LayoutField* L = kRuleLayout;
    TLoRaWAN_Rule r;
    r.num_device = static_cast<uint16_t>(getNumber(record, L[RF_num_device]));
    r.port = static_cast<uint16_t>(getNumber(record, L[RF_port]));
    r.start_test = static_cast<uint16_t>(getNumber(record, L[RF_start_test]));
    r.len_test = static_cast<uint16_t>(getNumber(record, L[RF_len_test]));
    r.data_test_add = getNumber(record, L[RF_data_test_add]);
    r.time_poll = getNumber(record, L[RF_time_poll]);
    r.byte_offset_frame = static_cast<uint16_t>(getNumber(record, L[RF_byte_offset_frame]));
    r.byte_offset_memory = static_cast<uint16_t>(getNumber(record, L[RF_byte_offset_memory]));
    r.num_bytes = static_cast<uint16_t>(getNumber(record, L[RF_num_bytes]));
    r.options = static_cast<uint16_t>(getNumber(record, L[RF_options]));
    return r;
}

int TLoRaWAN_Infos::deviceSlots() const { return std::max(static_cast<int>(Num_Devices), kMinDeviceSlots); }

void TLoRaWAN_Infos::Compute_Addresses(uint32_t base)
{
    Address_DevList = base + kHeaderSize;
    Address_RuleList = Address_DevList + static_cast<uint32_t>(deviceSlots()) * kDeviceRecordSize;
    uint32_t a = Address_RuleList + Num_Rules * kRuleRecordSize;
    for (TLoRaWAN_Rule& r : Rules_List) {
        r.data_test_add = a;
        a += static_cast<uint32_t>(r.data_test.size());
    }
    Address_ConfFile = a;
}

qint64 TLoRaWAN_Infos::imageSize(qint64 confSize) const
{
    qint64 tests = 0;
    for (const TLoRaWAN_Rule& r : Rules_List)
        tests += r.data_test.size();
    return kHeaderSize + qint64(deviceSlots()) * kDeviceRecordSize + qint64(Rules_List.size()) * kRuleRecordSize + tests
           + confSize;
}

void TLoRaWAN_Infos::Emit(QByteArray& out, const QByteArray& conf) const
{
    Q_ASSERT(Devices_List.size() == Num_Devices && Rules_List.size() == Num_Rules);
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(imageSize(conf.size())));
    uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + start;

    const LayoutField* H = kHeaderLayout;
    putNumber(p, H[HF_Num_Devices], Num_Devices);
    putNumber(p, H[HF_Num_Rules], Num_Rules);
    putNumber(p, H[HF_Address_DevList], Address_DevList);
    putNumber(p, H[HF_Address_RuleList], Address_RuleList);
    putNumber(p, H[HF_Address_ConfFile], Address_ConfFile);
    putNumber(p, H[HF_opzioni_funzionamento], opzioni_funzionamento);
    putNumber(p, H[HF_RF_Band], RF_Band);
    putNumber(p, H[HF_DataRate], DataRate);
    putNumber(p, H[HF_Adaptive_DataRate], Adaptive_DataRate);
    putNumber(p, H[HF_Transmission_Type], Transmission_Type);
    putNumber(p, H[HF_position_diagnostic], position_diagnostic);
    putNumber(p, H[HF_Freq_SubBand], Freq_SubBand);
    fillBytes(p, H[HF_spare], 0);
    p += kHeaderSize;

    for (const TLoRaWAN_Device& d : Devices_List) {
        d.store(p);
        p += kDeviceRecordSize;
    }
    const std::size_t emptySlots = static_cast<std::size_t>(deviceSlots()) - Devices_List.size();
    std::fill_n(p, emptySlots * kDeviceRecordSize, uint8_t(0));
    p += emptySlots * kDeviceRecordSize;

    for (const TLoRaWAN_Rule& r : Rules_List) {
        r.store(p);
        p += kRuleRecordSize;
    }
    for (const TLoRaWAN_Rule& r : Rules_List) {
        std::copy_n(r.data_test.constData(), r.data_test.size(), p);
        p += r.data_test.size();
    }
    std::copy_n(conf.constData(), conf.size(), p);
}

void TLoRaWAN_Infos::loadHeader(const uint8_t* p)
{
    const LayoutField* H = kHeaderLayout;
    Num_Devices = getNumber(p, H[HF_Num_Devices]);
    Num_Rules = getNumber(p, H[HF_Num_Rules]);
    Address_DevList = getNumber(p, H[HF_Address_DevList]);
    Address_RuleList = getNumber(p, H[HF_Address_RuleList]);
    Address_ConfFile = getNumber(p, H[HF_Address_ConfFile]);
    opzioni_funzionamento = getNumber(p, H[HF_opzioni_funzionamento]);
    RF_Band = static_cast<uint8_t>(getNumber(p, H[HF_RF_Band]));
    DataRate = static_cast<uint8_t>(getNumber(p, H[HF_DataRate]));
    Adaptive_DataRate = static_cast<uint8_t>(getNumber(p, H[HF_Adaptive_DataRate]));
    Transmission_Type = static_cast<uint8_t>(getNumber(p, H[HF_Transmission_Type]));
    position_diagnostic = getNumber(p, H[HF_position_diagnostic]);
    Freq_SubBand = static_cast<uint8_t>(getNumber(p, H[HF_Freq_SubBand]));
}
