/*
 * Checks that reading a gateway XML file straight into a data-area map gives the same result as
 * loading it into the editor's device list and building the map from that list. Each row saves a
 * fixed device list and may rewrite the saved text with a TextEdit. It then reads the file both
 * ways for three diagnostic arguments. The success flag and error text must match, and on success
 * every per-bit query of the two maps must match too. Every row runs in gateway mode and in
 * end-node mode, and a missing file is checked on its own.
 */
#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/map/DataAreaMap.h"
#include "core/map/DataAreaMapFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Whatever the file holds, the map or the error must be the one of the
// editor's list.

namespace {
using TextEdit = std::function<QByteArray(QByteArray)>;

// Position and bit count are passed as raw text, so the fixture can feed values the readers must
// reject or clip, such as "x", "-1" or "$10"; port, start bit and time are fixed.
TRuleLoRa rule(const char* pos, const char* num, bool enabled = true, const QString& mnemonic = QString())
{
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = QStringLiteral("1");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QLatin1String(num);
    r.FPosBit = QLatin1String(pos);
    r.FTime = QStringLiteral("0");
    r.FMnemonic = mnemonic;
    return r;
}

// Fills slot `slot` in place and returns a reference into the list so callers can append rules.
// The EUI ends in slot+1 as two zero-padded digits, e.g. slot 3 gives "…04".
TDeviceLoRa& device(LoRaDeviceList& list, int slot, const QString& name, bool enabled = true)
{
    TDeviceLoRa& d = list[slot];
    d.FDeviceEUI = QStringLiteral("70B3D500000000%1").arg(slot + 1, 2, 10, QLatin1Char('0'));
    d.FDeviceName = name;
    d.FEnable = enabled;
    return d;
}

// Overlapping, disabled, clipped and unusable rules on an enabled, a disabled
// and a non-ASCII device, with a free slot between them.
LoRaDeviceList fixture()
{
    // Slot 2 stays empty, which leaves the free slot the comment above mentions.
    LoRaDeviceList list;
    TDeviceLoRa& boiler = device(list, 0, QStringLiteral("Boiler"));
    // Rules at 4/4 and 6/4 overlap on bits 6 and 7; the rest are a non-decimal, a non-numeric, a
    // far, a negative and a disabled position.
    boiler.UpLinkRules << rule("4", "4") << rule("6", "4", true, QStringLiteral("alarm")) << rule("$10", "2")
                       << rule("x", "4") << rule("1530", "8") << rule("-1", "2") << rule("8", "3", false);
    // The leading space in " 7" checks that both readers treat padded numbers alike.
    boiler.DownLinkRules << rule("0", "1") << rule(" 7", "2", true, QStringLiteral("set point"));
    // The disabled device's rule covers bits the boiler's enabled rules also use.
    device(list, 1, QStringLiteral("Pump"), false).UpLinkRules << rule("6", "4");
    // Non-ASCII device name and mnemonic, including a character outside the BMP, must survive the
    // save and both readers the same way.
    device(list, 3, QStringLiteral("Z\u00e4hler \u2116 7 \U0001F321")).UpLinkRules
        << rule("5", "4", true, QStringLiteral("\u6e29\u5ea6")) << rule("0x20", "1");
    return list;
}

// Leaves the text unchanged when `from` is absent.
TextEdit replaceFirst(const QByteArray& from, const QByteArray& to)
{
    return [=](QByteArray t) {
        const qsizetype at = t.indexOf(from);
        return at < 0 ? t : t.replace(at, from.size(), to);
    };
}
// Every occurrence of `from` is replaced.
TextEdit replaceAll(const QByteArray& from, const QByteArray& to)
{
    return [=](QByteArray t) { return t.replace(from, to); };
}
// `count` more copies of the text between the first `open` and the `close` after it.
TextEdit repeatFirst(const QByteArray& open, const QByteArray& close, int count)
{
    // The copies go in front of the original, so the element then appears count+1 times; the
    // fixture's three devices plus 998 copies give the "1001 devices" row.
    return [=](QByteArray t) {
        const qsizetype at = t.indexOf(open);
        const qsizetype end = t.indexOf(close, at) + close.size();
        return t.insert(at, t.mid(at, end - at).repeated(count));
    };
}
// A device the editor never writes: no EUI, so unused, with a rule.
TextEdit unusedDeviceFirst()
{
    // The device is spliced in before the first real one, so it is the first device the readers
    // meet.
    return replaceFirst("<LoRaWAN_Device ",
                        "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\" \" JoinEUI=\"\" DeviceName=\"Unused\" "
                        "ActivationMethod=\"\" NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" "
                        "DeviceAddress=\"\" Mnemonic=\"\"><LoRaWAN_Rules><LoRaWAN_UpLink_Rules><Rule Enable=\"Y\" "
                        "Port=\"1\" StartBit=\"0\" NumberBits=\"4\" PositionBit=\"6\" Mnemonic=\"\"/>"
                        "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"
                        "<LoRaWAN_Device ");
}

// QCOMPARE needs a container it can compare and print, so each span is copied into a QList.
QList<int> list(std::span<const int> v) { return QList<int>(v.begin(), v.end()); }
} // namespace

