#include "core/image/GatewayReader.h"
#include "core/common/ProjectLayout.h"

#include "core/common/IntConv.h"
#include "core/common/XmlFastPaths.h"
#include "core/common/XmlFile.h"
#include "core/image/ImageConversions.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/LoRaWANTables.h"
#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <cstring>

namespace {
const QString kFileName = ProjectLayout::loRaWANGatewayFileName();

class Reader {
public:
    Reader(const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
        : m_par(par)
        , m_infos(infos)
    {
    }

    Status readList(pugi::xml_node list)
    {
        // The editor has no room for more, and the device would get a cut list.
        if (const qsizetype count = elementChildCount(list); count > LoRaDeviceList::kSlots)
            return tooManyGatewayDevices(kFileName, count);
        for (pugi::xml_node dev = list.first_child(); dev; dev = dev.next_sibling()) {
            if (dev.type() != pugi::node_element)
                continue;
            ++m_at.device;
            m_at.direction = nullptr;
            m_at.rule = 0;
            // The gateway's own device in end-node mode is always taken.
            if (m_par.ModeMaster && !isDeviceEnabled(dev.attribute(gw::Enable).value()))
                continue;
            Status st = readDevice(dev);
            if (st)
                st = readRules(dev);
            if (!st)
                return st;
            ++m_infos.Num_Devices;
        }
        return Status::Ok();
    }

private:
    Status fail(const QString& what) const { return gatewayError(kFileName, m_at, what); }

    Status required(pugi::xml_node n, const char* name, QString& value) const
    {
        const pugi::xml_attribute a = n.attribute(name);
        if (!a)
            return missingGatewayAttribute(kFileName, m_at, name);
        value = QString::fromUtf8(a.value());
        return Status::Ok();
    }

    Status requiredHex(pugi::xml_node n, const char* name, HexForm form, uint8_t* out) const
    {
        QString text;
        Status st = required(n, name, text);
        if (!st)
            return st;
        if (const QString fault = hexValueInto(QLatin1String(name), text, form, out); !fault.isEmpty())
            return fail(QStringLiteral("the attribute ") + fault);
        return Status::Ok();
    }

    // The time-out may use the whole unsigned range, in any form the editor's
    // check accepts (leading zeros, long hexadecimal); anything else gives 0.
    static uint32_t timeout(const QString& text)
    {
        int32_t v = 0;
        if (TryStrToInt(text, v))
            return static_cast<uint32_t>(v);
        int64_t wide = 0;
        if (TryStrToInt64(text, wide) && wide >= 0 && wide <= 0xFFFFFFFFLL)
            return static_cast<uint32_t>(wide);
        return 0;
    }

    Status readDevice(pugi::xml_node dev)
    {
        TLoRaWAN_Device d;
        if (m_par.ModeMaster) {
            const pugi::xml_attribute cls = dev.attribute(gw::Class);
            if (cls && std::strcmp(cls.value(), "C") == 0)
                d.options |= kDeviceClassC;
            Status st = requiredHex(dev, gw::DeviceEUI, kEuiHex, d.DevEUI.data());
            if (st)
                st = requiredHex(dev, gw::JoinEUI, kEuiHex, d.JoinEUI.data());
            QString text;
            if (st)
                st = required(dev, gw::DeviceName, text);
            if (st) {
                // The field has no room for more; the name is only a label on the device.
                const QByteArray name = narrowText(QStringView(text).left(16));
                std::memcpy(d.DevNAME.data(), name.constData(), static_cast<std::size_t>(name.size()));
                st = required(dev, gw::ActivationMethod, text);
            }
            if (st && isOtaaMethod(text))
                d.options |= kDeviceOtaa;
            const struct {
                const char* name;
                HexForm form;
                uint8_t* out;
            } keys[] = {{gw::NetworkSessionKey, kKeyHex, d.NwkSKey.data()},
                        {gw::ApplicationSessionKey, kKeyHex, d.AppSKey.data()},
                        {gw::ApplicationKey, kKeyHex, d.AppKey.data()},
                        {gw::DeviceAddress, kAddressHex, d.DevADDR.data()}};
            for (const auto& k : keys)
                if (st)
                    st = requiredHex(dev, k.name, k.form, k.out);
            if (!st)
                return st;
            d.timeout = timeout(xmlAttr(dev, gw::DiagTimeOut));
            d.DL_settings = static_cast<uint8_t>(
                dataRateIndex(xmlAttr(dev, gw::RX2_Datarate), m_par.RF_Band, m_infos.DataRate));
        } else {
            d.options = m_par.LoRaWAN_Class;
            d.JoinEUI = m_par.JoinEUI;
            if (m_par.Activation_method == 1)
                d.options |= kDeviceOtaa;
            d.NwkSKey = m_par.NwkSKey;
            d.AppSKey = m_par.AppSKey;
            d.AppKey = m_par.AppKey;
            d.DevADDR = m_par.Dev_Address;
        }
        d.options |= kDeviceAlways;
        m_infos.Devices_List.push_back(d);
        return Status::Ok();
    }

    Status readRules(pugi::xml_node dev)
    {
        const pugi::xml_node rules = dev.child(gw::Rules);
        if (!rules)
            return missingGatewayElement(kFileName, m_at, gw::Rules, gw::Device);
        const pugi::xml_node up = rules.child(gw::UpLink_Rules);
        if (!up)
            return missingGatewayElement(kFileName, m_at, gw::UpLink_Rules, gw::Rules);
        Status st = readRuleList(up, gw::Uplink, false);
        if (!st)
            return st;
        const pugi::xml_node down = rules.child(gw::DownLink_Rules);
        if (!down)
            return missingGatewayElement(kFileName, m_at, gw::DownLink_Rules, gw::Rules);
        return readRuleList(down, gw::Downlink, true);
    }

    // The attributes of a rule, looked up in one pass (a project has tens of
    // thousands of rules). Null: the attribute is missing.
    enum RuleAttr {
        Enable,
        Port,
        StartTest,
        LenTest,
        HexTest,
        ValueTest,
        StartBit,
        NumberBits,
        PositionBit,
        OnChange,
        OnCommand,
        OnTimer,
        Time,
        kRuleAttrs
    };
    struct RuleAttrs {
        const char* v[kRuleAttrs] = {};
    };
    static constexpr const char* kRuleAttrNames[kRuleAttrs] = {
        gw::Enable,     gw::Port,        gw::StartTest, gw::LenTest,   gw::HexTest, gw::ValueTest, gw::StartBit,
        gw::NumberBits, gw::PositionBit, gw::OnChange,  gw::OnCommand, gw::OnTimer, gw::Time};

    static RuleAttrs ruleAttributes(pugi::xml_node n)
    {
        const auto& names = kRuleAttrNames;
        RuleAttrs r;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            for (int k = 0; k < kRuleAttrs; ++k) {
                if (names[k][0] == name[0] && std::strcmp(names[k], name) == 0) {
                    // The first of equal names counts, as for a lookup by name.
                    if (!r.v[k])
                        r.v[k] = a.value();
                    break;
                }
            }
        }
        return r;
    }
    static const char* attrName(RuleAttr a) { return kRuleAttrNames[a]; }

