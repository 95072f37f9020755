#include "core/map/DataAreaMapFile.h"

#include "core/common/FileRead.h"
#include "core/common/XmlFastPaths.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/GatewayFileScan.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

namespace {
using V = GatewayValues;

// Gathers the rules from the values a pass over the file hands on, without
// building the editor's devices. It stops at anything the editor's reader
// would refuse or complete: that reader then decides.
class RuleGatherer : public LoadableGatewayVisitor {
public:
    RuleGatherer(bool modeMaster, qsizetype fileSize)
        : LoadableGatewayVisitor(modeMaster)
    {
        // No rule takes fewer bytes than this in the file: room for all at once.
        m_rules.reserve(fileSize / 100);
    }

    // An end node always has its device, even when the file has none.
    int devicesOn() const { return !modeMaster() && m_device == 0 ? 1 : m_devicesOn; }
    QList<MapRule> takeRules() { return std::move(m_rules); }

private:
    bool loadDevice(int number, const char* const* v) override
    {
        // An end node's device without an EUI is given one on loading.
        if (!modeMaster() && CheckText::utf8(v[V::DeviceEUI]).isBlank())
            return false;
        m_device = number;
        m_inUse = !CheckText::utf8(v[V::DeviceEUI]).isBlank();
        m_deviceOn = !modeMaster() || isDeviceEnabled(v[V::Enable] ? v[V::Enable] : "");
        m_devicesOn += m_inUse && m_deviceOn;
        m_name = *v[V::DeviceName] ? QString::fromUtf8(v[V::DeviceName]) : QString();
        return true;
    }

    bool loadRule(bool downlink, int number, const char* const* v) override
    {
        if (!m_inUse)
            return true;
        MapRule r;
        r.device = m_device;
        r.deviceName = m_name;
        r.rule = number;
        r.uplink = !downlink;
        const auto value = [downlink, v](V::Uplink up, V::Downlink down) { return v[downlink ? int(down) : int(up)]; };
        r.active = m_deviceOn && isRuleFlagSet(value(V::UpEnable, V::DownEnable));
        r.mnemonic = m_texts.get(value(V::UpMnemonic, V::DownMnemonic));
        r.place(number32(value(V::UpPositionBit, V::DownPositionBit)),
                number32(value(V::UpNumberBits, V::DownNumberBits)));
        m_rules.append(std::move(r));
        return true;
    }

    static std::optional<int32_t> number32(const char* text)
    {
        int32_t n = 0;
        return tryUtf8ToInt(text, n) ? std::optional<int32_t>(n) : std::nullopt;
    }

    bool m_inUse = false;
    bool m_deviceOn = false;
    int m_device = 0;
    int m_devicesOn = 0;
    QString m_name;
    QList<MapRule> m_rules;
    TextCache m_texts;
};
} // namespace

Status readDataAreaMap(const QString& gatewayFile, bool modeMaster, int diagnosticPosition, DataAreaMap& map)
{
    // Nearly every file is in the editor's own form and read where it lies.
    if (QByteArray text; readRegularFile(gatewayFile, text)) {
        RuleGatherer gather(modeMaster, text.size());
        if (scanGatewayText(text.data(), text.size(), gather) == GatewayPassEnd::Done) {
            const int devicesOn = gather.devicesOn();
            map = DataAreaMap::fromRules(gather.takeRules(), devicesOn, diagnosticPosition);
            return Status::Ok();
        }
    }
    QList<MapRule> rules;
    int devicesOn = 0;
    const Status read = Visit_Configuration(gatewayFile, modeMaster, [&](int slot, const TDeviceLoRa& d) {
        if (d.inUse())
            devicesOn += DataAreaMap::addDevice(rules, slot, d, modeMaster);
    });
    if (read)
        map = DataAreaMap::fromRules(std::move(rules), devicesOn, diagnosticPosition);
    return read;
}
