/*
 * Reads the communication settings XML into three targets: the gateway parameter block, the
 * LoRaWAN parameter set and the LoRaWAN header fields. Elements wraps the root and looks up each
 * child by the name parGenElementName gives its id, turning a missing or blank element into a
 * default. readParamBlock fills the network and serial fields and cannot fail. readLoRaWAN fills
 * the mode, band, server and rate settings, and for an end node it calls readEndNode, which reads
 * the EUIs and keys and fails on a bad hexadecimal text. The path overload loads the file and
 * hands the document to the second overload.
 */
#include "core/image/ParGenReader.h"

#include "core/comm/BandLists.h"
#include "core/comm/NetworkServerDefaults.h"
#include "core/comm/ParGenElements.h"
#include "core/common/IntConv.h"
#include "core/common/XmlFile.h"
#include "core/image/ImageConversions.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParamBlock.h"

#include <algorithm>
#include <cstring>
#include <span>

TLoRaWAN_ParGen TLoRaWAN_ParGen::defaults()
{
    TLoRaWAN_ParGen p;
    p.ModeMaster = true;
    p.RF_Band = 0;
    p.Server_Add = QString::fromLatin1(kDefaultNetworkServerHost);
    p.Server_Port_Up = QString::fromLatin1(kDefaultNetworkServerPortUp);
    p.Server_Port_Down = QString::fromLatin1(kDefaultNetworkServerPortDown);
    p.KA_Interval = QString::fromLatin1(kDefaultKeepAliveInterval);
    p.NetworkType = QStringLiteral("false");
    return p;
}

namespace {
using E = ParGenElementId;

// The elements by the names of the editor's table; the defaults here are the builder's own.
class Elements {
public:
    explicit Elements(pugi::xml_node root)
        : m_root(root)
    {
    }

    // A missing child gives a null node, which every accessor below treats as absent.
    pugi::xml_node node(E id) const { return m_root.child(parGenElementName(id)); }
    bool has(E id) const { return bool(node(id)); }
    // The element's text; empty when it is missing.
    QString text(E id) const { return QString::fromUtf8(value(node(id))); }
    bool isSet(E id) const
    {
        const pugi::xml_node n = node(id);
        return n && isSetFlagText(value(n));
    }
    int32_t integer(E id, int32_t def) const
    {
        const pugi::xml_node n = node(id);
        // A missing element gives `def`; a present one is converted by StrToIntDef with the same
        // fallback.
        return n ? StrToIntDef(QString::fromUtf8(value(n)), def) : def;
    }
    uint8_t octet(E id, int32_t def) const { return Octet(integer(id, def)); }
    // Four numbered elements from `first`.
    void octets(ParamBlock& block, ParamField field, E first, const uint8_t defs[4]) const
    {
        // Each octet falls back to its own default on its own, so an address given only in part
        // mixes file octets with default octets.
        block.setOctets(field, octet(parGenOctet(first, 0), defs[0]), octet(parGenOctet(first, 1), defs[1]),
                        octet(parGenOctet(first, 2), defs[2]), octet(parGenOctet(first, 3), defs[3]));
    }

private:
    // A lone text of blanks is kept only by the form's reading of the file;
    // read either way, it counts as no text.
    static const char* value(pugi::xml_node n)
    {
        // Returns "" only when the whole content is a single text node made of blanks, or an empty
        // one; "  \n" gives "". Any other content goes through child_value().
        const pugi::xml_node text = n.first_child();
        if (text.type() == pugi::node_pcdata && !text.next_sibling()
            && std::strspn(text.value(), " \t\r\n") == std::strlen(text.value()))
            return "";
        return n.child_value();
    }