    // The integer conversion, with a shortcut for the plain decimal texts the editor writes.
    static bool toInt(const char* text, int32_t& value)
    {
        return plainDecimal(text, value) || TryStrToInt(QString::fromUtf8(text), value);
    }
    static int32_t toIntDef(const char* text, int32_t def)
    {
        int32_t v = 0;
        return toInt(text, v) ? v : def;
    }
    static bool isAscii(const char* text)
    {
        for (; *text; ++text)
            if (static_cast<unsigned char>(*text) >= 0x80)
                return false;
        return true;
    }

    Status missingAttr(RuleAttr a) const { return missingGatewayAttribute(kFileName, m_at, attrName(a)); }
    Status ruleNumber(const RuleAttrs& at, RuleAttr a, uint16_t& value) const
    {
        if (!at.v[a])
            return missingAttr(a);
        int32_t v = 0;
        if (!toInt(at.v[a], v))
            return fail(QStringLiteral("the attribute %1 \"%2\" is not a number")
                            .arg(QLatin1String(attrName(a)), QString::fromUtf8(at.v[a])));
        value = static_cast<uint16_t>(v);
        return Status::Ok();
    }

    Status readRuleList(pugi::xml_node list, const char* direction, bool downlink)
    {
        m_at.direction = direction;
        m_at.rule = 0;
        if (const qsizetype count = elementChildCount(list); count > TDeviceLoRa::kMaxRules)
            return tooManyGatewayRules(kFileName, m_at, count);
        for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            ++m_at.rule;
            const RuleAttrs at = ruleAttributes(n);
            if (!at.v[Enable])
                return missingAttr(Enable);
            if (!isRuleFlagSet(at.v[Enable]))
                continue;
            TLoRaWAN_Rule r;
            r.num_device = static_cast<uint16_t>(m_infos.Num_Devices);
            const Status st = downlink ? readDownlink(at, r) : readUplink(at, r);
            if (!st)
                return st;
            m_infos.Rules_List.push_back(std::move(r));
            ++m_infos.Num_Rules;
        }
        m_at.direction = nullptr;
        return Status::Ok();
    }

