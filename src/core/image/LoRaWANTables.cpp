/*
 * Writes and reads the LoRaWAN tables image. The image is laid out as a header, a device table
 * padded to at least kMinDeviceSlots records and one record per rule, followed by every rule's
 * test bytes and then the configuration text. Each record type has one field list that pairs a
 * layout entry with a member. store() and load() walk that same list with a visitor that either
 * puts or gets each field, so the two directions stay in step. Compute_Addresses must run before
 * Emit, because Emit writes the header addresses and each rule's data_test_add as they stand.
 */
#include "core/image/LoRaWANTables.h"

#include <algorithm>

namespace {
// The fields of each record with the members that hold them, in one list that
// both store() and load() walk. `Record` is const when storing.
template <typename Record, typename Visit>
void deviceFields(Record& d, Visit&& visit)
{
    const LayoutField* L = kDeviceLayout;
    visit(L[DF_DevEUI], d.DevEUI);
    visit(L[DF_JoinEUI], d.JoinEUI);
    visit(L[DF_DevNAME], d.DevNAME);
    visit(L[DF_NwkSKey], d.NwkSKey);
    visit(L[DF_AppSKey], d.AppSKey);
    visit(L[DF_AppKey], d.AppKey);
    visit(L[DF_DevADDR], d.DevADDR);
    visit(L[DF_options], d.options);
    visit(L[DF_timeout], d.timeout);
    visit(L[DF_DL_settings], d.DL_settings);
}

// The test bytes of a rule are not in its record.
template <typename Record, typename Visit>
void ruleFields(Record& r, Visit&& visit)
{
    const LayoutField* L = kRuleLayout;
    visit(L[RF_num_device], r.num_device);
    visit(L[RF_port], r.port);
    visit(L[RF_start_test], r.start_test);
    visit(L[RF_len_test], r.len_test);
    visit(L[RF_data_test_add], r.data_test_add);
    visit(L[RF_time_poll], r.time_poll);
    visit(L[RF_byte_offset_frame], r.byte_offset_frame);
    visit(L[RF_byte_offset_memory], r.byte_offset_memory);
    visit(L[RF_num_bytes], r.num_bytes);
    visit(L[RF_options], r.options);
}

template <typename Infos, typename Visit>
void headerFields(Infos& h, Visit&& visit)
{
    const LayoutField* H = kHeaderLayout;
    visit(H[HF_Num_Devices], h.Num_Devices);
    visit(H[HF_Num_Rules], h.Num_Rules);
    visit(H[HF_Address_DevList], h.Address_DevList);
    visit(H[HF_Address_RuleList], h.Address_RuleList);
    visit(H[HF_Address_ConfFile], h.Address_ConfFile);
    visit(H[HF_opzioni_funzionamento], h.opzioni_funzionamento);
    visit(H[HF_RF_Band], h.RF_Band);
    visit(H[HF_DataRate], h.DataRate);
    visit(H[HF_Adaptive_DataRate], h.Adaptive_DataRate);
    visit(H[HF_Transmission_Type], h.Transmission_Type);
    visit(H[HF_position_diagnostic], h.position_diagnostic);
    visit(H[HF_Freq_SubBand], h.Freq_SubBand);
}

// The visitor is a generic lambda, so each member type goes to its own putField overload.
auto storeInto(uint8_t* record)
{
    return [record](const LayoutField& field, const auto& value) { putField(record, field, value); };
}

auto loadFrom(const uint8_t* record)
{
    return [record](const LayoutField& field, auto& value) { getField(record, field, value); };
}
} // namespace

void TLoRaWAN_Device::store(uint8_t* record) const
{
    deviceFields(*this, storeInto(record));
    // The spare bytes belong to no member, so they are zeroed here. Without this step, whatever
    // the buffer held there would reach the image.
    fillBytes(record, kDeviceLayout[DF_spare], 0);
}

TLoRaWAN_Device TLoRaWAN_Device::load(const uint8_t* record)
{
    TLoRaWAN_Device d;
    deviceFields(d, loadFrom(record));
    return d;
}

// The rule layout has no spare range, and data_test is not in the record, so only the listed
// members are written.
void TLoRaWAN_Rule::store(uint8_t* record) const { ruleFields(*this, storeInto(record)); }

TLoRaWAN_Rule TLoRaWAN_Rule::load(const uint8_t* record)
{
    TLoRaWAN_Rule r;
    ruleFields(r, loadFrom(record));
    return r;
}

// The table never shrinks below kMinDeviceSlots: with 3 devices it still takes 100 × 96 = 9600
// bytes, and with 150 devices it takes 150 records.
int TLoRaWAN_Infos::deviceSlots() const { return std::max(static_cast<int>(Num_Devices), kMinDeviceSlots); }

void TLoRaWAN_Infos::Compute_Addresses(uint32_t base)
{
    // For base 0 with two rules, the device list starts at 36 and the rule list at 36 + 100 × 96 =
    // 9636. The first rule's test bytes then start at 9636 + 2 × 24 = 9684, and each later rule's
    // bytes follow the previous rule's bytes in list order.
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
    // This is the same sum Compute_Addresses walks, so the result equals Address_ConfFile − base +
    // confSize when the counts match the lists.
    return kHeaderSize + qint64(deviceSlots()) * kDeviceRecordSize + qint64(Rules_List.size()) * kRuleRecordSize + tests
           + confSize;
}

void TLoRaWAN_Infos::Emit(QByteArray& out, const QByteArray& conf) const
{
    // The header counts are written as stored and must match the lists, because the sizes below
    // come from the lists. Q_ASSERT checks this only in debug builds.
    Q_ASSERT(Devices_List.size() == Num_Devices && Rules_List.size() == Num_Rules);
    const qsizetype start = out.size();
    // Grows `out` by the whole image once, so every later write lands in place through `p` without
    // reallocation. Bytes before `start` are kept.
    out.resize(start + static_cast<qsizetype>(imageSize(conf.size())));
    uint8_t* p = reinterpret_cast<uint8_t*>(out.data()) + start;

    headerFields(*this, storeInto(p));
    fillBytes(p, kHeaderLayout[HF_spare], 0);
    p += kHeaderSize;

    for (const TLoRaWAN_Device& d : Devices_List) {
        d.store(p);
        p += kDeviceRecordSize;
    }
    // This is zero when there are more than kMinDeviceSlots devices; otherwise the unused slots
    // are written as all-zero records.
    const std::size_t emptySlots = static_cast<std::size_t>(deviceSlots()) - Devices_List.size();
    std::fill_n(p, emptySlots * kDeviceRecordSize, uint8_t(0));
    p += emptySlots * kDeviceRecordSize;

    for (const TLoRaWAN_Rule& r : Rules_List) {
        r.store(p);
        p += kRuleRecordSize;
    }
    // The test bytes follow every rule record, in the same order Compute_Addresses gave out their
    // addresses.
    for (const TLoRaWAN_Rule& r : Rules_List) {
        std::copy_n(r.data_test.constData(), r.data_test.size(), p);
        p += r.data_test.size();
    }
    std::copy_n(conf.constData(), conf.size(), p);
}

// Only the header fields are read; the device and rule lists are left as they are.
void TLoRaWAN_Infos::loadHeader(const uint8_t* p) { headerFields(*this, loadFrom(p)); }
