/*
 * Exercises ParGenForm's rules without a user interface: which check Controllo_Dati reports first,
 * the catalogue entry and arguments it carries, the field it points at and the message the
 * catalogue formats from it. set applies "name=value" strings to a default form and faultyField
 * gives the field each expected entry should point at, so one table of rows drives every check.
 * Further tests cover the lists a band selects through Change_LoRaWAN_DataRate, the visible and
 * enabled states Move_GroupBoxs derives from current values, the order of octet fields given by
 * octetSuccessor, and the keys hexFieldAccepts lets through.
 */
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenForm.h"
#include "core/texts/Catalogue.h"

#include <QTest>

// Registers CheckFailure with Qt's meta-type system.
Q_DECLARE_METATYPE(CheckFailure)

namespace {
// Applies "name=value" settings: check boxes take "1"/"0", lists a position, edits a text.
// The field each check entry points at.
QString faultyField(int entry)
{
    // Each octet group owns four consecutive entries from its first. For entry 1144: 1144 lies in
    // [1142, 1146), so it maps to Ethernet_IP[1144 - 1142], the third IP octet, which is the field
    // the "IP octet empty" row expects.
    const std::pair<int, const std::array<pg::Name, 4>*> octets[] = {{1051, &pg::Pri_DNS},
                                                                     {1055, &pg::Sec_DNS},
                                                                     {1142, &pg::Ethernet_IP},
                                                                     {1146, &pg::Ethernet_SM},
                                                                     {1150, &pg::Ethernet_GAT}};
    for (const auto& [first, names] : octets)
        if (entry >= first && entry < first + 4)
            return QString::fromLatin1((*names)[entry - first]);
    // Entries outside the octet groups map one to one, except 1707 (characters) and 1708 (length)
    // which both point at the device name. Any other entry gives an empty name, which no row's
    // expected field uses.
    switch (entry) {
    case 1704: return QString::fromLatin1(pg::Ethernet_IP[0]);
    case 1705: return QString::fromLatin1(pg::Ethernet_SM[0]);
    case 1706: return QString::fromLatin1(pg::Ethernet_GAT[0]);
    case 1707:
    case 1708: return QString::fromLatin1(pg::Device_Name);
    case 5436: return QString::fromLatin1(pg::Server_Address);
    case 5437: return QString::fromLatin1(pg::Server_Port_Up);
    case 5438: return QString::fromLatin1(pg::Server_Port_Down);
    case 5439: return QString::fromLatin1(pg::KeepAlive);
    case 1396: return QString::fromLatin1(pg::RF_Band);
    case 1397: return QString::fromLatin1(pg::Network_Type);
    case 1408: return QString::fromLatin1(pg::Diag_Pos);
    case 1059: return QString::fromLatin1(pg::Serial_StopBits);
    default: return QString();
    }
}

void set(ParGenForm& form, const QStringList& settings)
{
    for (const QString& s : settings) {
        // The name is the text before the first '=' and the value all that follows, so a value may
        // itself be empty, as in "E_Ethernet_IP3=".
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        FormField* f = form.find(s.left(eq));
        // A name the form does not know fails the test; QVERIFY2 records the failure and returns
        // from set, not from the calling test.
        QVERIFY2(f, qPrintable(s));
        const QString value = s.mid(eq + 1);
        switch (f->kind) {
        // Only the exact text "1" ticks a check box; any other value unticks it.
        case FormField::Kind::Check: f->checked = value == QLatin1String("1"); break;
        // A choice takes a list position; "-1" clears the selection, which is how rows model a
        // missing band or network type.
        case FormField::Kind::Choice: f->select(value.toInt()); break;
        // Text fields take the value exactly, blanks included, so "12 " keeps its trailing blank.
        case FormField::Kind::Text: f->text = value; break;
        }
    }
}

// Field names are plain ASCII constants, so a Latin-1 conversion is enough.
QString fieldName(const char* n) { return QString::fromLatin1(n); }
} // namespace

class TestParGenForm : public QObject {
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("entry");
        // Numbers the catalogue substitutes into the message; most entries take none.
        QTest::addColumn<QList<qint64>>("args");
        QTest::addColumn<QString>("message");
        const QList<qint64> none;

