/*
 * Turns the gateway file's devices and rules into the device and rule records of the LoRaWAN
 * tables. Read_LoRaWAN_Gateway loads the file through Load_Configuration in the role of `par`,
 * then hands the slots to Compile_LoRaWAN_Gateway. That function clears `infos` and feeds each of
 * the first `fileDevices` slots to one Compiler. For each slot the Compiler appends a device
 * record, then that device's enabled uplink and downlink rules; each rule points at the device
 * just added through Num_Devices - 1, so rules must be compiled right after their device. The
 * Compiler keeps the current place (device, direction, rule) so a failing conversion names where
 * it happened.
 */
#include "core/image/GatewayReader.h"

#include "core/common/IntConv.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageConversions.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/LoRaWANTables.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <cstring>

namespace {
// The file name every error text from fail carries.
const QString kFileName = ProjectLayout::loRaWANGatewayFileName();

// Compiles the devices and rules of the model with the conversions of the
// tables image; the model keeps every value as the file holds it.
class Compiler {
public:
    Compiler(const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
        : m_par(par)
        , m_infos(infos)
    {
    }

    Status device(const TDeviceLoRa& d, int number)
    {
        // A fresh place for each device, so an error in this device never names a rule of the one
        // before.
        m_at = GatewayPlace{number};
        // The gateway's own device in end-node mode is always taken.
        if (m_par.ModeMaster && !d.FEnable)
            return Status::Ok();
        // Rules are compiled only while everything before them succeeded; the first failure stops
        // the device and is returned. Each direction numbers its rules from 1.
        Status st = m_par.ModeMaster ? gatewayDevice(d) : endNodeDevice();
        for (qsizetype k = 0; st && k < d.UpLinkRules.size(); ++k)
            st = rule(false, int(k + 1), d.UpLinkRules.at(k));
        for (qsizetype k = 0; st && k < d.DownLinkRules.size(); ++k)
            st = rule(true, int(k + 1), d.DownLinkRules.at(k));
        return st;
    }

private:
    // Error text naming the file and the place in m_at at the moment of the failure.
    Status fail(const QString& what) const { return gatewayError(kFileName, m_at, what); }

    Status hex(const char* name, const QString& text, HexForm form, uint8_t* out) const
    {
        if (const QString fault = hexValueInto(QLatin1StringView(name), text, form, out); !fault.isEmpty())
            return fail(QStringLiteral("the attribute ") + fault);
        return Status::Ok();
    }

    // The gateway-mode record built from the slot's own texts. Any of the six hex values that is
    // too long fails before the record is added, so a failed device leaves no partial record.
    Status gatewayDevice(const TDeviceLoRa& v)
    {
        TLoRaWAN_Device d;
        const struct {
            const char* name;
            const QString& text;
            HexForm form;
            uint8_t* out;
        } hexFields[] = {{gw::DeviceEUI, v.FDeviceEUI, kEuiHex, d.DevEUI.data()},
                         {gw::JoinEUI, v.FJoinEUI, kEuiHex, d.JoinEUI.data()},
                         {gw::NetworkSessionKey, v.FNetSessKey, kKeyHex, d.NwkSKey.data()},
                         {gw::ApplicationSessionKey, v.FAppSessKey, kKeyHex, d.AppSKey.data()},
                         {gw::ApplicationKey, v.FAppKey, kKeyHex, d.AppKey.data()},
                         {gw::DeviceAddress, v.FDevAdd, kAddressHex, d.DevADDR.data()}};
        for (const auto& h : hexFields)
            if (const Status st = hex(h.name, h.text, h.form, h.out); !st)
                return st;
        // The field has no room for more; the name is only a label on the device.
        const QByteArray name = narrowText(QStringView(v.FDeviceName).left(16));
        std::memcpy(d.DevNAME.data(), name.constData(), static_cast<std::size_t>(name.size()));
        if (isOtaaMethod(v.FActMethod))
            d.options |= kDeviceOtaa;
        if (v.FClassLoRa == QLatin1String("C"))
            d.options |= kDeviceClassC;
        // An unknown RX2 data-rate name in the band gives the header's DataRate instead; the index
        // is stored in one byte.
        d.timeout = timeout(v.FDiagTimeOut);
        d.DL_settings = static_cast<uint8_t>(dataRateIndex(v.FRX2Datarate, m_par.RF_Band, m_infos.DataRate));
        add(d);
        return Status::Ok();
    }

    // The end-node record comes entirely from the ParGen settings, not from the slot, so every
    // slot compiled in this mode adds the same record. The class value is the starting options,
    // and Activation_method 1 adds the OTAA flag.
    Status endNodeDevice()
    {
        TLoRaWAN_Device d;
        d.options = m_par.LoRaWAN_Class;
        d.JoinEUI = m_par.JoinEUI;
        if (m_par.Activation_method == 1)
            d.options |= kDeviceOtaa;
        d.NwkSKey = m_par.NwkSKey;
        d.AppSKey = m_par.AppSKey;
        d.AppKey = m_par.AppKey;
        d.DevADDR = m_par.Dev_Address;
        add(d);
        return Status::Ok();
    }

    void add(TLoRaWAN_Device& d)
    {
        // Every added device carries kDeviceAlways, whichever builder made it.
        d.options |= kDeviceAlways;
        m_infos.Devices_List.push_back(d);
        // Its rules carry its index.
        ++m_infos.Num_Devices;
    }

    // The time-out may use the whole unsigned range, in any form the editor's
    // check accepts (leading zeros, long hexadecimal); anything else gives 0.
    static uint32_t timeout(const QString& text)
    {
        // Negative 32-bit values wrap: "-1" gives 0xFFFFFFFF. "4000000000" fails the 32-bit parse
        // and is taken by the 64-bit one; "5000000000" is out of range and gives 0.
        if (int32_t v = 0; TryStrToInt(text, v))
            return static_cast<uint32_t>(v);
        int64_t wide = 0;
        if (TryStrToInt64(text, wide) && wide >= 0 && wide <= 0xFFFFFFFFLL)
            return static_cast<uint32_t>(wide);
        return 0;
    }

    Status number(const char* name, const QString& text, uint16_t& value) const
    {
        int32_t n = 0;
        if (!TryStrToInt(text, n))
            return fail(QStringLiteral("the attribute %1 \"%2\" is not a number").arg(QLatin1String(name), text));
        // Only the low 16 bits are kept: "65537" stores 1.
        value = static_cast<uint16_t>(n);
        return Status::Ok();
    }

    Status rule(bool downlink, int number, const TRuleLoRa& v)
    {
        // The place is updated before the enable check, so the next error names this rule even
        // when it is disabled.
        m_at.direction = downlink ? gw::Downlink : gw::Uplink;
        m_at.rule = number;
        if (!v.FEnable)
            return Status::Ok();
        TLoRaWAN_Rule r;
        // The device just appended by device(); rules are only reached after that append.
        r.num_device = static_cast<uint16_t>(m_infos.Num_Devices - 1);
        const Status st = downlink ? downlinkRule(v, r) : uplinkRule(v, r);
        // A rule that fails to convert is not appended and the count stays unchanged.
        if (!st)
            return st;
        m_infos.Rules_List.push_back(std::move(r));
        ++m_infos.Num_Rules;
        return Status::Ok();
    }

    Status uplinkRule(const TRuleLoRa& v, TLoRaWAN_Rule& r) const
    {
        // A missing test or a test that is not a number means no test.
        r.port = static_cast<uint16_t>(StrToIntDef(v.FPort, kNoTest));
        r.start_test = static_cast<uint16_t>(StrToIntDef(v.FStartTest, kNoTest));
        r.len_test = static_cast<uint16_t>(StrToIntDef(v.FLenTest, kNoTest));
        // Hex tests become bytes in text order; plain tests are narrowed one byte per character.
        r.data_test = v.FHexTest ? hexTestBytes(QStringView(v.FValueTest)) : narrowText(v.FValueTest);
        Status st = number(gw::StartBit, v.FStartBit, r.byte_offset_frame);
        if (st)
            st = number(gw::NumberBits, v.FNumBits, r.num_bytes);
        if (st)
            st = number(gw::PositionBit, v.FPosBit, r.byte_offset_memory);
        return st;
    }

    Status downlinkRule(const TRuleLoRa& v, TLoRaWAN_Rule& r) const
    {
        r.options = kRuleDownlink;
        if (v.FOnChange)
            r.options |= kRuleOnChange;
        if (v.FOnCMD)
            r.options |= kRuleOnCommand;
        if (v.FOnTimer)
            r.options |= kRuleOnTimer;
        // A missing or non-numeric poll time is 0.
        r.time_poll = static_cast<uint32_t>(StrToIntDef(v.FTime, 0));
        // A downlink rule must name its port; a port that is not a number fails the build.
        Status st = number(gw::Port, v.FPort, r.port);
        if (st)
            st = number(gw::StartBit, v.FStartBit, r.byte_offset_frame);
        if (st)
            st = number(gw::NumberBits, v.FNumBits, r.num_bytes);
        if (st)
            st = number(gw::PositionBit, v.FPosBit, r.byte_offset_memory);
        return st;
    }

    const TLoRaWAN_ParGen& m_par;
    TLoRaWAN_Infos& m_infos;
    GatewayPlace m_at;
};
} // namespace

Status Compile_LoRaWAN_Gateway(const LoRaDeviceList& list, int fileDevices, const TLoRaWAN_ParGen& par,
                               TLoRaWAN_Infos& infos)
{
    // Counts, lists and test bytes are reset, so a repeated call on the same infos starts from
    // nothing.
    infos.Num_Devices = 0;
    infos.Num_Rules = 0;
    infos.Devices_List.clear();
    infos.Rules_List.clear();
    infos.Test_Bytes = QByteArray();
    Compiler compiler(par, infos);
    // Stops at whichever is smaller, the file's device count or the list; error places number
    // slots from 1. The first failing device returns at once and leaves the devices before it in
    // infos.
    for (int slot = 0; slot < fileDevices && slot < list.size(); ++slot)
        if (const Status st = compiler.device(list[slot], slot + 1); !st)
            return st;
    return Status::Ok();
}

Status Read_LoRaWAN_Gateway(const QString& path, const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    LoRaDeviceList list;
    int fileDevices = 0;
    // The loader needs the role from ParGen and also reports how many slots came from the file.
    if (const Status loaded = Load_Configuration(path, list, par.ModeMaster, &fileDevices); !loaded)
        return loaded;
    return Compile_LoRaWAN_Gateway(list, fileDevices, par, infos);
}
