/*
 * Loads and saves the gateway device list as XML. Saving passes writeGatewayFile to
 * writeFileAtomicallyInPieces. Loading parses the file with pugixml and walks it through a Reader,
 * which fills the list's slots in place, device by device. The Reader stops at the first missing
 * element or attribute, or at too many rules or devices, and keeps that fault in m_error for
 * read() to return. The Place passed down names the device, the direction and the 1-based rule
 * number for the messages. Load_Configuration then gives device 1 the END NODE placeholder EUI
 * when that device is left unused.
 */
#include "core/lorawan/LoRaWANGatewayFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"
#include "core/common/XmlFile.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/GatewayFileWriter.h"

#include <QDir>

namespace {
using Place = GatewayPlace;

// Holds the native-separator path that every message names, and the last fault found. The bool
// readers report failure by returning false after setting m_error, which read() then returns.
class Reader {
public:
    explicit Reader(const QString& path)
        : m_path(QDir::toNativeSeparators(path))
    {
    }

    Status missingElement(const char* name, const char* parent, const Place& at) const
    {
        return missingGatewayElement(m_path, at, name, parent);
    }
    Status missingAttribute(const char* name, const Place& at) const
    {
        return missingGatewayAttribute(m_path, at, name);
    }
    // The editor's tables have no row for more: they would be lost on the next save.
    bool tooManyRules(qsizetype count, const Place& at)
    {
        // A count equal to kMaxRules is still accepted; only a larger one is refused.
        if (count <= TDeviceLoRa::kMaxRules)
            return false;
        m_error = tooManyGatewayRules(m_path, at, count);
        return true;
    }

    static pugi::xml_attribute find(pugi::xml_node e, const char* name) { return e.attribute(name); }
    // Required text attribute; false (and m_error set) when missing.
    bool required(pugi::xml_node e, const char* name, QString& field, const Place& at)
    {
        const pugi::xml_attribute a = find(e, name);
        if (!a) {
            m_error = missingAttribute(name, at);
            return false;
        }
        field = toText(a);
        return true;
    }
    void optional(pugi::xml_node e, const char* name, QString& field)
    {
        if (const pugi::xml_attribute a = find(e, name))
            field = toText(a);
    }
    static QString toText(const pugi::xml_attribute& a)
    {
        const char* v = a.value();
        // An empty attribute value gives a null QString rather than an empty one.
        return *v ? QString::fromUtf8(v) : QString();
    }
    // Like required(), but the attribute's text becomes a bool through isRuleFlagSet.
    bool requiredFlag(pugi::xml_node e, const char* name, bool& field, const Place& at)
    {
        const pugi::xml_attribute a = find(e, name);
        if (!a) {
            m_error = missingAttribute(name, at);
            return false;
        }
        field = isRuleFlagSet(a.value());
        return true;
    }
    bool readUplink(pugi::xml_node x, TRuleLoRa& r, const Place& at)
    {
        if (!requiredFlag(x, gw::Enable, r.FEnable, at) || !required(x, gw::Port, r.FPort, at))
            return false;
        optional(x, gw::StartTest, r.FStartTest);
        optional(x, gw::LenTest, r.FLenTest);
        // HexTest is optional, and FHexTest keeps its default when the attribute is absent.
        if (const pugi::xml_attribute a = find(x, gw::HexTest))
            r.FHexTest = isRuleFlagSet(a.value());
        optional(x, gw::ValueTest, r.FValueTest);
        // The && chain stops at the first missing attribute, so m_error names that one and none
        // after it.
        return required(x, gw::StartBit, r.FStartBit, at) && required(x, gw::NumberBits, r.FNumBits, at)
               && required(x, gw::PositionBit, r.FPosBit, at) && required(x, gw::Mnemonic, r.FMnemonic, at);
    }

    bool readDownlink(pugi::xml_node x, TRuleLoRa& r, const Place& at)
    {
        // Every downlink attribute is required, in this order, so the first missing one is the one
        // reported. The uplink-only fields of r stay at their defaults.
        return requiredFlag(x, gw::Enable, r.FEnable, at) && required(x, gw::Port, r.FPort, at)
               && required(x, gw::StartBit, r.FStartBit, at) && required(x, gw::NumberBits, r.FNumBits, at)
               && requiredFlag(x, gw::OnChange, r.FOnChange, at) && requiredFlag(x, gw::OnCommand, r.FOnCMD, at)
               && requiredFlag(x, gw::OnTimer, r.FOnTimer, at) && required(x, gw::Time, r.FTime, at)
               && required(x, gw::PositionBit, r.FPosBit, at) && required(x, gw::Mnemonic, r.FMnemonic, at);
    }