        // An entry of -1 means the form must pass every check.
        QTest::newRow("defaults pass") << QStringList{} << -1 << none << QString();

        // Octet groups: each octet reports its own entry.
        struct Group {
            const char* label;
            const std::array<pg::Name, 4>* names;
            int firstEntry;
            // Settings a group needs before it is checked at all: the DNS octets only when DNS is
            // enabled, the gateway octets only when the gateway is ticked; IP and mask are always
            // checked.
            QStringList guard;
            // The %1 is filled with the octet's position from 1 to 4.
            const char* message; // %1: the octet's number
        };
        const Group groups[] = {
            {"primary DNS",
             &pg::Pri_DNS,
             1051,
             {"CB_EthConn_Enable_DNS=1"},
             "Error Primary DNS!! DNS %1 must be between 0 and 255"},
            {"secondary DNS",
             &pg::Sec_DNS,
             1055,
             {"CB_EthConn_Enable_DNS=1"},
             "Error Secondary DNS!! DNS %1 must be between 0 and 255"},
            {"IP", &pg::Ethernet_IP, 1142, {}, "Error Ethernet!! IP Address %1 must be between 0 and 255"},
            {"subnet mask", &pg::Ethernet_SM, 1146, {}, "Error Ethernet!! SubNet Mask %1 must be between 0 and 255"},
            {"gateway",
             &pg::Ethernet_GAT,
             1150,
             {"CB_Ethernet_En_GAT=1"},
             "Error Ethernet!! GATEWAY IP %1 must be between 0 and 255"},
        };
        // Twenty rows, five groups times four octets. For the third gateway octet the row sets
        // CB_Ethernet_En_GAT=1 and E_Ethernet_GAT3=256 and expects entry 1150 + 2 = 1152 with
        // "GATEWAY IP 3" in the message.
        for (const Group& g : groups)
            for (int i = 0; i < 4; ++i)
                QTest::addRow("%s %d above 255", g.label, i + 1)
                    << (g.guard + QStringList{fieldName((*g.names)[i]) + "=256"}) << g.firstEntry + i << none
                    << QString::fromLatin1(g.message).arg(i + 1);
        const QString ip1 = QStringLiteral("Error Ethernet!! IP Address 1 must be between 0 and 255");
        const QString band = QStringLiteral("Error LoRaWAN!! RF Band cannot be empty");
        const QString diag = QStringLiteral("Error LoRaWAN!! Diagnostic Position must be between 0 and 1536");
        const QString stop = QStringLiteral("Error Serial!! Two Stop Bits can be selected only with None Parity");

        // With DNS not enabled the DNS octets are not checked, so letters and empty text both
        // pass.
        QTest::newRow("DNS unticked: letters pass")
            << QStringList{"E_EthConn_Pri_DNS_IP1=abc", "E_EthConn_Sec_DNS_IP4="} << -1 << none << QString();
        QTest::newRow("gateway unticked: letters pass") << QStringList{"E_Ethernet_GAT2=zz"} << -1 << none << QString();
        // An empty octet counts as out of range.
        QTest::newRow("IP octet empty") << QStringList{"E_Ethernet_IP3="} << 1144 << none
                                        << QStringLiteral("Error Ethernet!! IP Address 3 must be between 0 and 255");
        QTest::newRow("IP octet negative") << QStringList{"E_Ethernet_IP1=-1"} << 1142 << none << ip1;
        QTest::newRow("IP octets 0 and 255, DHCP: only ranges count")
            << QStringList{"E_Ethernet_IP1=0", "E_Ethernet_IP4=255", "CB_EthConn_En_DHCP_Cable=1"} << -1 << none
            << QString();
        // "$FF" reads as hexadecimal 255 and passes.
        QTest::newRow("IP octet in hex") << QStringList{"E_Ethernet_IP2=$FF"} << -1 << none << QString();
        // A trailing blank makes the octet fail rather than being trimmed.
        QTest::newRow("IP octet with a blank after")
            << QStringList{"E_Ethernet_IP2=12 "} << 1143 << none
            << QStringLiteral("Error Ethernet!! IP Address 2 must be between 0 and 255");
        // Both a DNS octet and an IP octet are bad; the secondary DNS entry 1056 wins, so DNS is
        // checked before the IP address.
        QTest::newRow("DNS reported before IP")
            << QStringList{"CB_EthConn_Enable_DNS=1", "E_EthConn_Sec_DNS_IP2=x", "E_Ethernet_IP1=x"} << 1056 << none
            << QStringLiteral("Error Secondary DNS!! DNS 2 must be between 0 and 255");
        // DHCP turns off the address rules but not the 0 to 255 range of each octet.
        QTest::newRow("DHCP does not spare the IP check")
            << QStringList{"CB_EthConn_En_DHCP_Cable=1", "E_Ethernet_IP1=300"} << 1142 << none << ip1;

