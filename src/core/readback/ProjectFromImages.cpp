/*
 * Rebuilds a configuration's two files from inspected device images. projectFromImages first
 * refuses images that are not a gateway's, that name an unknown band, or whose packet forwarder
 * text lacks the five server lines. readParGen then fills the ParGen form from the parameter
 * block, the tables header and those server values, and readDevices rebuilds the device list and
 * its rules. What the images cannot tell goes into notHeld, one line per item, prefixed with the
 * file it belongs to. writeProjectFiles writes the result.
 */
#include "core/readback/ProjectFromImages.h"

#include "core/comm/BandLists.h"
#include "core/comm/ParGenElements.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageConversions.h"
#include "core/image/ImageReport.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr uint32_t kGatewayMode = 0x1111;
// Bands 0 to kBandCount - 1 are accepted.
constexpr int kBandCount = 4;

// Text up to the first zero, or all `count` bytes when there is none.
QString latin1Text(const uint8_t* bytes, int count)
{
    const int n = int(std::find(bytes, bytes + count, uint8_t(0)) - bytes);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}

// Octet i of a four-byte field, in the order it is stored in the block.
QString octetText(const ParamBlock& block, ParamField field, int i)
{
    return QString::number(block.data()[kParamBlockLayout[field].offset + i]);
}

// The four names take the field's four octets in order.
void setOctets(ParGenForm& form, const std::array<const char*, 4>& names, const ParamBlock& block, ParamField field)
{
    for (int i = 0; i < 4; ++i)
        form.field(names[size_t(i)]).text = octetText(block, field, i);
}

// index becomes -1 when the text is not among the items. The return value says whether it was
// found.
bool selectText(FormField& f, const QString& text)
{
    f.index = int(f.items.indexOf(text));
    return f.index >= 0;
}

// The values the packet forwarder text was made from: the network server and
// whether the network is public. Its other lines follow from the band alone.
struct ForwarderValues {
    QString server;
    QString portUp;
    QString portDown;
    QString keepAlive;
    bool isPublic = false;
};

// Only lines shaped "key": value, ending in a comma, match; the lazy capture stops before that
// comma. found counts matching lines, so true needs five of them.
bool forwarderValues(const QByteArray& conf, ForwarderValues& out)
{
    static const QRegularExpression line(QStringLiteral(
        R"re(^\s*"(server_address|serv_port_up|serv_port_down|keepalive_interval|lorawan_public)"\s*:\s*(.*?),\s*$)re"));
    int found = 0;
    for (const QByteArray& raw : conf.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        const QString key = m.captured(1);
        const QString value = m.captured(2);
        if (key == QLatin1String("server_address")) {
            // The text is stored as a JSON string: let the JSON reader undo its escapes.
            const QJsonDocument doc = QJsonDocument::fromJson(('[' + value + ']').toLatin1());
            if (!doc.isArray() || !doc.array().at(0).isString())
                return false;
            out.server = doc.array().at(0).toString();
        } else if (key == QLatin1String("serv_port_up")) {
            out.portUp = value;
        } else if (key == QLatin1String("serv_port_down")) {
            out.portDown = value;
        } else if (key == QLatin1String("keepalive_interval")) {
            out.keepAlive = value;
        } else {
            // Only the exact value true makes the network public.
            out.isPublic = value == QLatin1String("true");
        }
        ++found;
    }
    return found == 5;
}

