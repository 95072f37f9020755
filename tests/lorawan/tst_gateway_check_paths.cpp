/*
 * Checks that every route judging a LoRaWAN gateway file reaches the same verdict. The routes are
 * the editor's model through checkGatewayFileModel, a scan of the raw bytes through
 * gatewayTextPasses, the parsed pugixml document through gatewayDocumentPasses, and the project
 * check through checkProjectFiles. Each projects row starts from three valid devices, edits the
 * device list, may edit the saved XML text, and sets gateway or end node mode before all the
 * routes run. The quick routes may answer Unsure and leave the case to the model, but any definite
 * answer must match the row, and the project check must repeat the model's fault field by field.
 * Further tests hold CheckText's UTF-8 and QString readings of a value equal and tie the scan's
 * device value order to the field table.
 */
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/AtomicFile.h"
#include "core/common/IntConv.h"
#include "core/common/ProjectLayout.h"
#include "core/common/XmlFile.h"
#include "core/lorawan/GatewayFileScan.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceFields.h"
#include "core/projects/ProjectChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The gateway file is judged two ways: on the parsed document (the quick way
// every passing project takes) and through the editor's reader and model. They
// must agree on every file, and a project's result must be the model's.

namespace {
using ListEdit = std::function<void(LoRaDeviceList&)>;
using TextEdit = std::function<QByteArray(QByteArray)>;

// Builds a device that passes every check and differs for each i, since the index fills the last
// four hex digits of the EUI, key and address. For i = 3 this gives EUI 70B3D50000000003, ABP with
// both session keys set to one 32-digit key, address 26010003 and uplink position 3; an even i
// gives OTAA with only the application key set.
TDeviceLoRa validDevice(int i)
{
    TDeviceLoRa d;
    d.FDeviceEUI = QStringLiteral("70B3D5000000%1").arg(i, 4, 16, QLatin1Char('0'));
    d.FJoinEUI = QStringLiteral("0000000000000001");
    d.FDeviceName = QStringLiteral("Meter %1").arg(i);
    d.FActMethod = QLatin1String(i % 2 ? kActMethodABP : kActMethodOTAA);
    // Twenty-eight fixed hex digits plus the four from i make a 32-digit key.
    const QString key = QStringLiteral("2B7E151628AED2A6ABF7158809CF%1").arg(i, 4, 16, QLatin1Char('0'));
    (i % 2 ? d.FNetSessKey : d.FAppKey) = key;
    if (i % 2)
        d.FAppSessKey = key;
    d.FDevAdd = QStringLiteral("2601%1").arg(i, 4, 16, QLatin1Char('0'));
    d.FDiagTimeOut = QStringLiteral("3600000");
    d.FMnemonic = QStringLiteral("Floor %1").arg(i);
    TRuleLoRa up;
    up.FPort = QStringLiteral("1");
    up.FStartTest = QStringLiteral("0");
    up.FLenTest = QStringLiteral("3");
    up.FHexTest = true;
    up.FValueTest = QStringLiteral("A1B2C3");
    up.FStartBit = QStringLiteral("3");
    up.FNumBits = QStringLiteral("4");
    up.FPosBit = QString::number(i % 1500);
    // The second uplink rule tests text instead of hex: ON! is three characters long, matching
    // LenTest 3 just as A1B2C3 is three hex bytes.
    TRuleLoRa text = up;
    text.FHexTest = false;
    text.FValueTest = QStringLiteral("ON!");
    TRuleLoRa down;
    down.FPort = QStringLiteral("100");
    down.FStartBit = QStringLiteral("0");
    down.FNumBits = QStringLiteral("8");
    down.FOnTimer = true;
    down.FTime = QStringLiteral("60000");
    // The rows that set this rule to 9 bits, or to 0, expect failure, so 8 bits at 1528 is the
    // accepted case.
    down.FPosBit = QStringLiteral("1528");
    d.UpLinkRules << up << text;
    d.DownLinkRules << down;
    return d;
}

// Devices 1, 2 and 4 in use, slot 3 left empty.
LoRaDeviceList baseList()
{
    LoRaDeviceList list;
    for (int slot : {0, 1, 3})
        list[slot] = validDevice(slot);
    return list;
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to) { return text.replace(from, to); }
// Replaces every occurrence; a pattern absent from the file leaves it unchanged, so such a row
// runs on the editor's own file.
TextEdit replace(const QByteArray& from, const QByteArray& to)
{
    return [=](const QByteArray& t) { return replaced(t, from, to); };
}
// Only the first occurrence: device 1's attribute, or its first rule's.
TextEdit replaceFirst(const QByteArray& from, const QByteArray& to)
{
    return [=](QByteArray t) {
        const qsizetype at = t.indexOf(from);
        return at < 0 ? t : t.replace(at, from.size(), to);
    };
}
// Only the last occurrence in the text is replaced.
TextEdit replaceLast(const QByteArray& from, const QByteArray& to)
{
    return [=](QByteArray t) {
        const qsizetype at = t.lastIndexOf(from);
        return at < 0 ? t : t.replace(at, from.size(), to);
    };
}
// A device element the editor never writes: no EUI, so unused, and junk in
// every field and rule; `drop` leaves out one attribute.
TextEdit unusedDeviceFirst(const QByteArray& drop = {})
{
    // DeviceEUI is a single blank, so the device counts as unused. JoinEUI and Port hold junk, and
    // the other attributes are empty so that drop can find them.
    QByteArray device = "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\" \" JoinEUI=\"junk\" DeviceName=\"\" "
                        "ActivationMethod=\"\" NetworkSessionKey=\"\" ApplicationSessionKey=\"\" "
                        "ApplicationKey=\"\" DeviceAddress=\"\" Mnemonic=\"\"><LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
                        "<Rule Enable=\"Y\" Port=\"junk\" StartBit=\"\" NumberBits=\"\" PositionBit=\"\" "
                        "Mnemonic=\"\"/></LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules>"
                        "</LoRaWAN_Device>";
    if (!drop.isEmpty())
        device.replace(" " + drop + "=\"\"", "");
    // The element is put before the first device, so it becomes device 1 and the editor's devices
    // each move one place on.
    return replaceFirst("<LoRaWAN_Device ", device + "<LoRaWAN_Device ");
}
// The file as the editor writes it.
TextEdit noText() { return {}; }
ListEdit noEdit()
{
    return [](LoRaDeviceList&) {};
}
// The edit runs on the slot's device while the list is prepared; the slot must be one that
// baseList fills or that the row itself sets.
ListEdit device(int slot, std::function<void(TDeviceLoRa&)> edit)
{
    return [=](LoRaDeviceList& l) { edit(l[slot]); };
}
// The rule index must exist: validDevice gives two uplink rules and one downlink rule.
ListEdit uplink(int slot, int rule, std::function<void(TRuleLoRa&)> edit)
{
    return [=](LoRaDeviceList& l) { edit(l[slot].UpLinkRules[rule]); };
}
ListEdit downlink(int slot, int rule, std::function<void(TRuleLoRa&)> edit)
{
    return [=](LoRaDeviceList& l) { edit(l[slot].DownLinkRules[rule]); };
}
} // namespace