        QTest::newRow("no band") << QStringList{"CB_LoRaWAN_RF_Band=-1"} << 1396 << none << band;
        // With both a missing band and a bad stop-bit setting, the band wins, so LoRaWAN is
        // checked before the serial settings.
        QTest::newRow("band reported before serial")
            << QStringList{"CB_LoRaWAN_RF_Band=-1", "CB_Serial_StopBits=1", "Cb_Serial_Parity=1"} << 1396 << none
            << band;
        QTest::newRow("no network type") << QStringList{"CB_LoRaWAN_Network_Type=-1"} << 1397 << none
                                         << QStringLiteral("Error LoRaWAN!! Network Type cannot be empty");
        // The diagnostic position limit is inclusive: 1536 passes and 1537 fails with 1536 as the
        // message argument.
        QTest::newRow("diagnostic 1536") << QStringList{"E_LoRaWAN_Diag_Pos=1536"} << -1 << none << QString();
        QTest::newRow("diagnostic 1537") << QStringList{"E_LoRaWAN_Diag_Pos=1537"} << 1408 << QList<qint64>{1536}
                                         << diag;
        // Text that is not a number fails with the same entry and argument as a value that is too
        // large.
        QTest::newRow("diagnostic not a number")
            << QStringList{"E_LoRaWAN_Diag_Pos=x"} << 1408 << QList<qint64>{1536} << diag;

        // Stop bits position 1 (two) is allowed only with parity position 0 (none); odd and even
        // parity both fail with entry 1059.
        QTest::newRow("2 stop bits, no parity")
            << QStringList{"CB_Serial_StopBits=1", "Cb_Serial_Parity=0"} << -1 << none << QString();
        QTest::newRow("2 stop bits, odd parity")
            << QStringList{"CB_Serial_StopBits=1", "Cb_Serial_Parity=1"} << 1059 << none << stop;
        QTest::newRow("2 stop bits, even parity")
            << QStringList{"CB_Serial_StopBits=1", "Cb_Serial_Parity=2"} << 1059 << none << stop;
        QTest::newRow("1 stop bit, even parity")
            << QStringList{"CB_Serial_StopBits=0", "Cb_Serial_Parity=2"} << -1 << none << QString();
        // Serial settings are checked before the IP octets, so an empty IP octet is not the one
        // reported.
        QTest::newRow("serial reported before IP")
            << QStringList{"CB_Serial_StopBits=1", "Cb_Serial_Parity=1", "E_Ethernet_IP1="} << 1059 << none << stop;

