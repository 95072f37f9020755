/*
 * Keeps the communication dialog's state as a list of FormField records, found by name, with no
 * window involved. The constructor registers every field with its kind, items and length limit,
 * then fills the values through ParGenFile::applyDefaults, then sets what is shown and enabled
 * with Move_GroupBoxs. That order is needed because filling the defaults refills the band lists,
 * and Move_GroupBoxs reads the mode, band and DHCP values. Controllo_Dati runs the OK checks in a
 * fixed order and returns only the first failure, tagged with its field.
 */
#include "core/comm/ParGenForm.h"

#include "core/comm/BandLists.h"
#include "core/comm/CommText.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/common/HostName.h"
#include "core/common/IntConv.h"
#include "core/lorawan/DeviceLoRa.h"

namespace {
using K = FormField::Kind;

// Upper bound for Diag_Pos. It is also passed in the failure so the message can show it.
constexpr int kMaxDiagnosticPosition = 1536;
// Position of "Gateway" in the Mode items added by the constructor.
constexpr int kGatewayMode = 0;
constexpr int kMaxPort = 65535;
constexpr int kMaxKeepAliveSeconds = 3600;
// bank1 keeps the host name in 32 bytes with its terminator.
constexpr int kMaxHostNameLength = 31;

// Four octets that each passed their 0..255 check, as one number.
quint32 octetsValue(const ParGenForm& form, const std::array<pg::Name, 4>& names)
{
    quint32 v = 0;
    for (const char* n : names)
        v = (v << 8) | static_cast<quint32>(StrToIntDef(form.field(n).text, 0));
    return v;
}

// Ones from the top, then zeros, with at least one network bit.
bool maskContiguous(quint32 mask) { return mask != 0 && (~mask & (~mask + 1)) == 0; }

// What no interface may be given: no address, a broadcast, a multicast group.
bool addressUsable(quint32 address, quint32 mask)
{
    if (address == 0 || address == 0xFFFFFFFFu || (address >> 28) == 0xE)
        return false;
    // The subnet's own broadcast, where the subnet has room for hosts.
    const quint32 host = ~mask;
    return host < 3 || (address & host) != host;
}

// A single host-name label: letters, digits and hyphens, no hyphen at either end.
bool hostNameLabel(const QString& name)
{
    // An empty name has no character to reject, so it passes.
    if (name.startsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-'))
            return false;
    }
    return true;
}

// Keeps the given order. Choice indexes, and the IndexChoice values written to the file, are
// positions in these lists.
QStringList list(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromLatin1(t);
    return out;
}

// The two chains "." walks along, each field followed by its successor.
const QList<QStringList>& octetChains()
{
    // Built once, on first use. Sec_DNS follows Pri_DNS in one chain, but the DNS chain and the
    // Ethernet chain never join.
    static const QList<QStringList> chains = [] {
        QStringList dns;
        for (const char* n : pg::Pri_DNS)
            dns << QString::fromLatin1(n);
        for (const char* n : pg::Sec_DNS)
            dns << QString::fromLatin1(n);
        QStringList eth;
        for (const char* n : pg::Ethernet_IP)
            eth << QString::fromLatin1(n);
        for (const char* n : pg::Ethernet_SM)
            eth << QString::fromLatin1(n);
        for (const char* n : pg::Ethernet_GAT)
            eth << QString::fromLatin1(n);
        return QList<QStringList>{dns, eth};
    }();
    return chains;
}
} // namespace

