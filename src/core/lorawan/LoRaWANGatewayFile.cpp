#include "core/lorawan/LoRaWANGatewayFile.h"

#include "core/app/AppState.h"
#include "core/common/FileRead.h"
#include "core/common/XmlFile.h"

#include <QDir>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// ---- writing ----

class Writer {
public:
    void text(pugi::xml_node element, const char* name, const QString& value)
    {
        // One reused buffer: a fresh QByteArray per attribute would double the save time.
        m_utf8.clear();
        m_utf8.reserve(value.size() * 3);
        for (QChar c : value) {
            if (c.unicode() < 0x80) {
                m_utf8.push_back(static_cast<char>(c.unicode()));
            } else {
                m_utf8.clear();
                const QByteArray all = value.toUtf8();
                m_utf8.assign(all.constData(), static_cast<size_t>(all.size()));
                break;
            }
        }
        element.append_attribute(name).set_value(m_utf8.data(), m_utf8.size());
    }
    static void flag(pugi::xml_node element, const char* name, bool value)
    {
        element.append_attribute(name).set_value(value ? "Y" : "N");
    }

private:
    std::string m_utf8;
};

void writeDevice(Writer& w, pugi::xml_node list, const TDeviceLoRa& d)
{
    pugi::xml_node e = list.append_child("LoRaWAN_Device");
    Writer::flag(e, "Enable", d.FEnable);
    w.text(e, "DeviceEUI", d.FDeviceEUI);
    w.text(e, "JoinEUI", d.FJoinEUI);
    w.text(e, "DeviceName", d.FDeviceName);
    w.text(e, "ActivationMethod", d.FActMethod);
    w.text(e, "NetworkSessionKey", d.FNetSessKey);
    w.text(e, "ApplicationSessionKey", d.FAppSessKey);
    w.text(e, "ApplicationKey", d.FAppKey);
    w.text(e, "DeviceAddress", d.FDevAdd);
    w.text(e, "Class", d.FClassLoRa);
    w.text(e, "DiagTimeOut", d.FDiagTimeOut);
    w.text(e, "RX2_Datarate", d.FRX2Datarate);
    w.text(e, "Mnemonic", d.FMnemonic);

    pugi::xml_node rules = e.append_child("LoRaWAN_Rules");
    pugi::xml_node up = rules.append_child("LoRaWAN_UpLink_Rules");
    for (const TRuleLoRa& r : d.UpLinkRules) {
        pugi::xml_node x = up.append_child("Rule");
        Writer::flag(x, "Enable", r.FEnable);
        w.text(x, "Port", r.FPort);
        w.text(x, "StartTest", r.FStartTest);
        w.text(x, "LenTest", r.FLenTest);
        Writer::flag(x, "HexTest", r.FHexTest);
        w.text(x, "ValueTest", r.FValueTest);
        w.text(x, "StartBit", r.FStartBit);
        w.text(x, "NumberBits", r.FNumBits);
        w.text(x, "PositionBit", r.FPosBit);
        w.text(x, "Mnemonic", r.FMnemonic);
    }
    pugi::xml_node down = rules.append_child("LoRaWAN_DownLink_Rules");
    for (const TRuleLoRa& r : d.DownLinkRules) {
        pugi::xml_node x = down.append_child("Rule");
        Writer::flag(x, "Enable", r.FEnable);
        w.text(x, "Port", r.FPort);
        w.text(x, "StartBit", r.FStartBit);
        w.text(x, "NumberBits", r.FNumBits);
        Writer::flag(x, "OnChange", r.FOnChange);
        Writer::flag(x, "OnCommand", r.FOnCMD);
        Writer::flag(x, "OnTimer", r.FOnTimer);
        w.text(x, "Time", r.FTime);
        w.text(x, "PositionBit", r.FPosBit);
        w.text(x, "Mnemonic", r.FMnemonic);
    }
}

// ---- reading ----

// Where a reading error happened, for its text.
struct Place {
    int device = 0;          // 1-based, 0: not in a device
    const char* direction = nullptr; // "uplink" / "downlink"
    int rule = 0;            // 1-based