        // What a network needs of the gateway's own addresses (defaults:
        // 192.168.0.5, mask 255.255.255.0, gateway 192.168.0.1 unticked).
        const QString unusable = QStringLiteral(
            "Error Ethernet!! IP Address cannot be 0.0.0.0, a broadcast or a multicast address");
        const QString mask = QStringLiteral("Error Ethernet!! SubNet Mask must be contiguous (as 255.255.255.0)");
        const QString outside = QStringLiteral(
            "Error Ethernet!! GATEWAY IP must lie in the subnet of IP Address and SubNet Mask");
        const auto ip = [](const char* a, const char* b, const char* c, const char* d) {
            return QStringList{QStringLiteral("E_Ethernet_IP1=") + a, QStringLiteral("E_Ethernet_IP2=") + b,
                               QStringLiteral("E_Ethernet_IP3=") + c, QStringLiteral("E_Ethernet_IP4=") + d};
        };
        const auto sm = [](const char* a, const char* b, const char* c, const char* d) {
            return QStringList{QStringLiteral("E_Ethernet_SM1=") + a, QStringLiteral("E_Ethernet_SM2=") + b,
                               QStringLiteral("E_Ethernet_SM3=") + c, QStringLiteral("E_Ethernet_SM4=") + d};
        };
        const QStringList gatewayOn{"CB_Ethernet_En_GAT=1"};
        QTest::newRow("address 0.0.0.0") << ip("0", "0", "0", "0") << 1704 << none << unusable;
        QTest::newRow("address 255.255.255.255") << ip("255", "255", "255", "255") << 1704 << none << unusable;
        QTest::newRow("address multicast") << ip("224", "0", "0", "1") << 1704 << none << unusable;
        QTest::newRow("address 239.255.255.254") << ip("239", "255", "255", "254") << 1704 << none << unusable;
        QTest::newRow("address the subnet's broadcast") << ip("192", "168", "0", "255") << 1704 << none << unusable;
        QTest::newRow("address x.x.x.255 in a /16")
            << ip("10", "1", "2", "255") + sm("255", "255", "0", "0") << -1 << none << QString();
        // A first octet of 223 lies below the multicast range, so the address is usable.
        QTest::newRow("address 223.255.255.1 in a /8")
            << ip("223", "255", "255", "1") + sm("255", "0", "0", "0") << -1 << none << QString();
        QTest::newRow("point-to-point /31 has no broadcast")
            << ip("10", "0", "0", "1") + sm("255", "255", "255", "254") << -1 << none << QString();
        QTest::newRow("mask with a hole") << sm("255", "0", "255", "0") << 1705 << none << mask;
        QTest::newRow("mask 255.255.255.1") << sm("255", "255", "255", "1") << 1705 << none << mask;
        QTest::newRow("mask 0.0.0.0") << sm("0", "0", "0", "0") << 1705 << none << mask;
        // A /32 mask is accepted together with the default address 192.168.0.5.
        QTest::newRow("mask /32") << sm("255", "255", "255", "255") << -1 << none << QString();
        QTest::newRow("mask /23") << ip("10", "0", "1", "255") + sm("255", "255", "254", "0") << 1704 << none
                                  << unusable;
        // A bad mask is reported with entry 1705 before the address it would have judged.
        QTest::newRow("mask reported before address")
            << ip("0", "0", "0", "0") + sm("255", "0", "255", "0") << 1705 << none << mask;
        QTest::newRow("gateway in the subnet") << gatewayOn << -1 << none << QString();
        QTest::newRow("gateway outside the subnet")
            << gatewayOn + QStringList{"E_Ethernet_GAT3=1"} << 1706 << none << outside;
        QTest::newRow("gateway unticked: outside passes")
            << QStringList{"E_Ethernet_GAT1=10"} << -1 << none << QString();
        QTest::newRow("gateway in a wider subnet")
            << gatewayOn + sm("255", "255", "0", "0") + QStringList{"E_Ethernet_GAT3=7"} << -1 << none << QString();
        // With DHCP a bad address, a bad mask and a gateway outside the subnet all pass: none of
        // the three rules is applied.
        QTest::newRow("DHCP: typed addresses not judged")
            << QStringList{"CB_EthConn_En_DHCP_Cable=1"} + ip("0", "0", "0", "0") + sm("255", "0", "255", "0")
                   + gatewayOn + QStringList{"E_Ethernet_GAT1=10"}
            << -1 << none << QString();