void readParGen(const ParamBlock& block, const TLoRaWAN_Infos& h, const ForwarderValues& fw, ProjectFromImages& out)
{
    ParGenForm& form = out.parGen;
    // Fields not set below keep these defaults.
    ParGenFile::applyDefaults(form);
    QStringList notHeld;
    using E = ParGenElementId;
    const auto name = [](E id) { return QString::fromLatin1(parGenElementName(id)); };

    form.field(pg::Device_Name).text = latin1Text(block.data() + kParamBlockLayout[PF_HostName].offset,
                                                  kParamBlockLayout[PF_HostName].width);
    // Bit 0 of the DHCP flags.
    form.field(pg::DHCP_Cable).checked = (block.number(PF_DhcpFlags) & 1) != 0;
    // DNS off leaves both addresses zero.
    const bool dns = block.number(PF_PrimaryDns) != 0 || block.number(PF_SecondaryDns) != 0;
    form.field(pg::Enable_DNS).checked = dns;
    if (dns) {
        setOctets(form, pg::Pri_DNS, block, PF_PrimaryDns);
        setOctets(form, pg::Sec_DNS, block, PF_SecondaryDns);
    } else {
        notHeld << QStringLiteral("%1, %2: the DNS servers of a gateway without DNS")
                       .arg(name(E::Eth_Conn_Primary_DNS1), name(E::Eth_Conn_Secondary_DNS1));
    }

    form.field(pg::Mode).select(0);
    form.field(pg::RF_Band).select(h.RF_Band);
    // Called after the band is selected and before the RX2 data rate is looked up by its text
    // among the field's items.
    form.Change_LoRaWAN_DataRate();
    form.field(pg::Server_Address).text = fw.server;
    form.field(pg::Server_Port_Up).text = fw.portUp;
    form.field(pg::Server_Port_Down).text = fw.portDown;
    form.field(pg::KeepAlive).text = fw.keepAlive;
    // With band 3 the network type is left at its default, and the reason is noted.
    if (h.RF_Band == 3)
        notHeld << QStringLiteral("%1: AS923 networks are always public").arg(name(E::LoRaWAN_Network_Type));
    else
        form.field(pg::Network_Type).select(fw.isPublic ? 1 : 0);
    // Read as signed so that a negative position is shown as such.
    form.field(pg::Diag_Pos).text = QString::number(int32_t(h.position_diagnostic));
    selectText(form.field(pg::RX2_Datarate), dataRateName(h.DataRate, h.RF_Band));
    // The stored sub-band counts from 1 and the list from 0. Example: Freq_SubBand 2 selects entry
    // 1.
    form.field(pg::FreqSubBand).select(h.Freq_SubBand - 1);
    notHeld << QStringLiteral("%1 and the end-node settings from %2 to %3: a gateway does not use them")
                   .arg(name(E::LoRaWAN_DataRate), name(E::LoRaWAN_Adaptive_DataRate), name(E::LoRaWAN_Class));

    // Interface 1 selects entry 0; any other value selects entry 1.
    form.field(pg::Serial_Serial).select(block.number(PF_SerialInterface) == 1 ? 0 : 1);
    static const uint32_t bauds[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // The stored rate's position in the table is the entry selected. Example: 9600 selects entry
    // 3.
    const uint32_t* baud = std::find(std::begin(bauds), std::end(bauds), block.number(PF_SerialBaudRate));
    form.field(pg::Serial_Baudrate).select(int(baud - bauds));
    form.field(pg::Serial_Parity).select(int(block.number(PF_SerialParity)));
    // Two stop bits select entry 1; anything else selects entry 0.
    form.field(pg::Serial_StopBits).select(block.number(PF_SerialStopBits) == 2 ? 1 : 0);

    setOctets(form, pg::Ethernet_IP, block, PF_DeviceIp);
    setOctets(form, pg::Ethernet_SM, block, PF_SubnetMask);
    // No default gateway is stored as 255.255.255.255.
    const bool gateway = block.number(PF_GatewayIp) != 0xFFFFFFFFu;
    form.field(pg::Ethernet_En_GAT).checked = gateway;
    if (gateway)
        setOctets(form, pg::Ethernet_GAT, block, PF_GatewayIp);
    else
        notHeld << QStringLiteral("%1: the address of a default gateway that is off").arg(name(E::Ethernet_GAT1));

    // Each note is prefixed with the ParGen file's name.
    for (const QString& line : notHeld)
        out.notHeld << ProjectLayout::parGenFileName() + QStringLiteral(" ") + line;
}

// Example: the bytes A and B stay "AB" with hex false. The bytes 0x01 and 0xFF give "01FF" with
// hex true. An empty value stays text.
QString testValueText(const QByteArray& bytes, bool& hex)
{
    // Characters where the file can hold them as they are, else hexadecimal.
    hex = !std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    return hex ? QString::fromLatin1(bytes.toHex().toUpper()) : QString::fromLatin1(bytes);
}

// kNoTest leaves the start and length of the test empty.
TRuleLoRa uplinkRule(const TLoRaWAN_Rule& r)
{
    TRuleLoRa u;
    u.FPort = QString::number(r.port);
    u.FStartTest = r.start_test == kNoTest ? QString() : QString::number(r.start_test);
    u.FLenTest = r.len_test == kNoTest ? QString() : QString::number(r.len_test);
    u.FValueTest = testValueText(r.data_test, u.FHexTest);
    u.FStartBit = QString::number(r.byte_offset_frame);
    u.FNumBits = QString::number(r.num_bytes);
    u.FPosBit = QString::number(r.byte_offset_memory);
    return u;
}

// The option bits become the three send flags. The poll time is read as signed.
TRuleLoRa downlinkRule(const TLoRaWAN_Rule& r)
{
    TRuleLoRa d;
    d.FPort = QString::number(r.port);
    d.FStartBit = QString::number(r.byte_offset_frame);
    d.FNumBits = QString::number(r.num_bytes);
    d.FOnChange = r.options & kRuleOnChange;
    d.FOnCMD = r.options & kRuleOnCommand;
    d.FOnTimer = r.options & kRuleOnTimer;
    d.FTime = QString::number(int32_t(r.time_poll));
    d.FPosBit = QString::number(r.byte_offset_memory);
    return d;
}

// EUIs and the address are written with their bytes reversed; keys are written in stored order.
// Only the class C bit is kept, so any other class becomes A.
TDeviceLoRa device(const TLoRaWAN_Device& x, int band)
{
    TDeviceLoRa d;
    d.FDeviceEUI = reversedHexText(x.DevEUI.data(), 8);
    d.FJoinEUI = reversedHexText(x.JoinEUI.data(), 8);
    d.FDeviceName = latin1Text(x.DevNAME.data(), 16);
    d.FActMethod = QString::fromLatin1(x.options & kDeviceOtaa ? kActMethodOTAA : kActMethodABP);
    d.FNetSessKey = hexText(x.NwkSKey.data(), 16);
    d.FAppSessKey = hexText(x.AppSKey.data(), 16);
    d.FAppKey = hexText(x.AppKey.data(), 16);
    d.FDevAdd = reversedHexText(x.DevADDR.data(), 4);
    d.FClassLoRa = x.options & kDeviceClassC ? QStringLiteral("C") : QStringLiteral("A");
    d.FDiagTimeOut = QString::number(x.timeout);
    d.FRX2Datarate = dataRateName(x.DL_settings, band);
    return d;
}

Status readDevices(const TLoRaWAN_Infos& h, ProjectFromImages& out)
{
    // A list longer than the configuration's slots is refused before anything is filled.
    if (h.Devices_List.size() > size_t(LoRaDeviceList::kSlots))
        return Status::Fail(QStringLiteral("bank2.bin holds %1 devices, a configuration at most %2")
                                .arg(h.Devices_List.size())
                                .arg(LoRaDeviceList::kSlots));
    // A fresh list, so that nothing from an earlier call remains.
    out.devices = LoRaDeviceList();
    for (size_t i = 0; i < h.Devices_List.size(); ++i) {
        TDeviceLoRa& d = out.devices[int(i)];
        d = device(h.Devices_List[i], h.RF_Band);
        // A longer name was cut to what the record holds.
        if (h.Devices_List[i].DevNAME.back() != 0)
            out.notHeld << QStringLiteral("%1 device %2 (%3): DeviceName \"%4\" may have been longer")
                               .arg(ProjectLayout::loRaWANGatewayFileName())
                               .arg(i + 1)
                               .arg(d.FDeviceEUI, d.FDeviceName);
    }
    // The file lists each device's uplink rules, then its downlink rules; the
    // image keeps them in that order.
    uint32_t lastDevice = 0;
    bool lastDownlink = false;
    for (size_t k = 0; k < h.Rules_List.size(); ++k) {
        const TLoRaWAN_Rule& r = h.Rules_List[k];
        const bool downlink = r.options & kRuleDownlink;
        // Rules must come in ascending device order, and within a device all uplinks before any
        // downlink. Example: device 2's downlinks after its uplinks pass. An uplink after a
        // downlink of device 2, or any rule of device 1 after device 2, fails.
        if (r.num_device < lastDevice || (r.num_device == lastDevice && lastDownlink && !downlink))
            return Status::Fail(
                QStringLiteral("bank2.bin: rule %1 is out of the order a configuration gives").arg(k + 1));
        // Uplink rules carry no options in any configuration.
        if (!downlink && r.options != 0)
            return Status::Fail(
                QStringLiteral("bank2.bin: the uplink rule %1 has options %2 that no configuration gives")
                    .arg(k + 1)
                    .arg(r.options));
        lastDevice = r.num_device;
        lastDownlink = downlink;
        // num_device counts from 0; the messages add 1.
        TDeviceLoRa& d = out.devices[r.num_device];
        QList<TRuleLoRa>& list = downlink ? d.DownLinkRules : d.UpLinkRules;
        // The limit applies to each device and each direction separately.
        if (list.size() >= TDeviceLoRa::kMaxRules)
            return Status::Fail(QStringLiteral("bank2.bin: device %1 has more than %2 %3 rules")
                                    .arg(r.num_device + 1)
                                    .arg(TDeviceLoRa::kMaxRules)
                                    .arg(downlink ? QStringLiteral("downlink") : QStringLiteral("uplink")));
        list.append(downlink ? downlinkRule(r) : uplinkRule(r));
    }
    // Noted once, whatever the images hold.
    out.notHeld << QStringLiteral("%1 Mnemonic of every device and rule, devices and rules that were off, class B "
                                  "(read back as A), whether a test value was typed in hexadecimal")
                       .arg(ProjectLayout::loRaWANGatewayFileName());
    return Status::Ok();
}
} // namespace