    QString describe() const
    {
        QString s;
        if (device > 0)
            s = QStringLiteral("device %1").arg(device);
        if (direction)
            s += QStringLiteral(", %1 rule %2").arg(QLatin1String(direction)).arg(rule);
        return s;
    }
};

// Rules repeat the same short values (ports, sizes, positions) thousands of
// times: one shared copy of each saves an allocation per attribute. Texts are
// implicitly shared, so a later edit of one field does not touch the others.
// The table is kept small so that it stays in the processor's cache.
class TextCache {
public:
    TextCache() : m_slots(kSlots) {}

    QString get(const char* v)
    {
        if (!*v)
            return {};
        // Up to 15 bytes and the length packed into two words; longer texts are not cached.
        uint64_t lo = 0, hi = 0;
        size_t n = 0;
        for (; v[n] && n < 8; ++n)
            lo |= static_cast<uint64_t>(static_cast<unsigned char>(v[n])) << (8 * n);
        for (; v[n] && n < kMaxLength; ++n)
            hi |= static_cast<uint64_t>(static_cast<unsigned char>(v[n])) << (8 * (n - 8));
        if (v[n])
            return QString::fromUtf8(v);
        hi |= static_cast<uint64_t>(n) << 56; // never 0 in a used slot

        uint64_t h = (lo ^ (hi * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 31;
        for (size_t probe = 0; probe < kMaxProbes; ++probe) {
            Slot& slot = m_slots[(h + probe) & (kSlots - 1)];
            if (slot.lo == lo && slot.hi == hi)
                return slot.text;
            if (slot.hi == 0) {
                slot.lo = lo;
                slot.hi = hi;
                slot.text = QString::fromUtf8(v, static_cast<qsizetype>(n));
                return slot.text;
            }
        }
        return QString::fromUtf8(v, static_cast<qsizetype>(n));
    }

private:
    static constexpr size_t kMaxLength = 15;
    static constexpr size_t kSlots = 2048; // a power of two
    static constexpr size_t kMaxProbes = 4;
    struct Slot {
        uint64_t lo = 0;
        uint64_t hi = 0;
        QString text;
    };
    std::vector<Slot> m_slots;
};

class Reader {
public:
    explicit Reader(const QString& path) : m_path(QDir::toNativeSeparators(path)) {}

    Status missingElement(const char* name, const char* parent, const Place& at) const
    {
        QString where = QStringLiteral("in \"%1\"").arg(QLatin1String(parent));
        if (at.device > 0)
            where += QStringLiteral(" of ") + at.describe();
        return Status::Fail(QStringLiteral("%1: required element \"%2\" is missing %3")
                                .arg(m_path, QLatin1String(name), where));
    }
    Status missingAttribute(const char* name, const Place& at) const
    {
        return Status::Fail(QStringLiteral("%1: %2: required attribute \"%3\" is missing")
                                .arg(m_path, at.describe(), QLatin1String(name)));
    }
    Status tooManyDevices(qsizetype count) const
    {
        return Status::Fail(QStringLiteral("%1: %2 devices, more than the %3 allowed")
                                .arg(m_path)
                                .arg(count)
                                .arg(LoRaDeviceList::kSlots));
    }
    // The editor's tables have no row for more: they would be lost on the next save.
    bool tooManyRules(qsizetype count, const Place& at)
    {
        if (count <= TDeviceLoRa::kMaxRules)
            return false;
        m_error = Status::Fail(QStringLiteral("%1: %2: %3 %4 rules, more than the %5 allowed")
                                   .arg(m_path, Place{at.device}.describe())
                                   .arg(count)
                                   .arg(QLatin1String(at.direction))
                                   .arg(TDeviceLoRa::kMaxRules));
        return true;
    }

    // Attributes are looked up by name, but files are written in a fixed order:
    // try the attribute after the previous one first.
    pugi::xml_attribute find(pugi::xml_node e, const char* name)
    {
        if (m_next && sameName(m_next.name(), name)) {
            const pugi::xml_attribute a = m_next;
            m_next = a.next_attribute();
            return a;
        }
        const pugi::xml_attribute a = e.attribute(name);
        if (a)
            m_next = a.next_attribute();
        return a;
    }
    void start(pugi::xml_node e) { m_next = e.first_attribute(); }
    static bool sameName(const char* a, const char* b)
    {
        while (*a && *a == *b)
            ++a, ++b;
        return *a == *b;
    }
    // Element children: the rules or devices a list holds.
    static qsizetype childCount(pugi::xml_node parent)
    {
        qsizetype n = 0;
        for (pugi::xml_node x = parent.first_child(); x; x = x.next_sibling())
            n += x.type() == pugi::node_element;
        return n;
    }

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
    // Rule flags are forgiving: " y " counts as set.
    static bool ruleFlag(const pugi::xml_attribute& a)
    {
        const char* v = a.value();
        // Plain ASCII (the usual case) is decided here, other text the slow way.
        for (const char* p = v; *p; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80)
                return QString::fromUtf8(v).trimmed().toUpper() == QLatin1String("Y");
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (blank(*v))
            ++v;
        if (*v != 'Y' && *v != 'y')
            return false;
        ++v;
        while (blank(*v))
            ++v;
        return *v == 0;
    }
    bool requiredFlag(pugi::xml_node e, const char* name, bool& field, const Place& at)
    {
        const pugi::xml_attribute a = find(e, name);
        if (!a) {
            m_error = missingAttribute(name, at);
            return false;
        }
        field = ruleFlag(a);
        return true;
    }
    bool readUplink(pugi::xml_node x, TRuleLoRa& r, const Place& at)
    {
        m_inRule = true;
        if (!requiredFlag(x, "Enable", r.FEnable, at) || !required(x, "Port", r.FPort, at))
            return false;
        optional(x, "StartTest", r.FStartTest);
        optional(x, "LenTest", r.FLenTest);
        if (const pugi::xml_attribute a = find(x, "HexTest"))
            r.FHexTest = ruleFlag(a);
        optional(x, "ValueTest", r.FValueTest);
        return required(x, "StartBit", r.FStartBit, at) && required(x, "NumberBits", r.FNumBits, at)
               && required(x, "PositionBit", r.FPosBit, at) && required(x, "Mnemonic", r.FMnemonic, at);
    }

    bool readDownlink(pugi::xml_node x, TRuleLoRa& r, const Place& at)
    {
        m_inRule = true;
        return requiredFlag(x, "Enable", r.FEnable, at) && required(x, "Port", r.FPort, at)
               && required(x, "StartBit", r.FStartBit, at) && required(x, "NumberBits", r.FNumBits, at)
               && requiredFlag(x, "OnChange", r.FOnChange, at) && requiredFlag(x, "OnCommand", r.FOnCMD, at)
               && requiredFlag(x, "OnTimer", r.FOnTimer, at) && required(x, "Time", r.FTime, at)
               && required(x, "PositionBit", r.FPosBit, at) && required(x, "Mnemonic", r.FMnemonic, at);
    }

    bool readDevice(pugi::xml_node e, TDeviceLoRa& d, int number)
    {
        Place at{number};
        start(e);
        m_inRule = false;
        // The device flag is compared as stored: " Y" is not set.
        d.FEnable = std::strcmp(find(e, "Enable").value(), "Y") == 0;
        if (!required(e, "DeviceEUI", d.FDeviceEUI, at) || !required(e, "JoinEUI", d.FJoinEUI, at)
            || !required(e, "DeviceName", d.FDeviceName, at) || !required(e, "ActivationMethod", d.FActMethod, at)
            || !required(e, "NetworkSessionKey", d.FNetSessKey, at)
            || !required(e, "ApplicationSessionKey", d.FAppSessKey, at)
            || !required(e, "ApplicationKey", d.FAppKey, at) || !required(e, "DeviceAddress", d.FDevAdd, at))
            return false;
        optional(e, "Class", d.FClassLoRa);
        optional(e, "DiagTimeOut", d.FDiagTimeOut);
        optional(e, "RX2_Datarate", d.FRX2Datarate);
        if (!required(e, "Mnemonic", d.FMnemonic, at))
            return false;

        const pugi::xml_node rules = e.child("LoRaWAN_Rules");
        if (!rules) {
            m_error = missingElement("LoRaWAN_Rules", "LoRaWAN_Device", at);
            return false;
        }
        const pugi::xml_node up = rules.child("LoRaWAN_UpLink_Rules");
        if (!up) {
            m_error = missingElement("LoRaWAN_UpLink_Rules", "LoRaWAN_Rules", at);
            return false;
        }
        at.direction = "uplink";
        const qsizetype ups = childCount(up);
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
        const pugi::xml_node down = rules.child("LoRaWAN_DownLink_Rules");
        if (!down) {
            m_error = missingElement("LoRaWAN_DownLink_Rules", "LoRaWAN_Rules", at);
            return false;
        }
        at.direction = "downlink";
        const qsizetype downs = childCount(down);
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

    Status read(const pugi::xml_document& doc, LoRaDeviceList& list, bool modeMaster)
    {
        pugi::xml_node root;
        for (pugi::xml_node n = doc.first_child(); n && !root; n = n.next_sibling())
            if (n.type() == pugi::node_element && std::strcmp(n.name(), "LoRaWAN_Gateway") == 0)
                root = n;
        if (!root)
            return Status::Fail(QStringLiteral("%1: required element \"LoRaWAN_Gateway\" is missing").arg(m_path));
        const pugi::xml_node devices = root.child("LoRaWAN_Devices_List");
        if (!devices)
            return missingElement("LoRaWAN_Devices_List", "LoRaWAN_Gateway", Place{});

        int slot = 0;
        for (pugi::xml_node e = devices.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            if (slot == LoRaDeviceList::kSlots)
                return tooManyDevices(childCount(devices));
            // The slot is filled in place, so a failing device keeps what it had read.
            if (!readDevice(e, list[slot], slot + 1))
                return m_error;
            ++slot;
            if (!modeMaster) {
                // An end node carries one device, but the build refuses a file that holds more
                // than the editor has room for in either mode: so does the check.
                if (const qsizetype count = childCount(devices); count > LoRaDeviceList::kSlots)
                    return tooManyDevices(count);
                break;
            }
        }
        return Status::Ok();
    }

private:
    QString m_path;
    Status m_error;
    pugi::xml_attribute m_next;
    TextCache m_texts;
    bool m_inRule = false;
};
} // namespace

Status Save_Configuration(const QString& path, const LoRaDeviceList& list)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("LoRaWAN_Gateway");
    doc.append_child(pugi::node_comment)
        .set_value(QStringLiteral("SW_VERSION = %1").arg(QLatin1String(kSwVersion)).toUtf8().constData());
    pugi::xml_node devices = root.append_child("LoRaWAN_Devices_List");
    Writer w;
    // Every device in use, gaps skipped: a gap must not lose the devices after it.
    for (const TDeviceLoRa& d : list)
        if (d.inUse())
            writeDevice(w, devices, d);
    return saveXmlFile(path, doc);
}

Status Load_Configuration(const QString& path, LoRaDeviceList& list, bool modeMaster)
{
    if (fileKind(path) == FileKind::Missing) {
        if (!modeMaster)
            list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
        return Status::Ok();
    }
    // Parsed in place: the document points into `bytes`, which saves a copy of the file.
    QByteArray bytes;
    if (const Status read = readRegularFile(path, bytes); !read)
        return read;
    const bool plain = plainUtf8(bytes); // asked before the parser rewrites the bytes
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer_inplace(bytes.data(), static_cast<size_t>(bytes.size()));
    if (!r)
        return Status::Fail(QStringLiteral("%1: %2 at offset %3")
                                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(r.description()))
                                .arg(r.offset));
    if (!plain)
        if (const Status text = checkUtf8Text(doc, path); !text)
            return text;
    const Status read = Reader(path).read(doc, list, modeMaster);
    // END NODE rules live on device 1; without a device in use they would be
    // typed into the table and then silently not written.
    if (read && !modeMaster && !list[0].inUse())
        list[0].FDeviceEUI = QLatin1String(kEndNodePlaceholderEUI);
    return read;
}