        const QString hostChars = QStringLiteral("Error Ethernet Connection!! Device Name (Hostname) may hold only "
                                                 "letters, digits and hyphens, and cannot begin or end with a hyphen");
        const auto host = [](const QString& v) { return QStringList{"E_EthConn_Device_Name=" + v}; };
        // An empty host name passes; length and characters are judged only when text is present.
        QTest::newRow("host name empty") << host("") << -1 << none << QString();
        QTest::newRow("host name plain") << host("north-Gate-7") << -1 << none << QString();
        QTest::newRow("host name of 31") << host(QString(31, 'a')) << -1 << none << QString();
        // 32 characters fail with entry 1708 and the limit 31 as argument, while 31 pass.
        QTest::newRow("host name of 32") << host(QString(32, 'a')) << 1708 << QList<qint64>{31}
                                         << QStringLiteral("Error Ethernet Connection!! Device Name (Hostname) must "
                                                           "have at most 31 characters");
        // Blanks, '#', dots, underscores and accented letters are refused, as is a hyphen at
        // either end, all with entry 1707.
        QTest::newRow("host name with blank and #") << host("gate #1") << 1707 << none << hostChars;
        QTest::newRow("host name with a dot") << host("gate.local") << 1707 << none << hostChars;
        QTest::newRow("host name with underscore") << host("gate_1") << 1707 << none << hostChars;
        QTest::newRow("host name accented") << host(QStringLiteral("gäte")) << 1707 << none << hostChars;
        QTest::newRow("host name leading hyphen") << host("-gate") << 1707 << none << hostChars;
        QTest::newRow("host name trailing hyphen") << host("gate-") << 1707 << none << hostChars;

