#include "core/lorawan/LoRaWANGatewayFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"
#include "core/common/XmlFastPaths.h"
#include "core/common/XmlFile.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/GatewayFileWriter.h"

#include <QDir>

namespace {
// Where the devices read go: the whole list, or one device handed on and reused.
class DeviceSink {
public:
    virtual ~DeviceSink() = default;
    // The empty device that slot's element is read into.
    virtual TDeviceLoRa& device(int slot) = 0;
    // Slot's device was read whole.
    virtual void read(int /*slot*/) {}
};

class ListSink : public DeviceSink {
public:
    explicit ListSink(LoRaDeviceList& list)
        : m_list(list)
    {
    }
    TDeviceLoRa& device(int slot) override { return m_list[slot]; }

private:
    LoRaDeviceList& m_list;
};

using Place = GatewayPlace;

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
        if (count <= TDeviceLoRa::kMaxRules)
            return false;
        m_error = tooManyGatewayRules(m_path, at, count);
        return true;
    }

    pugi::xml_attribute find(pugi::xml_node e, const char* name) { return m_cursor.find(e, name); }
    void start(pugi::xml_node e) { m_cursor.start(e); }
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
    // Device values are mostly unique: only rule values go through the cache.
    QString toText(const pugi::xml_attribute& a)
    {
        if (m_inRule)
            return m_texts.get(a.value());
        const char* v = a.value();
        return *v ? QString::fromUtf8(v) : QString();
    }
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
        m_inRule = true;
        if (!requiredFlag(x, gw::Enable, r.FEnable, at) || !required(x, gw::Port, r.FPort, at))
            return false;
        optional(x, gw::StartTest, r.FStartTest);
        optional(x, gw::LenTest, r.FLenTest);
        if (const pugi::xml_attribute a = find(x, gw::HexTest))
            r.FHexTest = isRuleFlagSet(a.value());
        optional(x, gw::ValueTest, r.FValueTest);
        return required(x, gw::StartBit, r.FStartBit, at) && required(x, gw::NumberBits, r.FNumBits, at)
               && required(x, gw::PositionBit, r.FPosBit, at) && required(x, gw::Mnemonic, r.FMnemonic, at);
    }

    bool readDownlink(pugi::xml_node x, TRuleLoRa& r, const Place& at)
    {
        m_inRule = true;
        return requiredFlag(x, gw::Enable, r.FEnable, at) && required(x, gw::Port, r.FPort, at)
               && required(x, gw::StartBit, r.FStartBit, at) && required(x, gw::NumberBits, r.FNumBits, at)
               && requiredFlag(x, gw::OnChange, r.FOnChange, at) && requiredFlag(x, gw::OnCommand, r.FOnCMD, at)
               && requiredFlag(x, gw::OnTimer, r.FOnTimer, at) && required(x, gw::Time, r.FTime, at)
               && required(x, gw::PositionBit, r.FPosBit, at) && required(x, gw::Mnemonic, r.FMnemonic, at);
    }

    bool readDevice(pugi::xml_node e, TDeviceLoRa& d, int number)
    {
        Place at{number};
        start(e);
        m_inRule = false;
        // The device flag is compared as stored: " Y" is not set.
        d.FEnable = isDeviceEnabled(find(e, gw::Enable).value());
        if (!required(e, gw::DeviceEUI, d.FDeviceEUI, at) || !required(e, gw::JoinEUI, d.FJoinEUI, at)
            || !required(e, gw::DeviceName, d.FDeviceName, at) || !required(e, gw::ActivationMethod, d.FActMethod, at)
            || !required(e, gw::NetworkSessionKey, d.FNetSessKey, at)
            || !required(e, gw::ApplicationSessionKey, d.FAppSessKey, at)
            || !required(e, gw::ApplicationKey, d.FAppKey, at) || !required(e, gw::DeviceAddress, d.FDevAdd, at))
            return false;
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
        const qsizetype ups = elementChildCount(up);
        if (tooManyRules(ups, at))
            return false;
        // Room for every rule at once: growing the list step by step moves each rule several times.
        d.UpLinkRules.reserve(d.UpLinkRules.size() + ups);
        for (pugi::xml_node x = up.first_child(); x; x = x.next_sibling()) {
            if (x.type() != pugi::node_element)
                continue;
            ++at.rule;
            start(x);
            // Filled in place; a rule that fails is not kept.
            TRuleLoRa& r = d.UpLinkRules.emplace_back();
            if (!readUplink(x, r, at)) {
                d.UpLinkRules.removeLast();
                return false;
            }
        }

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
        d.DownLinkRules.reserve(d.DownLinkRules.size() + downs);
        for (pugi::xml_node x = down.first_child(); x; x = x.next_sibling()) {
            if (x.type() != pugi::node_element)
                continue;
            ++at.rule;
            start(x);
            TRuleLoRa& r = d.DownLinkRules.emplace_back();
            if (!readDownlink(x, r, at)) {
                d.DownLinkRules.removeLast();
                return false;
            }
        }
        return true;
    }

    Status read(const pugi::xml_document& doc, DeviceSink& sink, bool modeMaster)
    {
        pugi::xml_node devices;
        if (const Status found = gatewayDeviceList(doc, m_path, devices); !found)
            return found;

        int slot = 0;
        for (pugi::xml_node e = devices.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            if (slot == LoRaDeviceList::kSlots)
                return tooManyGatewayDevices(m_path, elementChildCount(devices));
            // The slot is filled in place, so a failing device keeps what it had read.
            if (!readDevice(e, sink.device(slot), slot + 1))
                return m_error;
            sink.read(slot);
            ++slot;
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
    AttributeCursor m_cursor;
    TextCache m_texts;
    bool m_inRule = false;
};
} // namespace

