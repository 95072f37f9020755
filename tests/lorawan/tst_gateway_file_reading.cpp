/*
 * Checks how the gateway XML file is read. The two flag parsers are run against a table of raw
 * values. The editor's loader and the image builder's reader are both given malformed files, which
 * each must refuse with the same message. The anonymous-namespace helpers build each file from a
 * device start tag, a rules block and the gateway wrapper, so a data row changes just one piece.
 * Each malformed file is written atomically into a temporary directory and read by
 * Load_Configuration and then by Read_LoRaWAN_Gateway, and each error is cut down by afterFileName
 * before it is compared.
 */
#include "core/common/AtomicFile.h"
#include "core/common/ProjectLayout.h"
#include "core/image/GatewayReader.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/LoRaWANTables.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Opening tag of a device that carries every attribute the rows below need. It is left open so
// device() can add content and the closing tag. Rows delete one attribute, with its trailing
// blank, to make a missing-attribute fault.
const QByteArray kDevice =
    "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"1\" DeviceName=\"N\" "
    "ActivationMethod=\"M\" NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" "
    "DeviceAddress=\"A\" Mnemonic=\"\">";
// A single uplink rule, closed in place; kDown below adds the downlink-only attributes OnChange,
// OnCommand, OnTimer and Time.
const QByteArray kUp =
    "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
const QByteArray kDown = "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" OnCommand=\"N\" "
                         "OnTimer=\"N\" Time=\"0\" PositionBit=\"0\" Mnemonic=\"\"/>";

// Wraps rule text in both rule lists inside LoRaWAN_Rules; empty arguments give empty lists.
QByteArray rules(const QByteArray& up, const QByteArray& down)
{
    return "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + up + "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + down
           + "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules>";
}

// A whole device element: start tag, then content, then the closing tag, so a row can swap in an
// altered start tag.
QByteArray device(const QByteArray& content, const QByteArray& start = kDevice)
{
    return start + content + "</LoRaWAN_Device>";
}

// Wraps device elements in the gateway root and its device list.
QByteArray file(const QByteArray& devices)
{
    return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices + "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}

// What follows the file's name: the two readers name the file each its own way.
QString afterFileName(const QString& error)
{
    // Example: "dir/LoRaWAN_Gateway.xml: device 2: ..." becomes "device 2: ...". Without the
    // marker the full error is returned, so a mismatch still shows the whole text in the failure
    // output.
    const qsizetype at = error.indexOf(QLatin1String("LoRaWAN_Gateway.xml: "));
    return at < 0 ? error : error.mid(at + qsizetype(qstrlen("LoRaWAN_Gateway.xml: ")));
}
} // namespace

class TestGatewayFileReading : public QObject {
    Q_OBJECT

private slots:
    // The two expected columns show the difference between the parsers. The device flag accepts
    // only an exact "Y". The rule flag trims blanks, ignores case and accepts a single y. Longer
    // values and other Y-like characters are refused by both.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("deviceEnabled");
        QTest::addColumn<bool>("ruleFlag");

        QTest::newRow("Y") << QByteArray("Y") << true << true;
        QTest::newRow("N") << QByteArray("N") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("lower case") << QByteArray("y") << false << true;
        QTest::newRow("blanks around") << QByteArray(" \tY\r\n") << false << true;
        QTest::newRow("two letters") << QByteArray("YY") << false << false;
        QTest::newRow("word") << QByteArray("Yes") << false << false;
        QTest::newRow("blank inside") << QByteArray("Y Y") << false << false;
        // Non-ASCII text is trimmed as text: a no-break space is a blank.
        QTest::newRow("no-break space") << QByteArray("\xc2\xa0y\xc2\xa0") << false << true;
        QTest::newRow("Y with diaeresis") << QByteArray("\xc5\xb8") << false << false;
        QTest::newRow("full-width Y") << QByteArray("\xef\xbc\xb9") << false << false;
    }
    void flags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, deviceEnabled);
        QFETCH(bool, ruleFlag);
        // Both parsers take a C string, so each row's raw UTF-8 bytes reach them unchanged.
        QCOMPARE(isDeviceEnabled(value.constData()), deviceEnabled);
        QCOMPARE(isRuleFlagSet(value.constData()), ruleFlag);
    }

    // A fault both readers refuse is told in the same words, after the file's name.
    void bothReadersWordAFaultAlike_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");

        // A complete device; rows put it first so the fault sits in device 2 and the message must
        // carry that 1-based number.
        const QByteArray ok = device(rules(kUp, kDown));
        QTest::newRow("no root") << QByteArray("<Other/>") << "required element \"LoRaWAN_Gateway\" is missing";
        QTest::newRow("no device list") << QByteArray(
            "<LoRaWAN_Gateway/>") << "required element \"LoRaWAN_Devices_List\" is missing in \"LoRaWAN_Gateway\"";
        // QByteArray(kDevice) makes a copy, since replace edits in place and the constant cannot
        // change. Dropping the attribute together with its following blank keeps the tag well
        // formed.
        QTest::newRow("device attribute")
            << file(ok + device(rules("", ""), QByteArray(kDevice).replace("JoinEUI=\"1\" ", "")))
            << "device 2: required attribute \"JoinEUI\" is missing";
        QTest::newRow("rules element") << file(
            ok + device("")) << "device 2: required element \"LoRaWAN_Rules\" is missing in \"LoRaWAN_Device\"";
        QTest::newRow("downlink list")
            << file(device("<LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules>"))
            << "device 1: required element \"LoRaWAN_DownLink_Rules\" is missing in \"LoRaWAN_Rules\"";
        // Uplink rule 2 is kUp without PositionBit, so the message names rules by their 1-based
        // place in the list.
        QTest::newRow("uplink attribute")
            << file(device(rules(kUp + QByteArray(kUp).replace("PositionBit=\"0\" ", ""), "")))
            << "device 1, uplink rule 2: required attribute \"PositionBit\" is missing";
        QTest::newRow("downlink enable") << file(ok + device(rules("", QByteArray(kDown).replace("Enable=\"Y\" ", ""))))
                                         << "device 2, downlink rule 1: required attribute \"Enable\" is missing";
        // One rule over the limit that the message names.
        QTest::newRow("too many rules") << file(device(rules("", kDown.repeated(1025))))
                                        << "device 1: 1025 downlink rules, more than the 1024 allowed";
    }
    void bothReadersWordAFaultAlike()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The file sits at the project layout's gateway path inside a temporary directory that is
        // removed when the test ends, and both readers are given that same path.
        const QString path = ProjectLayout::loRaWANGatewayFile(dir.path());
        QVERIFY(writeFileAtomically(path, xml));

        LoRaDeviceList list;
        const Status editor = Load_Configuration(path, list, true);
        QVERIFY(!editor.ok);
        QCOMPARE(afterFileName(editor.error), expected);

        TLoRaWAN_Infos infos;
        const Status builder = Read_LoRaWAN_Gateway(path, TLoRaWAN_ParGen::defaults(), infos);
        QVERIFY(!builder.ok);
        QCOMPARE(afterFileName(builder.error), expected);
    }
};

QTEST_GUILESS_MAIN(TestGatewayFileReading)
#include "tst_gateway_file_reading.moc"