// These declarations let the QTest data columns and QFETCH hold the two function types.
Q_DECLARE_METATYPE(ListEdit)
Q_DECLARE_METATYPE(TextEdit)

class TestGatewayCheckPaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString gatewayFile() const { return ProjectLayout::loRaWANGatewayFile(m_dir.path()); }

    // Saves the list as the editor does, passes the text through the edit when there is one, and
    // writes the result back atomically.
    void writeProject(const LoRaDeviceList& list, const TextEdit& edit, bool modeMaster)
    {
        QVERIFY(Save_Configuration(gatewayFile(), list));
        QFile f(gatewayFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = edit ? edit(f.readAll()) : f.readAll();
        f.close();
        QVERIFY(writeFileAtomically(gatewayFile(), text));
        // Settings saved as the dialog saves them, so that the devices decide.
        QVERIFY(ParGenFile::write(ProjectLayout::parGenFile(m_dir.path()), ParGenForm()).ok);
        // End node rows replace the settings with a file that holds only LoRaWAN_Mode; the other
        // rows keep the default form's settings.
        if (!modeMaster)
            QVERIFY(writeFileAtomically(ProjectLayout::parGenFile(m_dir.path()),
                                        "<ParGen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></ParGen>"));
    }

    // The arguments are pushed in data-column order, but passes comes before master in the
    // parameter list so that master can default to true.
    static void addRow(const char* name, const ListEdit& list, const TextEdit& text, bool passes, bool master = true)
    {
        QTest::newRow(name) << list << text << master << passes;
    }

private slots:
    // Each pair of columns is one field read both ways.
    void fieldText_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        const char* values[] = {"",
                                "0",
                                "42",
                                "999999999",
                                "1000000000",
                                "4294967295",
                                "4294967296",
                                "-1",
                                "+7",
                                " 12",
                                "12 ",
                                "0x10",
                                "$1f",
                                "X7FFFFFFF",
                                "x",
                                "007",
                                "0011223344556677",
                                "0011223344aabbcc",
                                " 0011223344556677 ",
                                "\t0011223344556677\r",
                                "001122334455667G",
                                "00112233445566778899AABBCCDDEEFF",
                                "   ",
                                "\x0b",
                                "\x1c",
                                "Activation by Personalization [ABP]",
                                "activation by personalization [abp]",
                                "\xc2\xa0", // no-break space, blank once trimmed
                                "\xc2\xa0"
                                "12",                       // not a number
                                "\xef\xbc\x91\xef\xbc\x92", // full-width digits
                                "\xef\xac\x80",             // a ligature that upper-cases to "FF"
                                "caf\xc3\xa9",
                                "\xe2\x82\xac\xf0\x9f\x98\x80", // one BMP character, one pair of surrogates
                                "\xe3\x80\x80"
                                "AB\xe3\x80\x80"}; // ideographic spaces around hex digits
        // Each row is named by its value in quotes, percent-encoded except for blanks and $+-[],
        // so control and non-ASCII bytes still give printable, distinct names.
        for (const char* v : values)
            QTest::newRow(("\"" + QByteArray(v).toPercentEncoding(" $+-[]") + "\"").constData()) << QByteArray(v);
        // The long rows are pure digits, pure hex letters, and ASCII ending in one two-byte
        // character, all longer than most of the hex lengths asked for below.
        QTest::newRow("long ASCII") << QByteArray(100, '1');
        QTest::newRow("long hex") << QByteArray(100, 'a');
        QTest::newRow("long non-ASCII") << QByteArray(70, 'a') + "\xc3\xa9";
    }
    void fieldText()
    {
        QFETCH(QByteArray, utf8);
        const QString text = QString::fromUtf8(utf8);
        const CheckText typed(text);
        // The stored side reads the raw bytes through constData, as values come from the file,
        // while the typed side starts from the decoded QString.
        const CheckText stored = CheckText::utf8(utf8.constData());
        QCOMPARE(stored.number(), typed.number());
        QCOMPARE(stored.number64(), typed.number64());
        QCOMPARE(stored.isBlank(), typed.isBlank());
        // Lengths compare with QString::size, which counts UTF-16 units: the euro sign and emoji
        // row is 3 long both ways, not 7 bytes.
        QCOMPARE(stored.length(), typed.length());
        QCOMPARE(stored.is(kActMethodABP), typed.is(kActMethodABP));
        QCOMPARE(stored.firstBeyondLatin1(), typed.firstBeyondLatin1());
        // hex(n) is asked for at zero, at small sizes, at the 16 and 32 digits of EUIs and keys,
        // and past every value's length.
        for (int n : {0, 1, 2, 3, 8, 16, 32, 100})
            QCOMPARE(stored.hex(n), typed.hex(n));
        // The typed side is what the editor always judged.
        QCOMPARE(typed.number(), StrToIntDef(text, -1));
        QCOMPARE(typed.isBlank(), text.trimmed().isEmpty());
        QCOMPARE(typed.length(), text.size());
        QCOMPARE(typed.hex(16), CheckStringHex(text, 16));
    }

    // Every ASCII character before, inside and after a value: what counts as a
    // blank or a digit must be the same both ways.
    void fieldTextEveryAsciiCharacter()
    {
        // This starts at 1 because a NUL byte would end the string read through constData, and the
        // stored side would then see a shorter value than the typed one.
        for (int c = 1; c < 0x80; ++c) {
            const char ch = static_cast<char>(c);
            // Five shapes for each character: before, after and inside 12, before a 16-digit EUI,
            // and alone.
            for (const QByteArray& v :
                 {QByteArray(1, ch) + "12", "12" + QByteArray(1, ch), "1" + QByteArray(1, ch) + "2",
                  QByteArray(1, ch) + "0011223344556677", QByteArray(1, ch)}) {
                const QString text = QString::fromUtf8(v);
                const CheckText typed(text);
                const CheckText stored = CheckText::utf8(v.constData());
                // The failure message shows the bytes in hex, since many of these characters do
                // not print.
                QVERIFY2(stored.number() == typed.number(), v.toHex().constData());
                QVERIFY2(stored.number64() == typed.number64(), v.toHex().constData());
                QVERIFY2(stored.isBlank() == typed.isBlank(), v.toHex().constData());
                QVERIFY2(stored.hex(16) == typed.hex(16), v.toHex().constData());
                QVERIFY2(stored.hex(2) == typed.hex(2), v.toHex().constData());
            }
        }
    }

    // The scan hands device values on by index; the import and export name
    // them through the field table. Both must mean the same attribute.
    void deviceValuesInFieldOrder()
    {
        // GatewayValues must have exactly one device entry per field.
        QCOMPARE(int(GatewayValues::kDevice), kDeviceFieldCount);
        for (int i = 0; i < kDeviceFieldCount; ++i) {
            // deviceFieldAt(i) must be field i itself, and its table name must be the scan's name
            // at the same index.
            QCOMPARE(int(deviceFieldAt(i)), i);
            QCOMPARE(deviceFieldInfo(deviceFieldAt(i)).name, GatewayValues::kDeviceNames[i]);
        }
    }

    void projects_data()
    {
        QTest::addColumn<ListEdit>("listEdit");
        QTest::addColumn<TextEdit>("textEdit");
        QTest::addColumn<bool>("modeMaster");
        QTest::addColumn<bool>("passes");

        // The editor's own file of three devices passes every route.
        addRow("valid", noEdit(), noText(), true);
        addRow(
            "no devices", [](LoRaDeviceList& l) { l = LoRaDeviceList(); }, noText(), true);
        // Every slot up to kSlots is filled; the next row adds one bare device element to that
        // file in the text and must fail.
        addRow(
            "1000 devices",
            [](LoRaDeviceList& l) {
                for (int i = 0; i < LoRaDeviceList::kSlots; ++i)
                    l[i] = validDevice(i);
            },
            noText(), true);
        addRow(
            "1001 devices",
            [](LoRaDeviceList& l) {
                for (int i = 0; i < LoRaDeviceList::kSlots; ++i)
                    l[i] = validDevice(i);
            },
            replace("</LoRaWAN_Devices_List>", "<LoRaWAN_Device/></LoRaWAN_Devices_List>"), false);

        // Device fields, each at and past its limits.
        addRow("name of 16", device(1, [](TDeviceLoRa& d) { d.FDeviceName = QString(16, 'n'); }), noText(), true);
        // A name of 16 characters passes and 17 fails; the next two rows show that the name must
        // also stay within Latin-1.
        addRow("name of 17", device(1, [](TDeviceLoRa& d) { d.FDeviceName = QString(17, 'n'); }), noText(), false);
        addRow("name Latin-1", device(1, [](TDeviceLoRa& d) { d.FDeviceName = QStringLiteral("Caf\u00e9"); }), noText(),
               true);
        addRow("name with euro sign", device(1, [](TDeviceLoRa& d) { d.FDeviceName = QStringLiteral("\u20ac"); }),
               noText(), false);
        addRow("EUI short", device(1, [](TDeviceLoRa& d) { d.FDeviceEUI.chop(1); }), noText(), false);
        addRow("EUI long", device(1, [](TDeviceLoRa& d) { d.FDeviceEUI += '0'; }), noText(), false);
        // Blanks around the EUI and lower-case hex are accepted, and the next rows show that
        // no-break and ideographic spaces are trimmed too. A ligature that upper-cases to FF is
        // not read as two hex digits.
        addRow("EUI padded, lower case",
               device(1, [](TDeviceLoRa& d) { d.FDeviceEUI = QStringLiteral(" 70b3d5000000abcd\t"); }), noText(), true);
        addRow("EUI with a letter past F", device(1, [](TDeviceLoRa& d) { d.FDeviceEUI[3] = 'g'; }), noText(), false);
        addRow("EUI padded by no-break spaces",
               device(1, [](TDeviceLoRa& d) { d.FDeviceEUI = QChar(0xA0) + d.FDeviceEUI + QChar(0x3000); }), noText(),
               true);
        addRow("EUI with a ligature", device(1, [](TDeviceLoRa& d) { d.FDeviceEUI.replace(0, 2, QChar(0xFB00)); }),
               noText(), false);
        addRow("join EUI empty", device(3, [](TDeviceLoRa& d) { d.FJoinEUI.clear(); }), noText(), false);
        addRow("method blank", device(0, [](TDeviceLoRa& d) { d.FActMethod = QStringLiteral(" \t"); }), noText(),
               false);
        // An unrecognised method counts as OTAA, while ABP written in lower case is not taken as
        // ABP, so that device is judged as OTAA and lacks the application key.
        addRow("method unknown counts as OTAA", device(0, [](TDeviceLoRa& d) { d.FActMethod = QStringLiteral("?"); }),
               noText(), true);
        addRow("ABP method in lower case needs the application key",
               device(1, [](TDeviceLoRa& d) { d.FActMethod = d.FActMethod.toLower(); }), noText(), false);
        addRow("ABP session key 31 digits", device(1, [](TDeviceLoRa& d) { d.FAppSessKey.chop(1); }), noText(), false);
        addRow("ABP session key 33 digits", device(1, [](TDeviceLoRa& d) { d.FNetSessKey += 'A'; }), noText(), false);
        addRow("OTAA key not hex", device(0, [](TDeviceLoRa& d) { d.FAppKey[31] = 'Z'; }), noText(), false);
        addRow("address 9 digits", device(3, [](TDeviceLoRa& d) { d.FDevAdd += '0'; }), noText(), false);
        // The time-out accepts 4294967295 and $FFFF in hexadecimal, but refuses 4294967296 and -1.
        addRow("time-out at its limit",
               device(0, [](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("4294967295"); }), noText(), true);
        addRow("time-out past its limit",
               device(0, [](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("4294967296"); }), noText(), false);
        addRow("time-out in hexadecimal", device(0, [](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("$FFFF"); }),
               noText(), true);
        addRow("time-out negative", device(0, [](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("-1"); }), noText(),
               false);
        // Dropping the attribute from the text tests the readers rather than the values.
        addRow("time-out missing", noEdit(), replaceFirst(" DiagTimeOut=\"3600000\"", ""), false);
        addRow(
            "non-ASCII names and mnemonics",
            [](LoRaDeviceList& l) {
                // The name within Latin-1, which is all the device holds; mnemonics stay here.
                l[0].FDeviceName = QStringLiteral("Z\u00e4hler \u00b0 7 \u00ff");
                l[0].FMnemonic = QStringLiteral("\u6e29\u5ea6");
                l[1].UpLinkRules[0].FMnemonic = QStringLiteral("Pr\u00e9sence");
            },
            noText(), true);
        addRow("unused device holds junk", noEdit(), unusedDeviceFirst(), true);

        // Rules.
        addRow("disabled rule holds junk",
               uplink(3, 1,
                      [](TRuleLoRa& r) {
                          // A disabled rule is not checked, so its junk port passes.
                          r.FEnable = false;
                          r.FPort = QStringLiteral("x");
                      }),
               noText(), true);
        // A port passes at 65535 and fails at 65536; 0x10 and a leading blank are accepted, but a
        // trailing blank is not.
        addRow("port at its limit", uplink(0, 0, [](TRuleLoRa& r) { r.FPort = QStringLiteral("65535"); }), noText(),
               true);
        addRow("port past its limit", uplink(0, 0, [](TRuleLoRa& r) { r.FPort = QStringLiteral("65536"); }), noText(),
               false);
        addRow("port written in hexadecimal", uplink(0, 0, [](TRuleLoRa& r) { r.FPort = QStringLiteral("0x10"); }),
               noText(), true);
        addRow("port with a leading blank", uplink(0, 0, [](TRuleLoRa& r) { r.FPort = QStringLiteral(" 5"); }),
               noText(), true);
        addRow("port with a trailing blank", uplink(0, 0, [](TRuleLoRa& r) { r.FPort = QStringLiteral("5 "); }),
               noText(), false);
        addRow("no start test skips the test",
               uplink(1, 0,
                      [](TRuleLoRa& r) {
                          // A start test of only a no-break space counts as blank, so the test is
                          // skipped and its junk length is never read.
                          r.FStartTest = QString(QChar(0xA0));
                          r.FLenTest = QStringLiteral("junk");
                      }),
               noText(), true);
        addRow("start test negative", uplink(1, 0, [](TRuleLoRa& r) { r.FStartTest = QStringLiteral("-1"); }), noText(),
               false);
        addRow("hex test one digit short", uplink(1, 0, [](TRuleLoRa& r) { r.FValueTest.chop(1); }), noText(), false);
        addRow("hex test padded", uplink(1, 0, [](TRuleLoRa& r) { r.FValueTest = QStringLiteral(" a1b2c3 "); }),
               noText(), true);
        addRow("hex test not hex", uplink(1, 0, [](TRuleLoRa& r) { r.FValueTest = QStringLiteral("A1B2CX"); }),
               noText(), false);
        // A hex test length of two billion must fail rather than overflow into an accepted value.
        addRow("hex test of a huge length",
               uplink(1, 0, [](TRuleLoRa& r) { r.FLenTest = QStringLiteral("2000000000"); }), noText(), false);
        addRow("text test counted in UTF-16 code units",
               uplink(1, 1,
                      [](TRuleLoRa& r) {
                          r.FLenTest = QStringLiteral("4");
                          // The length counts UTF-16 units: é and € take one each and the emoji
                          // two, so LenTest 4 matches, while the unchanged LenTest 3 fails in the
                          // next row.
                          r.FValueTest = QStringLiteral("\u00e9\u20ac\U0001F600"); // 3 code points, 4 units
                      }),
               noText(), true);
        addRow("text test of 3 code points is not 3 long",
               uplink(1, 1, [](TRuleLoRa& r) { r.FValueTest = QStringLiteral("\u00e9\u20ac\U0001F600"); }), noText(),
               false);
        // Blanks inside a text test count, so " ON" is three long and "ON" one short.
        addRow("text test keeps its blanks", uplink(1, 1, [](TRuleLoRa& r) { r.FValueTest = QStringLiteral(" ON"); }),
               noText(), true);
        addRow("text test one short", uplink(1, 1, [](TRuleLoRa& r) { r.FValueTest = QStringLiteral("ON"); }), noText(),
               false);
        // Positions 1532 and 1533 bracket the last position this uplink rule may take.
        addRow("bytes past the data area", uplink(3, 1, [](TRuleLoRa& r) { r.FPosBit = QStringLiteral("1533"); }),
               noText(), false);
        addRow("bytes up to the end of the data area",
               uplink(3, 1, [](TRuleLoRa& r) { r.FPosBit = QStringLiteral("1532"); }), noText(), true);
        addRow("start byte past its limit", uplink(0, 1, [](TRuleLoRa& r) { r.FStartBit = QStringLiteral("501"); }),
               noText(), false);
        addRow("downlink time past its limit",
               downlink(1, 0, [](TRuleLoRa& r) { r.FTime = QStringLiteral("100000001"); }), noText(), false);
        addRow("downlink time not read without the timer",
               downlink(1, 0,
                        [](TRuleLoRa& r) {
                            // Without the timer the time is not read, so junk in it passes.
                            r.FOnTimer = false;
                            r.FTime = QStringLiteral("junk");
                        }),
               noText(), true);
        addRow("downlink past the data area", downlink(0, 0, [](TRuleLoRa& r) { r.FNumBits = QStringLiteral("9"); }),
               noText(), false);
        addRow("downlink of no bytes", downlink(0, 0, [](TRuleLoRa& r) { r.FNumBits = QStringLiteral("0"); }), noText(),
               false);

        // Hand-edited files.
        addRow("rule flag blank and lower case", noEdit(),
               replaceFirst("<Rule Enable=\"Y\" Port=\"1\"", "<Rule Enable=\" y \" Port=\"x\""), false);
        addRow("rule flag written \"N \" is off", noEdit(),
               replaceFirst("<Rule Enable=\"Y\" Port=\"1\"", "<Rule Enable=\"N \" Port=\"x\""), true);
        addRow("rule flag full-width is off", noEdit(),
               replaceFirst("<Rule Enable=\"Y\" Port=\"1\"", "<Rule Enable=\"\xef\xbd\x99\" Port=\"x\""), true);
        addRow("hex flag with no-break spaces", noEdit(),
               replaceFirst("HexTest=\"Y\" ValueTest=\"A1B2C3\"", "HexTest=\"\xc2\xa0Y\xc2\xa0\" ValueTest=\"A1B2C\""),
               false);
        addRow("attributes in another order", noEdit(),
               replace("<Rule Enable=\"Y\" Port=\"1\"", "<Rule Port=\"1\" Enable=\"Y\""), true);
        // With a repeated attribute, the first occurrence decides in both orders.
        addRow("repeated attribute: the first counts", noEdit(),
               replaceFirst("Port=\"1\"", "Port=\"1\" Port=\"70000\""), true);
        addRow("repeated attribute: the first fails", noEdit(), replaceFirst("Port=\"1\"", "Port=\"70000\" Port=\"1\""),
               false);
        addRow("unknown attribute", noEdit(), replace("<Rule Enable", "<Rule Colour=\"red\" Enable"), true);
        // Character references are decoded, so &#x31;&#48; reads as port 10; a '&' like this is
        // why projects lets the text scan answer Unsure.
        addRow("entity in a value", noEdit(), replaceFirst("Port=\"1\"", "Port=\"&#x31;&#48;\""), true);
        // CR LF before a value is trimmed away, but after a port it fails like a trailing blank.
        addRow("CR LF in a value", noEdit(), replaceFirst("PositionBit=\"0\"", "PositionBit=\"\r\n0\""), true);
        addRow("CR LF after a value", noEdit(), replaceFirst("Port=\"1\"", "Port=\"1\r\n\""), false);
        addRow("white space between elements", noEdit(), replace("><", ">\r\n  <"), true);
        addRow("comment among the rules", noEdit(),
               replaceFirst("<LoRaWAN_UpLink_Rules>", "<LoRaWAN_UpLink_Rules><!-- kept -->"), true);
        // Attributes must be present even on an unused device, as the two rows using
        // unusedDeviceFirst with a dropped attribute show.
        addRow("missing device attribute", noEdit(), replaceFirst(" DeviceName=\"Meter 0\"", ""), false);
        addRow("missing attribute of an unused device", noEdit(), unusedDeviceFirst("DeviceName"), false);
        addRow("missing rule attribute of an unused device", noEdit(), unusedDeviceFirst("PositionBit"), false);
        addRow("missing rule attribute", noEdit(), replaceFirst(" NumberBits=\"8\"", ""), false);
        // The four test attributes are optional on a rule, unlike NumberBits in the row above.
        addRow("missing optional rule attributes", noEdit(),
               replaceFirst(" StartTest=\"0\" LenTest=\"3\" HexTest=\"Y\" ValueTest=\"A1B2C3\"", ""), true);
        // The rule list elements are required by name, but any element inside a list counts as a
        // rule.
        addRow("missing rule list", noEdit(), replace("LoRaWAN_DownLink_Rules>", "Other>"), false);
        addRow("missing rules", noEdit(), replace("LoRaWAN_Rules>", "Rules>"), false);
        addRow("any element is a rule", noEdit(), replace("<Rule ", "<Regel "), true);
        addRow("1025 rules",
               device(0,
                      [](TDeviceLoRa& d) {
                          // The first uplink rule is copied until the device holds kMaxRules
                          // rules; the text edit then adds one more element, which must fail.
                          while (d.UpLinkRules.size() < TDeviceLoRa::kMaxRules)
                              d.UpLinkRules << d.UpLinkRules.first();
                      }),
               replaceFirst("</LoRaWAN_UpLink_Rules>", "<x/></LoRaWAN_UpLink_Rules>"), false);
        addRow("1024 rules",
               device(0,
                      [](TDeviceLoRa& d) {
                          while (d.UpLinkRules.size() < TDeviceLoRa::kMaxRules)
                              d.UpLinkRules << d.UpLinkRules.first();
                      }),
               noText(), true);
        // A wrong root element, a missing closing tag and a byte that is not valid UTF-8 each fail
        // on every route.
        addRow("wrong root", noEdit(), replace("LoRaWAN_Gateway>", "Gateway>"), false);
        addRow("not XML", noEdit(), replace("</LoRaWAN_Gateway>", ""), false);
        addRow("not UTF-8", noEdit(), replaceFirst("Meter 0", "Meter \xff"), false);

        // End node: only device 1's rules count, whatever the other devices hold.
        addRow("end node with junk in device 2",
               device(1,
                      [](TDeviceLoRa& d) {
                          // Device 2 gets junk, and the text edit removes NumberBits from the last
                          // 8-bit rule in the text rather than the first; in end node mode neither
                          // may count.
                          d.FJoinEUI = QStringLiteral("junk");
                          d.UpLinkRules[0].FPort = QStringLiteral("junk");
                      }),
               replaceLast(" NumberBits=\"8\" OnChange", " OnChange"), true, false);
        addRow("end node without EUI", device(0, [](TDeviceLoRa& d) { d.FDeviceEUI = QStringLiteral("X"); }),
               replaceFirst("DeviceEUI=\"X\"", "DeviceEUI=\"\""), true, false);
        // In end node mode device 1's rules are still checked, but its device fields are not, as
        // the next row shows.
        addRow("end node rule fault", uplink(0, 0, [](TRuleLoRa& r) { r.FNumBits = QStringLiteral("0"); }), noText(),
               false, false);
        addRow("end node device fields not checked", device(0, [](TDeviceLoRa& d) { d.FAppKey.clear(); }), noText(),
               true, false);
        addRow(
            "end node without devices", [](LoRaDeviceList& l) { l = LoRaDeviceList(); }, noText(), true, false);
        addRow(
            "end node with 1001 devices",
            [](LoRaDeviceList& l) {
                for (int i = 0; i < LoRaDeviceList::kSlots; ++i)
                    l[i] = validDevice(i);
            },
            replace("</LoRaWAN_Devices_List>", "<LoRaWAN_Device/></LoRaWAN_Devices_List>"), false, false);
    }
    void projects()
    {
        QFETCH(ListEdit, listEdit);
        QFETCH(TextEdit, textEdit);
        QFETCH(bool, modeMaster);
        QFETCH(bool, passes);
        LoRaDeviceList list = baseList();
        // The row's edit runs on a fresh copy of the three-device list.
        listEdit(list);
        writeProject(list, textEdit, modeMaster);

        const std::optional<ProjectFault> model = checkGatewayFileModel(gatewayFile(), modeMaster);
        // The model sets the verdict: a fault exactly when the row expects failure, with the
        // reading error shown on a mismatch.
        QVERIFY2(model.has_value() != passes, model ? qPrintable(model->readError) : "passed");

        // Each quick way either agrees or leaves it to the model; a file as
        // the editor writes it is decided on its text, unless it holds a
        // character reference (a tab, an ampersand).
        QFile f(gatewayFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const GatewayPassEnd onText = gatewayTextPasses(bytes, modeMaster);
        // A file left as the editor wrote it, with no '&', must be decided by the text scan
        // without falling back to the model.
        if (!textEdit && !bytes.contains('&'))
            QVERIFY(onText != GatewayPassEnd::Unsure);
        if (onText != GatewayPassEnd::Unsure)
            QCOMPARE(onText == GatewayPassEnd::Done, passes);
        pugi::xml_document doc;
        // A file that fails to parse skips the document route, leaving only the text scan, the
        // model and the project check to judge it.
        if (loadXmlFile(gatewayFile(), doc, pugi::parse_default)) {
            const GatewayPassEnd onTree = gatewayDocumentPasses(doc, modeMaster);
            if (onTree != GatewayPassEnd::Unsure)
                QCOMPARE(onTree == GatewayPassEnd::Done, passes);
        }

        // The project gives the model's answer, to the place and values of the fault.
        const std::optional<ProjectFault> project = checkProjectFiles(m_dir.path());
        // The project check must give the model's verdict, and on a fault the same file, read
        // error, catalogue entry, arguments and place.
        QCOMPARE(project.has_value(), model.has_value());
        if (project) {
            QCOMPARE(project->file, model->file);
            QCOMPARE(project->readError, model->readError);
            QCOMPARE(project->check.has_value(), model->check.has_value());
            if (project->check) {
                QCOMPARE(project->check->entry, model->check->entry);
                QCOMPARE(project->check->args, model->check->args);
                QCOMPARE(project->check->place, model->check->place);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestGatewayCheckPaths)
#include "tst_gateway_check_paths.moc"