    Status readUplink(const RuleAttrs& at, TLoRaWAN_Rule& r) const
    {
        if (!at.v[Port])
            return missingAttr(Port);
        r.port = static_cast<uint16_t>(toIntDef(at.v[Port], kNoTest));
        r.start_test = at.v[StartTest] ? static_cast<uint16_t>(toIntDef(at.v[StartTest], kNoTest)) : kNoTest;
        r.len_test = at.v[LenTest] ? static_cast<uint16_t>(toIntDef(at.v[LenTest], kNoTest)) : kNoTest;
        const char* value = at.v[ValueTest] ? at.v[ValueTest] : "";
        const bool hex = at.v[HexTest] && isRuleFlagSet(at.v[HexTest]);
        if (isAscii(value))
            r.data_test = hex ? hexTestBytes(QLatin1StringView(value)) : QByteArray(value);
        else
            r.data_test = hex ? hexTestBytes(QString::fromUtf8(value)) : narrowText(QString::fromUtf8(value));
        Status st = ruleNumber(at, StartBit, r.byte_offset_frame);
        if (st)
            st = ruleNumber(at, NumberBits, r.num_bytes);
        if (st)
            st = ruleNumber(at, PositionBit, r.byte_offset_memory);
        return st;
    }

    Status readDownlink(const RuleAttrs& at, TLoRaWAN_Rule& r) const
    {
        r.options = kRuleDownlink;
        Status st = ruleNumber(at, Port, r.port);
        if (st)
            st = ruleNumber(at, StartBit, r.byte_offset_frame);
        if (st)
            st = ruleNumber(at, NumberBits, r.num_bytes);
        static const struct {
            RuleAttr attr;
            uint16_t bit;
        } flags[3] = {{OnChange, kRuleOnChange}, {OnCommand, kRuleOnCommand}, {OnTimer, kRuleOnTimer}};
        for (const auto& f : flags) {
            if (st && !at.v[f.attr])
                st = missingAttr(f.attr);
            if (st && isRuleFlagSet(at.v[f.attr]))
                r.options |= f.bit;
        }
        if (st && !at.v[Time])
            st = missingAttr(Time);
        if (st) {
            r.time_poll = static_cast<uint32_t>(toIntDef(at.v[Time], 0));
            st = ruleNumber(at, PositionBit, r.byte_offset_memory);
        }
        return st;
    }

    const TLoRaWAN_ParGen& m_par;
    TLoRaWAN_Infos& m_infos;
    GatewayPlace m_at;
};
} // namespace

Status Read_LoRaWAN_Gateway(const QString& path, const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    infos.Num_Devices = 0;
    infos.Num_Rules = 0;
    infos.Devices_List.clear();
    infos.Rules_List.clear();
    pugi::xml_document doc;
    bool present = false;
    if (const Status loaded = loadProjectXmlFile(path, doc, present, pugi::parse_default); !loaded || !present)
        return loaded;
    pugi::xml_node list;
    if (const Status found = gatewayDeviceList(doc, kFileName, list); !found)
        return found;
    return Reader(par, infos).readList(list);
}