Status Save_Configuration(const QString& path, const LoRaDeviceList& list)
{
    return writeFileAtomicallyInPieces(path, [&list](const FilePieceWriter& write) { writeGatewayFile(list, write); });
}

Status Load_Configuration(const QString& path, LoRaDeviceList& list, bool modeMaster)
{
    if (fileKind(path) == FileKind::Missing) {
        if (!modeMaster)
            list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
        return Status::Ok();
    }
    pugi::xml_document doc;
    if (const Status loaded = loadXmlFile(path, doc, pugi::parse_default); !loaded)
        return loaded;
    ListSink sink(list);
    const Status read = Reader(path).read(doc, sink, modeMaster);
    // END NODE rules live on device 1; without a device in use they would be
    // typed into the table and then silently not written.
    if (read && !modeMaster && !list[0].inUse())
        list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
    return read;
}

namespace {
// One device at a time: its rule lists keep their room for the next device.
class VisitSink : public DeviceSink {
public:
    VisitSink(bool modeMaster, const DeviceVisitor& visit)
        : m_modeMaster(modeMaster)
        , m_visit(visit)
    {
    }

    TDeviceLoRa& device(int /*slot*/) override
    {
        QList<TRuleLoRa> up = std::move(m_device.UpLinkRules);
        QList<TRuleLoRa> down = std::move(m_device.DownLinkRules);
        up.clear();
        down.clear();
        m_device = TDeviceLoRa();
        m_device.UpLinkRules = std::move(up);
        m_device.DownLinkRules = std::move(down);
        return m_device;
    }
    void read(int slot) override
    {
        // An end node reads only device 1, so what is read is all there is.
        if (!m_modeMaster && !m_device.inUse())
            m_device.FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
        m_visit(slot, m_device);
        m_visited = true;
    }
    // The end node's device when the file gave none.
    void finish()
    {
        if (!m_modeMaster && !m_visited) {
            device(0);
            read(0);
        }
    }

private:
    bool m_modeMaster;
    const DeviceVisitor& m_visit;
    TDeviceLoRa m_device;
    bool m_visited = false;
};
} // namespace

Status Visit_Configuration(const QString& path, bool modeMaster, const DeviceVisitor& visit)
{
    VisitSink sink(modeMaster, visit);
    if (fileKind(path) == FileKind::Missing) {
        sink.finish();
        return Status::Ok();
    }
    pugi::xml_document doc;
    if (const Status loaded = loadXmlFile(path, doc, pugi::parse_default); !loaded)
        return loaded;
    const Status read = Reader(path).read(doc, sink, modeMaster);
    if (read)
        sink.finish();
    return read;
}
