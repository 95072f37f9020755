#include "core/image/GatewayReader.h"
#include "core/common/ProjectLayout.h"

#include "core/common/FileRead.h"
#include "core/common/IntConv.h"
#include "core/common/XmlFastPaths.h"
#include "core/common/XmlFile.h"
#include "core/image/ImageConversions.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/LoRaWANTables.h"
#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/GatewayFileScan.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <cstring>

namespace {
const QString kFileName = ProjectLayout::loRaWANGatewayFileName();

using V = GatewayValues;

constexpr const auto& kDeviceNames = V::kDeviceNames;
constexpr const auto& kUplinkNames = V::kUplinkNames;
constexpr const auto& kDownlinkNames = V::kDownlinkNames;

// Compiles devices and rules from their attribute values (null: missing),
// whichever way the file is gone through.
class Reader {
public:
    Reader(const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
        : m_par(par)
        , m_infos(infos)
    {
    }

    // The device list of a parsed document.
    Status readList(pugi::xml_node list)
    {
        // The editor has no room for more, and the device would get a cut list.
        if (const qsizetype count = elementChildCount(list); count > LoRaDeviceList::kSlots)
            return tooManyGatewayDevices(kFileName, count);
        for (pugi::xml_node dev = list.first_child(); dev; dev = dev.next_sibling()) {
            if (dev.type() != pugi::node_element)
                continue;
            const char* v[V::kDevice];
            lookUp(dev, kDeviceNames, V::kDevice, v);
            if (!startDevice(v))
                continue;
            Status st = readDevice(v);
            if (st)
                st = readRules(dev);
            if (!st)
                return st;
        }
        return Status::Ok();
    }

    // The next device; false when it is left out.
    bool startDevice(const char* const* v)
    {
        ++m_at.device;
        m_at.direction = nullptr;
        m_at.rule = 0;
        // The gateway's own device in end-node mode is always taken.
        return !m_par.ModeMaster || isDeviceEnabled(v[V::Enable] ? v[V::Enable] : "");
    }

    Status readDevice(const char* const* v)
    {
        TLoRaWAN_Device d;
        if (m_par.ModeMaster) {
            Status st = requiredHex(v, V::DeviceEUI, kEuiHex, d.DevEUI.data());
            if (st)
                st = requiredHex(v, V::JoinEUI, kEuiHex, d.JoinEUI.data());
            if (st && (st = required(v, V::DeviceName))) {
                // The field has no room for more; the name is only a label on the device.
                const QByteArray name = narrowText(v[V::DeviceName], 16);
                std::memcpy(d.DevNAME.data(), name.constData(), static_cast<std::size_t>(name.size()));
            }
            if (st && (st = required(v, V::ActivationMethod)) && isOtaaMethod(v[V::ActivationMethod]))
                d.options |= kDeviceOtaa;
            const struct {
                V::Device value;
                HexForm form;
                uint8_t* out;
            } keys[] = {{V::NetworkSessionKey, kKeyHex, d.NwkSKey.data()},
                        {V::ApplicationSessionKey, kKeyHex, d.AppSKey.data()},
                        {V::ApplicationKey, kKeyHex, d.AppKey.data()},
                        {V::DeviceAddress, kAddressHex, d.DevADDR.data()}};
            for (const auto& k : keys)
                if (st)
                    st = requiredHex(v, k.value, k.form, k.out);
            if (!st)
                return st;
            if (v[V::Class] && std::strcmp(v[V::Class], "C") == 0)
                d.options |= kDeviceClassC;
            d.timeout = timeout(orEmpty(v[V::DiagTimeOut]));
            d.DL_settings = static_cast<uint8_t>(
                dataRateIndex(orEmpty(v[V::RX2_Datarate]), m_par.RF_Band, m_infos.DataRate));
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
        // Its rules carry its index.
        ++m_infos.Num_Devices;
        return Status::Ok();
    }

    // The next rule of the list; `v` starts with its Enable.
    Status readRule(bool downlink, int number, const char* const* v)
    {
        m_at.direction = downlink ? gw::Downlink : gw::Uplink;
        m_at.rule = number;
        if (!v[0])
            return missing(gw::Enable);
        if (!isRuleFlagSet(v[0]))
            return Status::Ok();
        // Filled in place; a rule that fails is not kept.
        TLoRaWAN_Rule& r = m_infos.Rules_List.emplace_back();
        r.num_device = static_cast<uint16_t>(m_infos.Num_Devices - 1);
        const Status st = downlink ? readDownlink(v, r) : readUplink(v, r);
        if (!st) {
            m_infos.Rules_List.pop_back();
            return st;
        }
        ++m_infos.Num_Rules;
        return Status::Ok();
    }

private:
    Status fail(const QString& what) const { return gatewayError(kFileName, m_at, what); }
    Status missing(const char* name) const { return missingGatewayAttribute(kFileName, m_at, name); }
    static const char* orEmpty(const char* v) { return v ? v : ""; }

    void lookUp(pugi::xml_node e, const char* const* names, int count, const char** out)
    {
        V::lookUp(m_cursor, e, names, count, out);
    }

    Status required(const char* const* v, V::Device k) const { return v[k] ? Status::Ok() : missing(kDeviceNames[k]); }

    Status requiredHex(const char* const* v, V::Device k, HexForm form, uint8_t* out) const
    {
        Status st = required(v, k);
        if (!st)
            return st;
        if (const QString fault = hexValueInto(kDeviceNames[k], v[k], form, out); !fault.isEmpty())
            return fail(QStringLiteral("the attribute ") + fault);
        return Status::Ok();
    }

    // The time-out may use the whole unsigned range, in any form the editor's
    // check accepts (leading zeros, long hexadecimal); anything else gives 0.
    static uint32_t timeout(const char* utf8)
    {
        int32_t v = 0;
        if (plainDecimal(utf8, v))
            return static_cast<uint32_t>(v);
        const QString text = QString::fromUtf8(utf8);
        if (TryStrToInt(text, v))
            return static_cast<uint32_t>(v);
        int64_t wide = 0;
        if (TryStrToInt64(text, wide) && wide >= 0 && wide <= 0xFFFFFFFFLL)
            return static_cast<uint32_t>(wide);
        return 0;
    }

    Status readRules(pugi::xml_node dev)
    {
        const pugi::xml_node rules = dev.child(gw::Rules);
        if (!rules)
            return missingGatewayElement(kFileName, m_at, gw::Rules, gw::Device);
        const pugi::xml_node up = rules.child(gw::UpLink_Rules);
        if (!up)
            return missingGatewayElement(kFileName, m_at, gw::UpLink_Rules, gw::Rules);
        Status st = readRuleList(up, false);
        if (!st)
            return st;
        const pugi::xml_node down = rules.child(gw::DownLink_Rules);
        if (!down)
            return missingGatewayElement(kFileName, m_at, gw::DownLink_Rules, gw::Rules);
        return readRuleList(down, true);
    }

    Status readRuleList(pugi::xml_node list, bool downlink)
    {
        m_at.direction = downlink ? gw::Downlink : gw::Uplink;
        m_at.rule = 0;
        if (const qsizetype count = elementChildCount(list); count > TDeviceLoRa::kMaxRules)
            return tooManyGatewayRules(kFileName, m_at, count);
        const char* const* names = downlink ? kDownlinkNames : kUplinkNames;
        const int count = downlink ? int(V::kDownlink) : int(V::kUplink);
        int number = 0;
        for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const char* v[V::kRule];
            lookUp(n, names, count, v);
            if (const Status st = readRule(downlink, ++number, v); !st)
                return st;
        }
        m_at.direction = nullptr;
        return Status::Ok();
    }

    // Room for `size` test bytes in the block reserved for them; null when
    // there is none (the block must not move once rules refer to it).
    char* testRoom(qsizetype size)
    {
        QByteArray& block = m_infos.Test_Bytes;
        if (size == 0 || block.capacity() - block.size() < size)
            return nullptr;
        const qsizetype at = block.size();
        block.resize(at + size);
        return block.data() + at;
    }

    static int32_t toIntDef(const char* text, int32_t def)
    {
        int32_t v = 0;
        return tryUtf8ToInt(text, v) ? v : def;
    }

    Status ruleNumber(const char* const* v, int k, const char* const* names, uint16_t& value) const
    {
        if (!v[k])
            return missing(names[k]);
        int32_t n = 0;
        if (!tryUtf8ToInt(v[k], n))
            return fail(QStringLiteral("the attribute %1 \"%2\" is not a number")
                            .arg(QLatin1String(names[k]), QString::fromUtf8(v[k])));
        value = static_cast<uint16_t>(n);
        return Status::Ok();
    }

    Status readUplink(const char* const* v, TLoRaWAN_Rule& r)
    {
        const auto* names = kUplinkNames;
        if (!v[V::UpPort])
            return missing(gw::Port);
        r.port = static_cast<uint16_t>(toIntDef(v[V::UpPort], kNoTest));
        r.start_test = v[V::UpStartTest] ? static_cast<uint16_t>(toIntDef(v[V::UpStartTest], kNoTest)) : kNoTest;
        r.len_test = v[V::UpLenTest] ? static_cast<uint16_t>(toIntDef(v[V::UpLenTest], kNoTest)) : kNoTest;
        const char* value = orEmpty(v[V::UpValueTest]);
        const bool hex = v[V::UpHexTest] && isRuleFlagSet(v[V::UpHexTest]);
        if (const qsizetype n = asciiLength(value); n < 0)
            r.data_test = hex ? hexTestBytes(QString::fromUtf8(value)) : narrowText(QString::fromUtf8(value));
        else if (char* room = testRoom(hex ? hexTestSize(n) : n)) {
            if (hex)
                hexTestBytes(QLatin1StringView(value, n), room);
            else
                std::memcpy(room, value, size_t(n));
            r.data_test = QByteArray::fromRawData(room, hex ? hexTestSize(n) : n);
        } else {
            r.data_test = hex ? hexTestBytes(QLatin1StringView(value, n)) : QByteArray(value, n);
        }
        Status st = ruleNumber(v, V::UpStartBit, names, r.byte_offset_frame);
        if (st)
            st = ruleNumber(v, V::UpNumberBits, names, r.num_bytes);
        if (st)
            st = ruleNumber(v, V::UpPositionBit, names, r.byte_offset_memory);
        return st;
    }

    Status readDownlink(const char* const* v, TLoRaWAN_Rule& r) const
    {
        const auto* names = kDownlinkNames;
        r.options = kRuleDownlink;
        Status st = ruleNumber(v, V::DownPort, names, r.port);
        if (st)
            st = ruleNumber(v, V::DownStartBit, names, r.byte_offset_frame);
        if (st)
            st = ruleNumber(v, V::DownNumberBits, names, r.num_bytes);
        static const struct {
            V::Downlink value;
            uint16_t bit;
        } flags[3] = {
            {V::DownOnChange, kRuleOnChange}, {V::DownOnCommand, kRuleOnCommand}, {V::DownOnTimer, kRuleOnTimer}};
        for (const auto& f : flags) {
            if (st && !v[f.value])
                st = missing(names[f.value]);
            if (st && isRuleFlagSet(v[f.value]))
                r.options |= f.bit;
        }
        if (st && !v[V::DownTime])
            st = missing(gw::Time);
        if (st) {
            r.time_poll = static_cast<uint32_t>(toIntDef(v[V::DownTime], 0));
            st = ruleNumber(v, V::DownPositionBit, names, r.byte_offset_memory);
        }
        return st;
    }

    const TLoRaWAN_ParGen& m_par;
    TLoRaWAN_Infos& m_infos;
    GatewayPlace m_at;
    AttributeCursor m_cursor;
};

// The file as the editor writes it, read where it lies. Any fault stops it:
// the parsed document is then read instead, which words it.
class TextReader : public GatewayVisitor {
public:
    explicit TextReader(Reader& reader)
        : m_reader(reader)
    {
    }
    bool device(int number, const char* const* v) override
    {
        if (number > LoRaDeviceList::kSlots)
            return false;
        m_skip = !m_reader.startDevice(v);
        return m_skip || m_reader.readDevice(v);
    }
    bool rule(bool downlink, int number, const char* const* v) override
    {
        if (m_skip)
            return true;
        return number <= TDeviceLoRa::kMaxRules && m_reader.readRule(downlink, number, v);
    }

private:
    Reader& m_reader;
    bool m_skip = false;
};

void clear(TLoRaWAN_Infos& infos)
{
    infos.Num_Devices = 0;
    infos.Num_Rules = 0;
    infos.Devices_List.clear();
    infos.Rules_List.clear();
    infos.Test_Bytes = QByteArray();
}
} // namespace

Status Read_LoRaWAN_Gateway(const QString& path, const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    clear(infos);
    if (fileKind(path) == FileKind::Missing)
        return Status::Ok();
    if (QByteArray text; readRegularFile(path, text)) {
        // Test values are a small part of the text; a test that does not fit owns its bytes.
        infos.Test_Bytes.reserve(text.size() / 16);
        // No rule takes fewer bytes than this in the file: room for all at once.
        infos.Rules_List.reserve(size_t(text.size() / 100));
        Reader reader(par, infos);
        TextReader visit(reader);
        if (scanGatewayText(text.data(), text.size(), visit) == GatewayPassEnd::Done)
            return Status::Ok();
        clear(infos);
    }
    pugi::xml_document doc;
    bool present = false;
    if (const Status loaded = loadProjectXmlFile(path, doc, present, pugi::parse_default); !loaded || !present)
        return loaded;
    pugi::xml_node list;
    if (const Status found = gatewayDeviceList(doc, kFileName, list); !found)
        return found;
    return Reader(par, infos).readList(list);
}
