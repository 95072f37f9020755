/*
 * Builds a random project configuration from a seed and writes it out as a project folder. Draw
 * wraps a seeded QRandomGenerator, so the same seed, band and device count give the same project
 * only while every draw happens in the same order; adding, removing or reordering any call to Draw
 * changes every value after it. make fills the ParGen form from its defaults, then the network,
 * serial and ethernet fields, then the devices, whose uplink and downlink rules share one running
 * byte position. write creates the folder and saves the ParGen file before the device list,
 * stopping at the first failure.
 */
#include "GeneratedProject.h"

#include "core/comm/BandLists.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>

namespace {
class Draw {
public:
    explicit Draw(quint32 seed)
        : m_random(seed)
    {
    }
    // Inclusive at both ends: bounded's upper limit is exclusive, so high + 1 is passed, widened
    // to qint64 so that high equal to INT_MAX cannot overflow.
    int between(int low, int high) { return int(m_random.bounded(qint64(low), qint64(high) + 1)); }
    quint32 any() { return m_random.generate(); }
    // True for percent of the 100 equally likely values; chance(20) holds for draws 1 to 20.
    bool chance(int percent) { return between(1, 100) <= percent; }
    QString hex(int digits)
    {
        QString s;
        for (int i = 0; i < digits; ++i)
            s += QLatin1Char("0123456789ABCDEFabcdef"[between(0, chance(20) ? 21 : 15)]);
        return s;
    }
    QString text(int length, const char* alphabet)
    {
        const int n = int(qstrlen(alphabet));
        QString s;
        for (int i = 0; i < length; ++i)
            s += QLatin1Char(alphabet[between(0, n - 1)]);
        return s;
    }
    template <typename List>
    auto pick(const List& list)
    {
        // Returns a uniformly chosen element; the list must not be empty, or between would get a
        // high below its low.
        return list[between(0, int(list.size()) - 1)];
    }

private:
    QRandomGenerator m_random;
};

const char* const kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ ";
const char* const kTestChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#$%()*+,-./:;=?@[]^_{|}~";

void octets(ParGenForm& form, const std::array<const char*, 4>& names, Draw& d)
{
    for (const char* n : names)
        form.field(n).text = QString::number(d.between(0, 255));
}

// Splits a 32-bit address into four octets, highest first: 0x0A010203 gives 10, 1, 2 and 3.
void octets(ParGenForm& form, const std::array<const char*, 4>& names, quint32 address)
{
    for (int i = 0; i < 4; ++i)
        form.field(names[i]).text = QString::number((address >> (24 - 8 * i)) & 0xFF);
}

// An address, a contiguous mask and a default gateway a network takes: hosts
// of one subnet, neither its own address nor its broadcast.
void ethernet(ParGenForm& form, Draw& d)
{
    const int prefix = d.between(8, 30);
    const quint32 mask = ~quint32(0) << (32 - prefix);
    const quint32 hosts = ~mask;
    const quint32 net = (quint32(10) << 24 | (d.any() & 0x00FFFFFF)) & mask;
    // Host numbers run from 1 to hosts - 1, skipping the network address and the broadcast; for
    // prefix 30 that is 1 or 2, and wide subnets are capped at 1 << 20.
    const auto host = [&] { return net | quint32(d.between(1, int(std::min<quint32>(hosts - 1, 1u << 20)))); };
    octets(form, pg::Ethernet_IP, host());
    octets(form, pg::Ethernet_SM, mask);
    // Address and gateway are drawn separately, so they may coincide.
    octets(form, pg::Ethernet_GAT, host());
}

// A host name: letters, digits and inner hyphens.
QString hostName(Draw& d)
{
    // The length is 0 to 31 before trimming, so the name can end up empty, for instance when every
    // character drawn is a hyphen.
    QString name = d.text(d.between(0, 31), "abcdefghijklmnopqrstuvwxyz0123456789-");
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    while (name.endsWith(u'-'))
        name.chop(1);
    return name;
}

TRuleLoRa uplink(Draw& d, int& nextByte)
{
    TRuleLoRa r;
    r.FEnable = !d.chance(10);
    r.FPort = QString::number(d.between(0, 65535));
    if (d.chance(70)) {
        const int len = d.between(0, 12);
        r.FStartTest = QString::number(d.between(0, 200));
        r.FLenTest = QString::number(len);
        r.FHexTest = d.chance(50);
        // Hex values take two digits per byte and character values one character per byte, so
        // either way the value is len bytes long.
        r.FValueTest = r.FHexTest ? d.hex(2 * len) : d.text(len, kTestChars);
    }
    const int n = d.between(1, 16);
    r.FStartBit = QString::number(d.between(0, 500));
    r.FNumBits = QString::number(n);
    // Each rule takes the current running position, then advances it by n modulo 1400: from 1395
    // with n = 10 it moves to 5.
    r.FPosBit = QString::number(nextByte);
    nextByte = (nextByte + n) % 1400;
    r.FMnemonic = d.text(d.between(0, 10), kNameChars);
    return r;
}

TRuleLoRa downlink(Draw& d, int& nextByte)
{
    TRuleLoRa r;
    r.FEnable = !d.chance(10);
    r.FPort = QString::number(d.between(0, 65535));
    const int n = d.between(1, 16);
    r.FStartBit = QString::number(d.between(0, 500));
    r.FNumBits = QString::number(n);
    r.FOnChange = d.chance(50);
    r.FOnCMD = d.chance(50);
    r.FOnTimer = d.chance(50);
    r.FTime = QString::number(d.between(0, 100000000));
    r.FPosBit = QString::number(nextByte);
    nextByte = (nextByte + n) % 1400;
    return r;
}

TDeviceLoRa device(Draw& d, const QStringList& rx2, int& nextByte)
{
    TDeviceLoRa x;
    x.FEnable = !d.chance(10);
    x.FDeviceEUI = d.hex(16);
    x.FJoinEUI = d.hex(16);
    // The device holds 16 bytes of a name.
    x.FDeviceName = d.text(d.between(0, 16), kNameChars).trimmed();
    const bool otaa = d.chance(50);
    x.FActMethod = QString::fromLatin1(otaa ? kActMethodOTAA : kActMethodABP);
    // OTAA devices may lack either session key and ABP devices the AppKey; chance is drawn only
    // when the first operand allows it, so the number of draws depends on the method.
    x.FNetSessKey = otaa && d.chance(50) ? QString() : d.hex(32);
    x.FAppSessKey = otaa && d.chance(50) ? QString() : d.hex(32);
    x.FAppKey = !otaa && d.chance(50) ? QString() : d.hex(32);
    x.FDevAdd = d.hex(8);
    x.FClassLoRa = d.pick(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // One time in five any 32-bit value, otherwise 0 to 600000.
    x.FDiagTimeOut = QString::number(d.chance(20) ? d.any() : quint32(d.between(0, 600000)));
    // Empty one time in five, otherwise one of the band's RX2 rates, of which rx2 must hold at
    // least one.
    x.FRX2Datarate = d.chance(20) ? QString() : d.pick(rx2);
    x.FMnemonic = d.text(d.between(0, 10), kNameChars);
    for (int i = d.between(0, 3); i > 0; --i)
        x.UpLinkRules.append(uplink(d, nextByte));
    for (int i = d.between(0, 3); i > 0; --i)
        x.DownLinkRules.append(downlink(d, nextByte));
    return x;
}
} // namespace

GeneratedProject GeneratedProject::make(quint32 seed, int band, int devices)
{
    GeneratedProject p;
    Draw d(seed);
    ParGenForm& f = p.parGen;
    // Defaults come first, so any field not set below keeps its default value.
    ParGenFile::applyDefaults(f);
    f.field(pg::Device_Name).text = hostName(d);
    f.field(pg::DHCP_Cable).checked = d.chance(50);
    f.field(pg::Enable_DNS).checked = d.chance(50);
    octets(f, pg::Pri_DNS, d);
    octets(f, pg::Sec_DNS, d);
    f.field(pg::RF_Band).select(band);
    // Called after the band is selected and before RX2_Datarate's items are counted below.
    f.Change_LoRaWAN_DataRate();
    f.field(pg::Server_Address).text = d.pick(
        QStringList{QStringLiteral("eu1.cloud.example.com"), QStringLiteral("10.0.0.7"),
                    QStringLiteral("lns-2.example.org"), QStringLiteral("localhost")});
    f.field(pg::Server_Port_Up).text = QString::number(d.between(1, 65535));
    f.field(pg::Server_Port_Down).text = QString::number(d.between(1, 65535));
    f.field(pg::KeepAlive).text = QString::number(d.between(1, 3600));
    f.field(pg::Network_Type).select(d.between(0, 1));
    f.field(pg::Diag_Pos).text = QString::number(d.between(0, 1536));
    FormField& rx2 = f.field(pg::RX2_Datarate);
    // Draws any index among the RX2 field's current items.
    rx2.select(d.between(0, int(rx2.items.size()) - 1));
    f.field(pg::FreqSubBand).select(d.between(0, 7));
    f.field(pg::Serial_Serial).select(d.between(0, 1));
    f.field(pg::Serial_Baudrate).select(d.between(0, 7));
    f.field(pg::Serial_Parity).select(d.between(0, 2));
    // Two stop bits only without parity.
    f.field(pg::Serial_StopBits).select(f.field(pg::Serial_Parity).index == 0 ? d.between(0, 1) : 0);
    f.field(pg::Ethernet_En_GAT).checked = d.chance(60);
    ethernet(f, d);

    // The devices' RX2 rates are looked up by the selected band's text.
    const QStringList rates = bands::rx2DataRates(f.field(pg::RF_Band).selectedText());
    int nextByte = 0;
    // Each device continues the byte position left by the device before it.
    for (int i = 0; i < devices; ++i)
        p.devices[i] = device(d, rates, nextByte);
    // The seed, band, sub-band and device count name the test row, so a failing row can be
    // generated again.
    p.summary = QStringLiteral("seed %1 %2 sub-band %3, %4 devices")
                    .arg(seed)
                    .arg(f.field(pg::RF_Band).selectedText(), f.field(pg::FreqSubBand).selectedText())
                    .arg(devices);
    return p;
}

Status GeneratedProject::write(const QString& folder) const
{
    // Fails with a message naming the folder; mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return Status::Fail(QStringLiteral("cannot create ") + folder);
    if (const Status st = ParGenFile::write(ProjectLayout::parGenFile(folder), parGen); !st)
        return st;
    // Reached only after the ParGen file is written; its Status is returned as it is.
    return Save_Configuration(ProjectLayout::loRaWANGatewayFile(folder), devices);
}