ParGenForm::ParGenForm()
{
    // 31 characters, matching the check in Controllo_Dati.
    add(pg::Device_Name, K::Text, {}, kMaxHostNameLength);
    add(pg::DHCP_Cable, K::Check);
    add(pg::DHCP_WiFi, K::Check);
    add(pg::Enable_DNS, K::Check);
    for (const char* n : pg::Pri_DNS)
        add(n, K::Text);
    for (const char* n : pg::Sec_DNS)
        add(n, K::Text);

    add(pg::Mode, K::Choice, list({"Gateway", "End Node"}));
    add(pg::RF_Band, K::Choice, bands::names());
    add(pg::Server_Address, K::Text);
    add(pg::Server_Port_Up, K::Text);
    add(pg::Server_Port_Down, K::Text);
    add(pg::KeepAlive, K::Text);
    add(pg::Network_Type, K::Choice, list({"Private", "Public"}));
    add(pg::Adaptive_DataRate, K::Check);
    // Created without items. Change_LoRaWAN_DataRate fills this list, and RX2_Datarate's, once the
    // band is applied.
    add(pg::DataRate, K::Choice);
    add(pg::Transmission_Type, K::Choice, list({"Unconfirmed", "Confirmed"}));
    add(pg::Join_EUI, K::Text, {}, 16);
    add(pg::Activation_Method, K::Choice, list({kActMethodABP, kActMethodOTAA}));
    add(pg::Device_Address, K::Text, {}, 8);
    add(pg::Network_Session_Key, K::Text, {}, 32);
    add(pg::Application_Session_Key, K::Text, {}, 32);
    add(pg::Application_Key, K::Text, {}, 32);
    add(pg::Class, K::Choice, list({"A", "B", "C"}));
    add(pg::Diag_Pos, K::Text);
    add(pg::RX2_Datarate, K::Choice);
    add(pg::FreqSubBand, K::Choice, list({"1", "2", "3", "4", "5", "6", "7", "8"}));

    add(pg::Serial_Serial, K::Choice, list({"RS232", "RS485"}));
    add(pg::Serial_Baudrate, K::Choice, list({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    add(pg::Serial_Parity, K::Choice, list({"NONE", "ODD", "EVEN"}));
    add(pg::Serial_StopBits, K::Choice, list({"1 Stop Bits", "2 Stop Bits"}));

    for (const char* n : pg::Ethernet_IP)
        add(n, K::Text);
    for (const char* n : pg::Ethernet_SM)
        add(n, K::Text);
    add(pg::Ethernet_En_GAT, K::Check);
    for (const char* n : pg::Ethernet_GAT)
        add(n, K::Text);

    // Must run after every add, because applying the element table looks up each field by name.
    ParGenFile::applyDefaults(*this);
    // Runs after the defaults, because it reads the mode index, the band text and the DHCP box.
    Move_GroupBoxs();
}

FormField& ParGenForm::add(const char* name, FormField::Kind kind, const QStringList& items, int maxLength)
{
    FormField f;
    f.name = QString::fromLatin1(name);
    f.kind = kind;
    f.items = items;
    f.maxLength = maxLength;
    // A name added twice would map to its later position.
    m_index.insert(f.name, m_fields.size());
    m_fields.append(f);
    return m_fields.last();
}

FormField* ParGenForm::find(const QString& name)
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_fields[*it];
}

FormField& ParGenForm::field(const char* name)
{
    FormField* f = find(QString::fromLatin1(name));
    // The name must be one the constructor added. Q_ASSERT_X is only evaluated in debug builds.
    Q_ASSERT_X(f, "ParGenForm::field", name);
    return *f;
}

// The non-const lookup does not modify the form, so the const_cast only reuses it.
const FormField& ParGenForm::field(const char* name) const { return const_cast<ParGenForm*>(this)->field(name); }

void ParGenForm::Change_LoRaWAN_DataRate()
{
    const QString band = field(pg::RF_Band).selectedText();
    FormField& rate = field(pg::DataRate);
    // The new items come from bands for the selected band's text. Any earlier selection in either
    // list is dropped.
    rate.setItems(bands::dataRates(band));
    rate.select(0);
    FormField& rx2 = field(pg::RX2_Datarate);
    rx2.setItems(bands::rx2DataRates(band));
    rx2.select(0);
}

void ParGenForm::Move_GroupBoxs()
{
    // Ethernet connection: the Wi-Fi DHCP box only exists for cable + Wi-Fi devices.
    field(pg::DHCP_WiFi).enabled = connectionKind == ConnectionKind::CableAndWiFi;

    // LoRaWAN: the end-node rows are never shown.
    for (const char* n : pg::Hidden_LoRaWAN)
        field(n).visible = false;
    for (const char* n : {pg::RF_Band, pg::Network_Type, pg::Diag_Pos, pg::RX2_Datarate})
        field(n).visible = true;
    // A gateway's packet forwarder needs to know where its network server is.
    const bool gateway = field(pg::Mode).index == kGatewayMode;
    for (const char* n : pg::Network_Server)
        field(n).visible = gateway;
    // Compares the band text with bands::kUS915 exactly, letter case included.
    field(pg::FreqSubBand).visible = field(pg::RF_Band).selectedText() == QLatin1String(bands::kUS915);

    // Ethernet: DHCP supplies the addresses, so they cannot be typed.
    const bool manual = !field(pg::DHCP_Cable).checked;
    for (const auto* group : {&pg::Ethernet_IP, &pg::Ethernet_SM, &pg::Ethernet_GAT})
        for (const char* n : *group)
            field(n).enabled = manual;
    field(pg::Ethernet_En_GAT).enabled = manual;
}

std::optional<CheckFailure> ParGenForm::Controllo_Dati() const
{
    // Anything that is not a number counts as -1 and so fails every range.
    const auto number = [this](const char* name) { return StrToIntDef(field(name).text, -1); };
    const auto at = [](CheckFailure f, const char* name) {
        f.place.field = QString::fromLatin1(name);
        return f;
    };
    // Reports the first octet outside 0..255, with message entry firstEntry + i. For example, a
    // bad third primary DNS octet gives kPrimaryDnsByteRange + 2.
    const auto octetsFail = [&](const std::array<pg::Name, 4>& names, int firstEntry) -> std::optional<CheckFailure> {
        for (int i = 0; i < 4; ++i) {
            const int v = number(names[i]);
            if (v < 0 || v > 255)
                return at(CheckFailure{firstEntry + i, {}}, names[i]);
        }
        return std::nullopt;
    };

    if (field(pg::Enable_DNS).checked) {
        if (auto f = octetsFail(pg::Pri_DNS, CommText::kPrimaryDnsByteRange))
            return f;
        if (auto f = octetsFail(pg::Sec_DNS, CommText::kSecondaryDnsByteRange))
            return f;
    }
    if (field(pg::RF_Band).selectedText().trimmed().isEmpty())
        return at(CheckFailure{CommText::kNoRfBand, {}}, pg::RF_Band);
    if (field(pg::Network_Type).visible && field(pg::Network_Type).selectedText().trimmed().isEmpty())
        return at(CheckFailure{CommText::kNoNetworkType, {}}, pg::Network_Type);
    if (field(pg::Diag_Pos).visible) {
        const int pos = number(pg::Diag_Pos);
        if (pos < 0 || pos > kMaxDiagnosticPosition)
            return at(CheckFailure{CommText::kDiagnosticPositionRange, {kMaxDiagnosticPosition}}, pg::Diag_Pos);
    }
    // Index above 0 means two stop bits, or ODD/EVEN parity, in the lists the constructor builds.
    if (field(pg::Serial_StopBits).index > 0 && field(pg::Serial_Parity).index > 0)
        return at(CheckFailure{CommText::kTwoStopBitsNeedNoParity, {}}, pg::Serial_StopBits);
    // Checked even with DHCP on, so octetsValue below only ever sees octets from 0 to 255.
    if (auto f = octetsFail(pg::Ethernet_IP, CommText::kIpAddressByteRange))
        return f;
    if (auto f = octetsFail(pg::Ethernet_SM, CommText::kSubnetMaskByteRange))
        return f;
    const bool gatewayOn = field(pg::Ethernet_En_GAT).checked;
    if (gatewayOn)
        if (auto f = octetsFail(pg::Ethernet_GAT, CommText::kGatewayIpByteRange))
            return f;
    // With DHCP the typed addresses are not used, so only their ranges count.
    if (!field(pg::DHCP_Cable).checked) {
        const quint32 address = octetsValue(*this, pg::Ethernet_IP);
        const quint32 mask = octetsValue(*this, pg::Ethernet_SM);
        if (!maskContiguous(mask))
            return at(CheckFailure{CommText::kMaskNotContiguous, {}}, pg::Ethernet_SM[0]);
        if (!addressUsable(address, mask))
            return at(CheckFailure{CommText::kAddressUnusable, {}}, pg::Ethernet_IP[0]);
        if (gatewayOn && (octetsValue(*this, pg::Ethernet_GAT) & mask) != (address & mask))
            return at(CheckFailure{CommText::kGatewayOutsideSubnet, {}}, pg::Ethernet_GAT[0]);
    }
    // Visible only in gateway mode, as Move_GroupBoxs sets it, so an end node skips all four
    // server checks.
    if (field(pg::Server_Address).visible) {
        if (!isHostNameOrIPv4(field(pg::Server_Address).text))
            return at(CheckFailure{CommText::kBadServerAddress, {}}, pg::Server_Address);
        const int up = number(pg::Server_Port_Up);
        if (up < 1 || up > kMaxPort)
            return at(CheckFailure{CommText::kPortUpRange, {}}, pg::Server_Port_Up);
        const int down = number(pg::Server_Port_Down);
        if (down < 1 || down > kMaxPort)
            return at(CheckFailure{CommText::kPortDownRange, {}}, pg::Server_Port_Down);
        const int keepAlive = number(pg::KeepAlive);
        if (keepAlive < 1 || keepAlive > kMaxKeepAliveSeconds)
            return at(CheckFailure{CommText::kKeepAliveRange, {}}, pg::KeepAlive);
    }
    const QString& hostName = field(pg::Device_Name).text;
    // Length is counted in UTF-16 code units.
    if (hostName.size() > kMaxHostNameLength)
        return at(CheckFailure{CommText::kHostNameLength, {kMaxHostNameLength}}, pg::Device_Name);
    if (!hostNameLabel(hostName))
        return at(CheckFailure{CommText::kHostNameCharacters, {}}, pg::Device_Name);
    return std::nullopt;
}

QString ParGenForm::octetSuccessor(const QString& name)
{
    // For example, E_Ethernet_SM4 gives E_Ethernet_GAT1, and E_Ethernet_GAT4 gives an empty
    // string.
    for (const QStringList& chain : octetChains()) {
        const qsizetype at = chain.indexOf(name);
        if (at >= 0)
            return at + 1 < chain.size() ? chain.at(at + 1) : QString();
    }
    return {};
}

bool ParGenForm::isOctetField(const QString& name)
{
    for (const QStringList& chain : octetChains())
        if (chain.contains(name))
            return true;
    return false;
}

bool ParGenForm::hexFieldAccepts(QChar c)
{
    const char16_t u = c.unicode();
    // Code points 32 and below pass, which covers the control characters and space.
    return u <= 32 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