    pugi::xml_node m_root;
};

void readParamBlock(const Elements& e, ParamBlock& block)
{
    // The format version is fixed; the file does not supply it.
    block.setBytes(PF_FormatVersion, QByteArray("1.001"));

    // Room for a terminating zero.
    block.setBytes(PF_HostName, narrowText(QStringView(e.text(E::Eth_Conn_Device_Name)).left(31)));

    block.setNumber(PF_DhcpFlags, e.isSet(E::Eth_Conn_DHCP_Cable) ? 1 : 0);

    // With DNS off, both DNS fields keep what the block already held, which is zero after Reset().
    if (e.isSet(E::Eth_Conn_Enable_DNS)) {
        static const uint8_t priDef[4] = {8, 8, 8, 8};
        static const uint8_t secDef[4] = {8, 8, 4, 4};
        e.octets(block, PF_PrimaryDns, E::Eth_Conn_Primary_DNS1, priDef);
        e.octets(block, PF_SecondaryDns, E::Eth_Conn_Secondary_DNS1, secDef);
    }

    static const uint8_t ipDef[4] = {192, 168, 0, 10};
    static const uint8_t smDef[4] = {255, 255, 255, 0};
    static const uint8_t gatDef[4] = {192, 168, 0, 1};
    e.octets(block, PF_DeviceIp, E::Ethernet_IP1, ipDef);
    e.octets(block, PF_SubnetMask, E::Ethernet_SM1, smDef);
    e.octets(block, PF_GatewayIp, E::Ethernet_GAT1, gatDef);
    if (!e.isSet(E::Ethernet_EN_GAT))
        block.setOctets(PF_GatewayIp, 255, 255, 255, 255);

    // The file stores the list index: 0 is RS232, which the device codes as 1.
    block.setNumber(PF_SerialInterface,
                    !e.has(E::SERIAL_SERIAL) || e.text(E::SERIAL_SERIAL) == QLatin1String("0") ? 1 : 0);

    static const uint32_t bauds[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // A missing element or unparsable text gives index 7, which is 115200. A parsed index outside
    // 0..7, such as 9, gives 9600.
    const int32_t baudIndex = e.integer(E::SERIAL_BAUDRATE, 7);
    block.setNumber(PF_SerialBaudRate, baudIndex >= 0 && baudIndex < 8 ? bauds[baudIndex] : 9600);

    block.setNumber(PF_SerialParity, e.octet(E::SERIAL_PARITY, 0));
    const uint8_t stop = e.octet(E::SERIAL_STOPBITS, 0);
    // Index 1 becomes 2, matching the layout's "0 one, 2 two"; every other value is stored as
    // read.
    block.setNumber(PF_SerialStopBits, stop == 1 ? 2 : stop);
    block.setNumber(PF_SerialDataBits, 8);
}

struct HexElement {
    E id;
    HexForm form;
    uint8_t* out;
};

// A missing element counts as an empty text: all-zero bytes.
Status hexElement(const Elements& e, E id, HexForm form, uint8_t* out)
{
    // An empty fault text means the conversion succeeded; the element name is passed so a fault
    // can name it.
    const QString fault = hexValueInto(QLatin1String(parGenElementName(id)), e.text(id), form, out);
    return fault.isEmpty() ? Status::Ok() : Status::Fail(fault);
}

Status readEndNode(const Elements& e, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    infos.Adaptive_DataRate = e.octet(E::LoRaWAN_Adaptive_DataRate, 0);
    const QString rate = e.text(E::LoRaWAN_DataRate);
    const qsizetype dash = rate.indexOf(QLatin1Char('-'));
    infos.DataRate = dash < 0 ? 0 : Octet(StrToIntDef(rate.left(dash).trimmed(), 0));
    infos.Transmission_Type = e.text(E::LoRaWAN_Transmission_Type) == QLatin1String("Confirmed") ? 1 : 0;

    // Clears these fields first, so those the chosen method does not read are zero rather than
    // left over from earlier contents.
    par.JoinEUI.fill(0);
    par.DevNAME.fill(0);
    par.NwkSKey.fill(0);
    par.AppSKey.fill(0);
    par.AppKey.fill(0);
    par.Activation_method = 0;

    // The JoinEUI is read for both methods. A failure returns at once, leaving the class and the
    // keys after it unread.
    if (const Status st = hexElement(e, E::LoRaWAN_Join_EUI, kEuiHex, par.JoinEUI.data()); !st)
        return st;
    const bool otaa = isOtaaMethod(e.text(E::LoRaWAN_Activation_Method));
    par.Activation_method = otaa ? 1 : 0;
    // Over the air the device needs the application key only; else its address and session keys.
    const HexElement otaaKeys[] = {{E::LoRaWAN_Application_Key, kKeyHex, par.AppKey.data()}};
    const HexElement abpKeys[] = {{E::LoRaWAN_Device_Address, kAddressHex, par.Dev_Address.data()},
                                  {E::LoRaWAN_Network_Session_Key, kKeyHex, par.NwkSKey.data()},
                                  {E::LoRaWAN_Application_Session_Key, kKeyHex, par.AppSKey.data()}};
    // Only the selected method's elements are read, and the first bad one ends the read with its
    // fault.
    for (const HexElement& k : otaa ? std::span<const HexElement>(otaaKeys) : std::span<const HexElement>(abpKeys))
        if (const Status st = hexElement(e, k.id, k.form, k.out); !st)
            return st;

    const QString cls = e.text(E::LoRaWAN_Class).trimmed().toUpper();
    // "B" gives 1 and "C" gives 2, in any case and with blanks trimmed. Every other text, an empty
    // one included, gives 0.
    par.LoRaWAN_Class = cls == QLatin1String("B") ? 1 : cls == QLatin1String("C") ? 2 : 0;
    return Status::Ok();
}

Status readLoRaWAN(const Elements& e, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    par.ModeMaster = !isEndNodeMode(e.text(E::LoRaWAN_Mode));

    // A band text not in the list makes indexOf return −1, which is clamped to index 0.
    par.RF_Band = std::max(0, int(bands::names().indexOf(e.text(E::LoRaWAN_RF_Band))));
    infos.RF_Band = static_cast<uint8_t>(par.RF_Band);

    infos.position_diagnostic = static_cast<uint32_t>(e.integer(E::LoRaWAN_Diagostic_Position, 0));

    const TLoRaWAN_ParGen def = TLoRaWAN_ParGen::defaults();
    // Only a missing element takes the default; a present but empty one yields an empty text.
    const auto textOr = [&](E id, const QString& fallback) { return e.has(id) ? e.text(id) : fallback; };
    if (par.ModeMaster) {
        infos.opzioni_funzionamento = 0x1111;
        par.Server_Add = textOr(E::LoRaWAN_Server_Address, def.Server_Add);
        par.Server_Port_Up = textOr(E::LoRaWAN_Server_Port_Up, def.Server_Port_Up);
        par.Server_Port_Down = textOr(E::LoRaWAN_Server_Port_Down, def.Server_Port_Down);
        par.KA_Interval = textOr(E::LoRaWAN_KeepAlive_Interval, def.KA_Interval);
    } else {
        infos.opzioni_funzionamento = 0x2100;
        par.Server_Add = def.Server_Add;
        par.Server_Port_Up = def.Server_Port_Up;
        par.Server_Port_Down = def.Server_Port_Down;
        par.KA_Interval = def.KA_Interval;
    }
    // Only "PUBLIC", in any case and trimmed, gives "true"; a missing element gives "false".
    par.NetworkType = e.text(E::LoRaWAN_Network_Type).trimmed().toUpper() == QLatin1String("PUBLIC")
                          ? QStringLiteral("true")
                          : QStringLiteral("false");
    // A master keeps the keys and EUIs that `par` already held.
    if (!par.ModeMaster) {
        const Status st = readEndNode(e, par, infos);
        if (!st)
            return st;
    }

    infos.position_diagnostic = static_cast<uint32_t>(e.integer(E::LoRaWAN_Diagostic_Position, 0));
    infos.DataRate = static_cast<uint8_t>(dataRateIndex(e.text(E::LoRaWAN_RX2_Datarate), par.RF_Band, 0));
    // The sub-band defaults to 1 when the element is missing or its text is unparsable.
    infos.Freq_SubBand = e.octet(E::LoRaWAN_Frequency_Sub_Band, 1);
    return Status::Ok();
}
} // namespace

Status Read_ParGen(const QString& path, ParamBlock& block, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    pugi::xml_document doc;
    bool present = false;
    // A missing file returns the Ok status with `present` false, leaving all three targets as they
    // were. A load failure is returned as it is.
    if (const Status loaded = loadProjectXmlFile(path, doc, present, pugi::parse_default); !loaded || !present)
        return loaded;
    return Read_ParGen(doc, block, par, infos);
}

Status Read_ParGen(const pugi::xml_document& doc, ParamBlock& block, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos)
{
    // A document without an element changes nothing, just like a missing file.
    const pugi::xml_node root = firstElement(doc);
    if (!root) // nothing read: as a missing file
        return Status::Ok();
    const Elements e(root);
    // The block is filled first, so a LoRaWAN failure still leaves the block fields already read.
    readParamBlock(e, block);
    return readLoRaWAN(e, par, infos);
}