    bool readDevice(pugi::xml_node e, TDeviceLoRa& d, int number)
    {
        // at carries the device number; direction and rule are set below as each rule list is
        // walked.
        Place at{number};
        // The device flag is compared as stored: " Y" is not set.
        d.FEnable = isDeviceEnabled(find(e, gw::Enable).value());
        if (!required(e, gw::DeviceEUI, d.FDeviceEUI, at) || !required(e, gw::JoinEUI, d.FJoinEUI, at)
            || !required(e, gw::DeviceName, d.FDeviceName, at) || !required(e, gw::ActivationMethod, d.FActMethod, at)
            || !required(e, gw::NetworkSessionKey, d.FNetSessKey, at)
            || !required(e, gw::ApplicationSessionKey, d.FAppSessKey, at)
            || !required(e, gw::ApplicationKey, d.FAppKey, at) || !required(e, gw::DeviceAddress, d.FDevAdd, at))
            return false;
        // These three attributes may be absent, and then the slot keeps what it had. Mnemonic
        // after them is required.
        optional(e, gw::Class, d.FClassLoRa);
        optional(e, gw::DiagTimeOut, d.FDiagTimeOut);
        optional(e, gw::RX2_Datarate, d.FRX2Datarate);
        if (!required(e, gw::Mnemonic, d.FMnemonic, at))
            return false;

        const pugi::xml_node rules = e.child(gw::Rules);
        if (!rules) {
            m_error = missingElement(gw::Rules, gw::Device, at);
            return false;
        }
        const pugi::xml_node up = rules.child(gw::UpLink_Rules);
        if (!up) {
            m_error = missingElement(gw::UpLink_Rules, gw::Rules, at);
            return false;
        }
        at.direction = gw::Uplink;
        // The count is taken before any rule is read, so a list with too many rules is refused
        // without reading any of them.
        const qsizetype ups = elementChildCount(up);
        if (tooManyRules(ups, at))
            return false;
        // Nodes that are not elements are skipped and do not advance the 1-based rule number.
        for (pugi::xml_node x = up.first_child(); x; x = x.next_sibling()) {
            if (x.type() != pugi::node_element)
                continue;
            ++at.rule;
            // Filled in place; a rule that fails is not kept.
            TRuleLoRa& r = d.UpLinkRules.emplace_back();
            if (!readUplink(x, r, at)) {
                d.UpLinkRules.removeLast();
                return false;
            }
        }

        // Cleared so that a missing DownLink_Rules element is reported against the device, not
        // against the last uplink rule.
        at.direction = nullptr;
        at.rule = 0;
        const pugi::xml_node down = rules.child(gw::DownLink_Rules);
        if (!down) {
            m_error = missingElement(gw::DownLink_Rules, gw::Rules, at);
            return false;
        }
        at.direction = gw::Downlink;
        const qsizetype downs = elementChildCount(down);
        if (tooManyRules(downs, at))
            return false;
        for (pugi::xml_node x = down.first_child(); x; x = x.next_sibling()) {
            if (x.type() != pugi::node_element)
                continue;
            ++at.rule;
            TRuleLoRa& r = d.DownLinkRules.emplace_back();
            if (!readDownlink(x, r, at)) {
                d.DownLinkRules.removeLast();
                return false;
            }
        }
        return true;
    }

    // `slot` ends at the number of device elements read.
    Status read(const pugi::xml_document& doc, LoRaDeviceList& list, bool modeMaster, int& slot)
    {
        pugi::xml_node devices;
        if (const Status found = gatewayDeviceList(doc, m_path, devices); !found)
            return found;

        for (pugi::xml_node e = devices.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            // Checked before each read, so a file with exactly kSlots device elements loads fully.
            // Only an element beyond them fails, and the message gives the file's total element
            // count.
            if (slot == LoRaDeviceList::kSlots)
                return tooManyGatewayDevices(m_path, elementChildCount(devices));
            // The slot is filled in place, so a failing device keeps what it had read.
            if (!readDevice(e, list[slot], slot + 1))
                return m_error;
            // slot counts only devices read whole, so a device that fails is not included in
            // fileDevices.
            ++slot;
            // The loop stops after the first device in END NODE mode. The count check is made here
            // because the slot test above is never reached for the later elements.
            if (!modeMaster) {
                // An end node carries one device, but the build refuses a file that holds more
                // than the editor has room for in either mode: so does the check.
                if (const qsizetype count = elementChildCount(devices); count > LoRaDeviceList::kSlots)
                    return tooManyGatewayDevices(m_path, count);
                break;
            }
        }
        return Status::Ok();
    }

private:
    QString m_path;
    Status m_error;
};
} // namespace

Status Save_Configuration(const QString& path, const LoRaDeviceList& list)
{
    // The list is captured by reference and written in pieces by writeGatewayFile.
    return writeFileAtomicallyInPieces(path, [&list](const FilePieceWriter& write) { writeGatewayFile(list, write); });
}

Status Load_Configuration(const QString& path, LoRaDeviceList& list, bool modeMaster, int* fileDevices)
{
    // fileDevices is zeroed first, so a missing file or a load error leaves it at 0.
    int devices = 0;
    if (fileDevices)
        *fileDevices = 0;
    // Only a missing file is taken as empty; any other kind goes on to loadXmlFile, which reports
    // its own failure.
    if (fileKind(path) == FileKind::Missing) {
        if (!modeMaster)
            list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
        return Status::Ok();
    }
    pugi::xml_document doc;
    if (const Status loaded = loadXmlFile(path, doc, pugi::parse_default); !loaded)
        return loaded;
    // devices is passed by reference, so the count reached before a failure still gets to
    // fileDevices.
    const Status read = Reader(path).read(doc, list, modeMaster, devices);
    if (fileDevices)
        *fileDevices = devices;
    // END NODE rules live on device 1; without a device in use they would be
    // typed into the table and then silently not written.
    if (read && !modeMaster && !list[0].inUse())
        list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
    return read;
}