// Lets QTest::addColumn and QFETCH carry the std::function through the data table.
Q_DECLARE_METATYPE(TextEdit)

class TestDataAreaMapFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // All rows share one temporary directory for the life of the test object; each row rewrites
    // the file before reading it.
    QString gatewayFile() const { return m_dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml")); }

    // QCOMPARE here returns only from this helper, so callers check QTest::currentTestFailed()
    // afterwards. Every bit from 0 to kSize-1 is compared, not only the bits the fixture uses.
    static void compareMaps(const DataAreaMap& got, const DataAreaMap& want)
    {
        QCOMPARE(got.rules(), want.rules());
        QCOMPARE(got.overlaps(), want.overlaps());
        QCOMPARE(got.diagnosticFirst(), want.diagnosticFirst());
        QCOMPARE(got.diagnosticCount(), want.diagnosticCount());
        for (int b = 0; b < DataAreaMap::kSize; ++b) {
            QCOMPARE(list(got.writers(b)), list(want.writers(b)));
            QCOMPARE(list(got.readers(b)), list(want.readers(b)));
            QCOMPARE(list(got.inactive(b)), list(want.inactive(b)));
        }
    }

private slots:
    void sameAsTheEditorsList_data()
    {
        QTest::addColumn<TextEdit>("edit");
        QTest::addColumn<bool>("modeMaster");
        QTest::addColumn<bool>("readable");

        // Left empty on purpose: the test skips the rewrite when the function is empty.
        const TextEdit asWritten;
        // Removes everything from the first device's start tag up to the list's closing tag,
        // leaving an empty device list.
        const TextEdit noDevices = [](QByteArray t) {
            const qsizetype from = t.indexOf("<LoRaWAN_Device ");
            return t.remove(from, t.lastIndexOf("</LoRaWAN_Devices_List>") - from);
        };
        const TextEdit blankEui = replaceFirst("DeviceEUI=\"70B3D50000000001\"", "DeviceEUI=\" \"");
        // Every row is added twice, named by mode, with the same edit.
        for (const bool master : {true, false}) {
            const auto row = [master](const char* name, const TextEdit& edit, bool readable = true) {
                QTest::addRow("%s, %s", master ? "gateway" : "end node", name) << edit << master << readable;
            };
            row("as written", asWritten);
            row("no devices", noDevices);
            row("device 1 without an EUI", blankEui);
            row("white space between elements", replaceAll("><", ">\r\n  <"));
            row("entity in a name", replaceFirst("DeviceName=\"Boiler\"", "DeviceName=\"B&amp;oiler\""));
            row("attributes in another order",
                replaceAll("<Rule Enable=\"Y\" Port=\"1\"", "<Rule Port=\"1\" Enable=\"Y\""));
            row("device flag missing", replaceFirst("<LoRaWAN_Device Enable=\"Y\" ", "<LoRaWAN_Device "));
            row("device flag in lower case",
                replaceFirst("<LoRaWAN_Device Enable=\"Y\"", "<LoRaWAN_Device Enable=\"y\""));
            row("rule flag blank and lower case", replaceFirst("<Rule Enable=\"Y\"", "<Rule Enable=\" y \""));
            row("unused device with rules", unusedDeviceFirst());
            row("optional rule attributes missing", replaceAll(" StartTest=\"\" LenTest=\"\" HexTest=\"N\"", ""));
            // readable=false rows require both readers to fail with the same error text.
            row("missing device attribute", replaceFirst(" DeviceName=\"Boiler\"", ""), false);
            // Only in gateway mode does a missing attribute on the disabled second device make the
            // file unreadable.
            row("missing attribute of device 2", replaceFirst(" DeviceName=\"Pump\"", ""), !master);
            row("missing rule position", replaceFirst(" PositionBit=\"4\"", ""), false);
            row("missing downlink time", replaceFirst(" Time=\"0\"", ""), false);
            row("missing rule list", replaceFirst("<LoRaWAN_DownLink_Rules>", "<Other>"), false);
            // Past the device limit: with 1001 devices both readers must refuse the file.
            row("1001 devices", repeatFirst("<LoRaWAN_Device ", "</LoRaWAN_Device>", 998), false);
            // These two rows bracket the rule limit, 1024 accepted and 1025 refused.
            row("1025 rules", repeatFirst("<Rule ", "/>", 1018), false);
            row("1024 rules", repeatFirst("<Rule ", "/>", 1017));
            // A stray "<" in place of the root's end tag makes the document malformed.
            row("not XML", replaceFirst("</LoRaWAN_Gateway>", "<"), false);
        }
    }
    void sameAsTheEditorsList()
    {
        QFETCH(TextEdit, edit);
        QFETCH(bool, modeMaster);
        QFETCH(bool, readable);
        // Every row starts from a fresh save of the fixture, so earlier rows' edits never carry
        // over.
        QVERIFY(Save_Configuration(gatewayFile(), fixture()));
        if (edit) {
            QFile f(gatewayFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            f.close();
            // The edited bytes replace the file whole, so the readers never see a half-written
            // file.
            QVERIFY(writeFileAtomically(gatewayFile(), edit(text)));
        }
        // Each diagnostic argument builds its own map, and each is compared separately.
        for (const int diagnostic : {-1, 100, 1535}) {
            LoRaDeviceList list;
            const Status loaded = Load_Configuration(gatewayFile(), list, modeMaster);
            DataAreaMap map;
            const Status read = readDataAreaMap(gatewayFile(), modeMaster, diagnostic, map);
            // Error text must match exactly, not only failure or success.
            QCOMPARE(read.ok, loaded.ok);
            QCOMPARE(read.error, loaded.error);
            QCOMPARE(read.ok, readable);
            if (read)
                compareMaps(map, DataAreaMap::build(list, modeMaster, diagnostic));
            // Stops after the first failing diagnostic so one fault is not reported three times.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A missing file is not an error for either reader; both must then yield the same map.
    void missingFile()
    {
        for (const bool master : {true, false}) {
            QFile::remove(gatewayFile());
            LoRaDeviceList list;
            QVERIFY(Load_Configuration(gatewayFile(), list, master));
            DataAreaMap map;
            QVERIFY(readDataAreaMap(gatewayFile(), master, 10, map));
            compareMaps(map, DataAreaMap::build(list, master, 10));
            // With diagnostic 10 and no file, gateway mode gives no diagnostic and end-node mode
            // gives one.
            QCOMPARE(map.diagnosticCount(), master ? 0 : 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataAreaMapFile)
#include "tst_data_area_map_file.moc"
