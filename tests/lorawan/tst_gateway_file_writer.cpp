#include "core/app/AppState.h"
#include "core/common/XmlFile.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileWriter.h"

#include <QTest>
#include <pugixml.hpp>

// The file is written straight from the list; a pugixml document holding the
// same values, saved with the flags every project file is saved with, must
// give the same bytes.

namespace {
// ---- the document writer ----

void text(pugi::xml_node e, const char* name, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    e.append_attribute(name).set_value(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void flag(pugi::xml_node e, const char* name, bool set) { e.append_attribute(name).set_value(set ? gw::Yes : gw::No); }

void documentDevice(pugi::xml_node list, const TDeviceLoRa& d)
{
    pugi::xml_node e = list.append_child(gw::Device);
    flag(e, gw::Enable, d.FEnable);
    text(e, gw::DeviceEUI, d.FDeviceEUI);
    text(e, gw::JoinEUI, d.FJoinEUI);
    text(e, gw::DeviceName, d.FDeviceName);
    text(e, gw::ActivationMethod, d.FActMethod);
    text(e, gw::NetworkSessionKey, d.FNetSessKey);
    text(e, gw::ApplicationSessionKey, d.FAppSessKey);
    text(e, gw::ApplicationKey, d.FAppKey);
    text(e, gw::DeviceAddress, d.FDevAdd);
    text(e, gw::Class, d.FClassLoRa);
    text(e, gw::DiagTimeOut, d.FDiagTimeOut);
    text(e, gw::RX2_Datarate, d.FRX2Datarate);
    text(e, gw::Mnemonic, d.FMnemonic);

    pugi::xml_node rules = e.append_child(gw::Rules);
    pugi::xml_node up = rules.append_child(gw::UpLink_Rules);
    for (const TRuleLoRa& r : d.UpLinkRules) {
        pugi::xml_node x = up.append_child(gw::Rule);
        flag(x, gw::Enable, r.FEnable);
        text(x, gw::Port, r.FPort);
        text(x, gw::StartTest, r.FStartTest);
        text(x, gw::LenTest, r.FLenTest);
        flag(x, gw::HexTest, r.FHexTest);
        text(x, gw::ValueTest, r.FValueTest);
        text(x, gw::StartBit, r.FStartBit);
        text(x, gw::NumberBits, r.FNumBits);
        text(x, gw::PositionBit, r.FPosBit);
        text(x, gw::Mnemonic, r.FMnemonic);
    }
    pugi::xml_node down = rules.append_child(gw::DownLink_Rules);
    for (const TRuleLoRa& r : d.DownLinkRules) {
        pugi::xml_node x = down.append_child(gw::Rule);
        flag(x, gw::Enable, r.FEnable);
        text(x, gw::Port, r.FPort);
        text(x, gw::StartBit, r.FStartBit);
        text(x, gw::NumberBits, r.FNumBits);
        flag(x, gw::OnChange, r.FOnChange);
        flag(x, gw::OnCommand, r.FOnCMD);
        flag(x, gw::OnTimer, r.FOnTimer);
        text(x, gw::Time, r.FTime);
        text(x, gw::PositionBit, r.FPosBit);
        text(x, gw::Mnemonic, r.FMnemonic);
    }
}

QByteArray documentBytes(const LoRaDeviceList& list)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(gw::Root);
    doc.append_child(pugi::node_comment).set_value(projectFileVersionComment().constData());
    pugi::xml_node devices = root.append_child(gw::Devices_List);
    for (const TDeviceLoRa& d : list)
        if (d.inUse())
            documentDevice(devices, d);
    return xmlToBytes(doc);
}

// What the writer hands over, piece by piece, put together.
QByteArray writtenBytes(const LoRaDeviceList& list)
{
    QByteArray bytes;
    writeGatewayFile(list, [&bytes](QByteArrayView piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}

// ---- the lists written ----

// `text` goes into every text field, after a value of the field's own kind;
// flags, activation methods and classes take each of their values in turn.
// With gaps, every other slot is left unused (a blank EUI, a rule).
LoRaDeviceList makeList(int devices, int upRules, int downRules, const QString& text, bool gaps)
{
    const QString methods[] = {QLatin1String(kActMethodABP), QLatin1String(kActMethodOTAA), text};
    const QString classes[] = {QStringLiteral("A"), QStringLiteral("C"), text};
    LoRaDeviceList list;
    for (int i = 0; i < devices; ++i) {
        const int slot = gaps ? 2 * i + 1 : i;
        if (gaps) {
            list[slot - 1].FDeviceEUI = QStringLiteral("  ");
            list[slot - 1].UpLinkRules.emplace_back().FPort = QStringLiteral("1");
        }
        TDeviceLoRa& d = list[slot];
        const QString n = QString::number(i);
        d.FEnable = i % 2 == 0;
        d.FDeviceEUI = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')) + text;
        d.FJoinEUI = QStringLiteral("70B3D57ED0000000") + text;
        d.FDeviceName = QStringLiteral("Sensor ") + n + text;
        d.FActMethod = methods[i % 3];
        d.FNetSessKey = QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C") + text;
        d.FAppSessKey = text;
        d.FAppKey = QStringLiteral("00112233445566778899aabbccddeeff") + text;
        d.FDevAdd = QStringLiteral("26011BDA") + text;
        d.FClassLoRa = classes[(i / 3) % 3];
        d.FDiagTimeOut = QStringLiteral("60000") + text;
        d.FRX2Datarate = QStringLiteral("SF12BW125") + text;
        d.FMnemonic = text + n;
        for (int k = 0; k < upRules; ++k) {
            TRuleLoRa& r = d.UpLinkRules.emplace_back();
            r.FEnable = k % 2 == 0;
            r.FPort = QString::number(k % 224 + 1) + text;
            r.FStartTest = k % 3 ? QString() : QStringLiteral("0") + text;
            r.FLenTest = QStringLiteral("2") + text;
            r.FHexTest = k % 3 == 1;
            r.FValueTest = QStringLiteral("a1B2") + text;
            r.FStartBit = QString::number(k % 8) + text;
            r.FNumBits = QStringLiteral("4") + text;
            r.FPosBit = QString::number(k) + text;
            r.FMnemonic = text;
        }
        for (int k = 0; k < downRules; ++k) {
            TRuleLoRa& r = d.DownLinkRules.emplace_back();
            r.FEnable = k % 2 == 1;
            r.FPort = QString::number(k % 224 + 1) + text;
            r.FStartBit = QStringLiteral("0") + text;
            r.FNumBits = QStringLiteral("8") + text;
            r.FOnChange = k % 2 == 0;
            r.FOnCMD = (k / 2) % 2 == 0;
            r.FOnTimer = (k / 4) % 2 == 0;
            r.FTime = k % 5 ? QStringLiteral("60000") + text : QString();
            r.FPosBit = QString::number(200 + k) + text;
            r.FMnemonic = QStringLiteral("d") + text;
        }
    }
    return list;
}

QString allAscii()
{
    QString s;
    for (char16_t c = 1; c < 0x80; ++c)
        s += QChar(c);
    return s;
}
} // namespace

class TestGatewayFileWriter : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsTheDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("upRules");
        QTest::addColumn<int>("downRules");
        QTest::addColumn<bool>("gaps");

        QTest::newRow("no device") << QString() << 0 << 0 << 0 << false;
        QTest::newRow("plain values") << QString() << 9 << 2 << 2 << false;
        QTest::newRow("empty rule lists") << QString() << 2 << 0 << 0 << false;
        QTest::newRow("uplink rules only") << QString() << 2 << 3 << 0 << false;
        QTest::newRow("downlink rules only") << QString() << 2 << 0 << 3 << false;
        QTest::newRow("gaps between devices") << QString() << 5 << 1 << 1 << true;
        QTest::newRow("full rule lists") << QStringLiteral("&") << 2 << TDeviceLoRa::kMaxRules << TDeviceLoRa::kMaxRules
                                         << false;
        QTest::newRow("every slot") << QStringLiteral(" x") << LoRaDeviceList::kSlots << 1 << 1 << false;
        QTest::newRow("markup") << QStringLiteral("&<>\"' &amp; <!-- -->") << 3 << 2 << 2 << false;
        QTest::newRow("every ASCII character") << allAscii() << 3 << 2 << 2 << false;
        QTest::newRow("line ends and tabs") << QStringLiteral("a\r\nb\tc\n") << 3 << 1 << 1 << false;
        QTest::newRow("NUL inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("&cd") << 3 << 1 << 1 << false;
        QTest::newRow("non-ASCII") << QStringLiteral("Z\u00e4hler \u00b0C \u20ac \u65e5\u672c") << 3 << 1 << 1 << false;
        QTest::newRow("non-ASCII, then markup and controls")
            << QStringLiteral("\u00e9&<\"'>\t\x01\x1f\x7f") << 3 << 1 << 1 << false;
        QTest::newRow("non-ASCII, then NUL")
            << QStringLiteral("\u00e9x") + QChar(0) + QStringLiteral("\u00e9") << 3 << 1 << 1 << false;
        QTest::newRow("outside the BMP") << QStringLiteral("x \U0001F600 y") << 3 << 1 << 1 << false;
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00) << 3 << 1 << 1
                                         << false;
        // Longer than the room guessed for a device: the buffer grows mid-value.
        QTest::newRow("long texts") << QString(3000, QLatin1Char('&')) << 4 << 2 << 2 << false;
    }
    void sameBytesAsTheDocument()
    {
        QFETCH(QString, text);
        QFETCH(int, devices);
        QFETCH(int, upRules);
        QFETCH(int, downRules);
        QFETCH(bool, gaps);

        const LoRaDeviceList list = makeList(devices, upRules, downRules, text, gaps);
        const QByteArray expected = documentBytes(list);
        const QByteArray written = writtenBytes(list);
        qsizetype at = 0;
        while (at < expected.size() && at < written.size() && expected[at] == written[at])
            ++at;
        QVERIFY2(written == expected,
                 qPrintable(QStringLiteral("first difference at byte %1 of %2: \"%3\" for \"%4\"")
                                .arg(at)
                                .arg(expected.size())
                                .arg(QString::fromUtf8(written.mid(at, 40)), QString::fromUtf8(expected.mid(at, 40)))));
    }

    // A large file comes in several pieces; once the file refuses one, no
    // more are handed over.
    void nothingAfterAFailedPiece()
    {
        const LoRaDeviceList list = makeList(LoRaDeviceList::kSlots, 1, 1, {}, false);
        int pieces = 0;
        writeGatewayFile(list, [&pieces](QByteArrayView) {
            ++pieces;
            return true;
        });
        QVERIFY(pieces > 1);

        int failed = 0;
        writeGatewayFile(list, [&failed](QByteArrayView) {
            ++failed;
            return false;
        });
        QCOMPARE(failed, 1);
    }
};

QTEST_GUILESS_MAIN(TestGatewayFileWriter)
#include "tst_gateway_file_writer.moc"