        // Network server, checked after everything else.
        const QString address = QStringLiteral("Error LoRaWAN!! Network Server must be a host name or an IPv4 address");
        const QString up = QStringLiteral("Error LoRaWAN!! Port Up must be between 1 and 65535");
        const QString down = QStringLiteral("Error LoRaWAN!! Port Down must be between 1 and 65535");
        const QString keepAlive = QStringLiteral("Error LoRaWAN!! Keep Alive must be between 1 and 3600 seconds");
        const auto server = [](const QString& v) { return QStringList{"E_LoRaWAN_Server_Address=" + v}; };
        QTest::newRow("server name") << server("lns.example-1.net") << -1 << none << QString();
        QTest::newRow("server single label") << server("localhost") << -1 << none << QString();
        QTest::newRow("server IPv4") << server("10.0.0.254") << -1 << none << QString();
        QTest::newRow("server label of 63") << server(QString(63, 'a') + ".net") << -1 << none << QString();
        // Four 62-character labels joined by three dots make 251 characters; ".c" brings the total
        // to 253, which passes, while ".cc" makes 254, which fails.
        QTest::newRow("server of 253") << server(QStringList(4, QString(62, 'b')).join('.') + ".c") << -1 << none
                                       << QString();
        QTest::newRow("server of 254") << server(QStringList(4, QString(62, 'b')).join('.') + ".cc") << 5436 << none
                                       << address;
        // A single label may hold 63 characters but not 64.
        QTest::newRow("server label of 64") << server(QString(64, 'a') + ".net") << 5436 << none << address;
        QTest::newRow("server empty") << server("") << 5436 << none << address;
        QTest::newRow("server empty label") << server("lns..net") << 5436 << none << address;
        QTest::newRow("server trailing dot") << server("lns.net.") << 5436 << none << address;
        QTest::newRow("server blank") << server("lns net") << 5436 << none << address;
        QTest::newRow("server underscore") << server("lns_1.net") << 5436 << none << address;
        QTest::newRow("server with port") << server("lns.net:1700") << 5436 << none << address;
        QTest::newRow("server octet 256") << server("10.0.0.256") << 5436 << none << address;
        QTest::newRow("server three octets") << server("10.0.1") << 5436 << none << address;
        QTest::newRow("server accented") << server(QStringLiteral("r\u00e9seau.net")) << 5436 << none << address;
        // Ports run from 1 to 65535 inclusive; 0, 70000, empty text and letters fail.
        QTest::newRow("port up 1 and 65535")
            << QStringList{"E_LoRaWAN_Server_Port_Up=1", "E_LoRaWAN_Server_Port_Down=65535"} << -1 << none << QString();
        QTest::newRow("port up 0") << QStringList{"E_LoRaWAN_Server_Port_Up=0"} << 5437 << none << up;
        QTest::newRow("port up 70000") << QStringList{"E_LoRaWAN_Server_Port_Up=70000"} << 5437 << none << up;
        QTest::newRow("port up empty") << QStringList{"E_LoRaWAN_Server_Port_Up="} << 5437 << none << up;
        QTest::newRow("port down 65536") << QStringList{"E_LoRaWAN_Server_Port_Down=65536"} << 5438 << none << down;
        QTest::newRow("port down letters") << QStringList{"E_LoRaWAN_Server_Port_Down=up"} << 5438 << none << down;
        // The keep-alive limit is inclusive at 3600; 0 and 3601 fail with entry 5439.
        QTest::newRow("keep-alive 1 and 3600")
            << QStringList{"E_LoRaWAN_KeepAlive_Interval=3600"} << -1 << none << QString();
        QTest::newRow("keep-alive 0") << QStringList{"E_LoRaWAN_KeepAlive_Interval=0"} << 5439 << none << keepAlive;
        QTest::newRow("keep-alive 3601") << QStringList{"E_LoRaWAN_KeepAlive_Interval=3601"} << 5439 << none
                                         << keepAlive;
        // The server address is checked before the ports and the keep-alive interval.
        QTest::newRow("address reported before ports")
            << QStringList{"E_LoRaWAN_Server_Address=", "E_LoRaWAN_Server_Port_Up=0", "E_LoRaWAN_KeepAlive_Interval=0"}
            << 5436 << none << address;
        // A bad IP octet wins over a bad port, since the server settings are checked last.
        QTest::newRow("IP reported before server")
            << QStringList{"E_Ethernet_IP1=300", "E_LoRaWAN_Server_Port_Up=0"} << 1142 << none << ip1;
    }
    void checks()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, entry);
        QFETCH(QList<qint64>, args);
        QFETCH(QString, message);
        // Every row starts from the form's defaults, so only the row's settings differ.
        ParGenForm form;
        set(form, settings);
        // Only the first failing check comes back; later problems are not reported.
        const std::optional<CheckFailure> failure = form.Controllo_Dati();
        if (entry < 0) {
            // When a passing row fails, the message shows the entry that was reported.
            QVERIFY2(!failure, failure ? qPrintable(QString::number(failure->entry)) : "");
        } else {
            QVERIFY(failure.has_value());
            // Entry and arguments are compared together through CheckFailure's equality.
            QCOMPARE(*failure, (CheckFailure{entry, args}));
            // The failure must also point at the field to blame, as faultyField maps it.
            QCOMPARE(failure->place.field, faultyField(entry));
            // The default texts are loaded so the formatted message can be compared with fixed
            // English text.
            Catalogue texts;
            texts.Fill_Default_Texts();
            QCOMPARE(texts.format(*failure), message);
        }
    }

    void hiddenNetworkTypeIsNotChecked()
    {
        ParGenForm form;
        // No network type and a diagnostic position of -5 would both fail if shown; hidden,
        // neither is checked.
        form.field(pg::Network_Type).select(-1);
        form.field(pg::Network_Type).visible = false;
        form.field(pg::Diag_Pos).text = QStringLiteral("-5");
        form.field(pg::Diag_Pos).visible = false;
        QVERIFY(!form.Controllo_Dati());
    }

    void bandRules_data()
    {
        // Band positions: 0 EU868, 1 US915, 2 KR920, 3 AS923, -1 none.
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("dataRates");
        QTest::addColumn<QString>("firstDataRate");
        QTest::addColumn<QStringList>("rx2");

        const QStringList bw125{"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125"};
        QTest::newRow("EU868") << 0 << 8 << "0 -\tLoRa: SF12/125kHz 250 [bit/s]" << (bw125 + QStringList{"SF7BW250"});
        // The US915 list begins with two blanks before the dash, unlike EU868's single blank.
        QTest::newRow("US915") << 1 << 11 << "0  -\tLoRa: SF10/125kHz 980 [bit/s]"
                               << QStringList{"SF12BW500", "SF11BW500", "SF10BW500",
                                              "SF9BW500",  "SF8BW500",  "SF7BW500"};
        QTest::newRow("KR920") << 2 << 0 << "" << bw125;
        QTest::newRow("AS923") << 3 << 0 << "" << bw125;
        QTest::newRow("none") << -1 << 0 << "" << QStringList{};
    }
    void bandRules()
    {
        QFETCH(int, band);
        QFETCH(int, dataRates);
        QFETCH(QString, firstDataRate);
        QFETCH(QStringList, rx2);
        ParGenForm form;
        // Non-zero selections are set first, so the test can see which lists
        // Change_LoRaWAN_DataRate rebuilds and resets and which it leaves alone.
        form.field(pg::RX2_Datarate).select(3);
        form.field(pg::DataRate).select(5);
        form.field(pg::FreqSubBand).select(4);
        form.field(pg::RF_Band).select(band);
        form.Change_LoRaWAN_DataRate();

        const FormField& rate = form.field(pg::DataRate);
        QCOMPARE(rate.items.size(), dataRates);
        QCOMPARE(rate.selectedText(), firstDataRate);
        // A rebuilt list selects its first item, or nothing when it is empty.
        QCOMPARE(rate.index, dataRates ? 0 : -1);
        const FormField& r2 = form.field(pg::RX2_Datarate);
        QCOMPARE(r2.items, rx2);
        QCOMPARE(r2.index, rx2.isEmpty() ? -1 : 0);
        // The sub-band list is fixed and keeps its choice.
        QCOMPARE(form.field(pg::FreqSubBand).items.size(), 8);
        QCOMPARE(form.field(pg::FreqSubBand).index, 4);
    }

    void dataRateTextsKeepTheirBlanks()
    {
        ParGenForm form;
        form.field(pg::RF_Band).select(1);
        form.Change_LoRaWAN_DataRate();
        const QStringList items = form.field(pg::DataRate).items;
        // Items keep their spacing exactly: position 5 has two blanks before the dash and a tab,
        // while position 7 has single blanks and no tab.
        QCOMPARE(items.at(5), QStringLiteral("8  -\tLoRa: SF12/500kHz 980 [bit/s]"));
        QCOMPARE(items.at(7), QStringLiteral("10 - LoRa: SF10/500kHz 3900 [bit/s]"));
    }

    void subBandRowOnlyForUS915_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("shown");
        QTest::newRow("EU868") << 0 << false;
        QTest::newRow("US915") << 1 << true;
        QTest::newRow("KR920") << 2 << false;
        QTest::newRow("none") << -1 << false;
    }
    void subBandRowOnlyForUS915()
    {
        QFETCH(int, band);
        QFETCH(bool, shown);
        ParGenForm form;
        form.field(pg::RF_Band).select(band);
        // Visibility is derived from the values set beforehand, so Move_GroupBoxs must run after
        // each change.
        form.Move_GroupBoxs();
        QCOMPARE(form.field(pg::FreqSubBand).visible, shown);
        // These LoRaWAN rows stay visible for every band, the Hidden_LoRaWAN rows are always
        // hidden, and the network-server rows show in the default gateway mode.
        for (const char* n : {pg::RF_Band, pg::Network_Type, pg::Diag_Pos, pg::RX2_Datarate})
            QVERIFY(form.field(n).visible);
        for (const char* n : pg::Hidden_LoRaWAN)
            QVERIFY2(!form.field(n).visible, n);
        for (const char* n : pg::Network_Server)
            QVERIFY2(form.field(n).visible, n);
    }

    // An end node has no network server of its own to set: its rows go, and so do their checks.
    void networkServerOnlyForAGateway()
    {
        ParGenForm form;
        // Mode 1 hides the network-server rows; port up "0" would fail if they were checked.
        form.field(pg::Mode).select(1);
        form.field(pg::Server_Port_Up).text = QStringLiteral("0");
        form.Move_GroupBoxs();
        for (const char* n : pg::Network_Server)
            QVERIFY2(!form.field(n).visible, n);
        QVERIFY(!form.Controllo_Dati());

        form.field(pg::Mode).select(0);
        form.Move_GroupBoxs();
        for (const char* n : pg::Network_Server)
            QVERIFY2(form.field(n).visible, n);
        // Back in mode 0 the rows show again and the bad port up is reported with entry 5437.
        QCOMPARE(form.Controllo_Dati()->entry, 5437);
    }

    void dhcpDisablesTheEthernetAddresses()
    {
        ParGenForm form;
        // The gateway box is ticked too, so the test shows DHCP disables the gateway octets even
        // when the gateway is in use.
        form.field(pg::Ethernet_En_GAT).checked = true;
        form.field(pg::DHCP_Cable).checked = true;
        form.Move_GroupBoxs();
        std::vector<pg::Name> ethernet{pg::Ethernet_En_GAT};
        for (const auto* g : {&pg::Ethernet_IP, &pg::Ethernet_SM, &pg::Ethernet_GAT})
            ethernet.insert(ethernet.end(), g->begin(), g->end());
        for (const char* n : ethernet)
            QVERIFY2(!form.field(n).enabled, n);
        // DNS octets do not depend on DHCP.
        QVERIFY(form.field(pg::Pri_DNS[0]).enabled);

        // Unticking DHCP and the gateway and recomputing must enable all thirteen again.
        form.field(pg::DHCP_Cable).checked = false;
        form.field(pg::Ethernet_En_GAT).checked = false;
        form.Move_GroupBoxs();
        for (const char* n : ethernet)
            QVERIFY2(form.field(n).enabled, n);
    }

    void wifiDhcpOnlyForCableAndWifi()
    {
        ParGenForm form;
        // By default the Wi-Fi DHCP box is disabled.
        QVERIFY(!form.field(pg::DHCP_WiFi).enabled);
        // Only CableAndWiFi enables it, and only after Move_GroupBoxs recomputes the states.
        form.connectionKind = ParGenForm::ConnectionKind::CableAndWiFi;
        form.Move_GroupBoxs();
        QVERIFY(form.field(pg::DHCP_WiFi).enabled);
    }

    void octetChains_data()
    {
        // octetSuccessor gives the name of the next octet field, or an empty string at the end of
        // a chain or for a field that is not an octet.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("DNS inside") << "E_EthConn_Pri_DNS_IP1"
                                    << "E_EthConn_Pri_DNS_IP2";
        // The primary DNS chain continues into the secondary one, and the IP, mask and gateway
        // octets form one chain, as the rows show.
        QTest::newRow("primary to secondary") << "E_EthConn_Pri_DNS_IP4"
                                              << "E_EthConn_Sec_DNS_IP1";
        QTest::newRow("secondary end") << "E_EthConn_Sec_DNS_IP4"
                                       << "";
        QTest::newRow("IP to mask") << "E_Ethernet_IP4"
                                    << "E_Ethernet_SM1";
        QTest::newRow("mask to gateway") << "E_Ethernet_SM4"
                                         << "E_Ethernet_GAT1";
        QTest::newRow("gateway inside") << "E_Ethernet_GAT2"
                                        << "E_Ethernet_GAT3";
        QTest::newRow("gateway end") << "E_Ethernet_GAT4"
                                     << "";
        QTest::newRow("not an octet") << "E_LoRaWAN_Diag_Pos"
                                      << "";
    }
    void octetChains()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(ParGenForm::octetSuccessor(from), to);
    }

    void hexKeys_data()
    {
        // Digits, hex letters in either case, backspace and blank are let through; letters past F
        // and dots are not.
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << QChar(u'7') << true;
        QTest::newRow("lower hex") << QChar(u'c') << true;
        QTest::newRow("upper hex") << QChar(u'F') << true;
        QTest::newRow("backspace") << QChar(u'\b') << true;
        QTest::newRow("blank") << QChar(u' ') << true;
        QTest::newRow("letter past F") << QChar(u'g') << false;
        QTest::newRow("dot") << QChar(u'.') << false;
    }
    void hexKeys()
    {
        QFETCH(QChar, key);
        QFETCH(bool, accepted);
        QCOMPARE(ParGenForm::hexFieldAccepts(key), accepted);
    }
};

QTEST_GUILESS_MAIN(TestParGenForm)
#include "tst_pargen_form.moc"