// notHeld is cleared first. The gateway-mode, band and forwarder checks run before anything in out
// is filled.
Status projectFromImages(const ParamBlock& block, const InspectedTables& tables, ProjectFromImages& out)
{
    const TLoRaWAN_Infos& h = tables.infos;
    out.notHeld.clear();
    if (h.opzioni_funzionamento != kGatewayMode)
        return Status::Fail(QStringLiteral("bank2.bin: the operating options 0x%1 are not those of a gateway")
                                .arg(h.opzioni_funzionamento, 0, 16));
    if (h.RF_Band >= kBandCount)
        return Status::Fail(QStringLiteral("bank2.bin: the radio band %1 is unknown").arg(h.RF_Band));
    ForwarderValues fw;
    if (!forwarderValues(tables.conf, fw))
        return Status::Fail(QStringLiteral("bank2.bin: the packet forwarder text does not name its network server"));
    readParGen(block, h, fw, out);
    // When readDevices fails, out.parGen has already been filled.
    return readDevices(h, out);
}

// The ParGen file is written first. If that fails, the device file is not written.
Status writeProjectFiles(const QString& folder, const ProjectFromImages& project)
{
    if (const Status st = ParGenFile::write(ProjectLayout::parGenFile(folder), project.parGen); !st)
        return st;
    return Save_Configuration(ProjectLayout::loRaWANGatewayFile(folder), project.devices);
}
