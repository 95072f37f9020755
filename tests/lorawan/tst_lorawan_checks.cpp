/*
 * Tests the LoRaWAN device-list checks: CheckStringHex on single strings, and Check_Data.
 * Check_Data walks the list and returns its first fault as a CheckFailure, which carries a
 * catalogue entry number, the numbers for that entry's message and a place in the editor's grids.
 * Most tests start from validDevice, validUplink and validDownlink, apply one edit passed through
 * a std::function column, put the result in a fixed slot and compare the failure or its place. The
 * remaining tests pin the order of the walk, what end-node mode leaves out, and how catalogue
 * texts are filled from a failure's numbers.
 */
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/table/DeviceTable.h"
#include "core/lorawan/table/GatewayEditor.h"

#include "core/texts/Catalogue.h"

#include <QTest>

#include <functional>

namespace {
// A device that passes every check (OTAA), with one passing rule each way.
TDeviceLoRa validDevice()
{
    // Only the fields an OTAA device is checked on are set. The session keys stay empty, since
    // OTAA does not look at them, and the timeout is 0, the low end of its range.
    TDeviceLoRa d;
    d.FDeviceEUI = QStringLiteral("0011223344556677");
    d.FJoinEUI = QStringLiteral("70B3D57ED0000000");
    d.FActMethod = QLatin1String(kActMethodOTAA);
    d.FAppKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    d.FDevAdd = QStringLiteral("26011BDA");
    d.FDiagTimeOut = QStringLiteral("0");
    return d;
}

TRuleLoRa validUplink()
{
    // Port 1, start byte 0, one byte at position 0. The start test is left unset, which skips the
    // value-test checks. FEnable keeps its default, which the port rows show to be enabled.
    TRuleLoRa r;
    r.FPort = QStringLiteral("1");
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QStringLiteral("1");
    r.FPosBit = QStringLiteral("0");
    return r;
}

TRuleLoRa validDownlink()
{
    TRuleLoRa r = validUplink();
    r.FTime = QStringLiteral("junk"); // not checked while On Timer is off
    return r;
}

using Edit = std::function<void(TDeviceLoRa&)>;
using RuleEdit = std::function<void(TRuleLoRa&)>;

// none() is a default CheckFailure, the same value run returns when Check_Data finds nothing, so a
// passing row compares equal to it.
CheckFailure none() { return {}; }
CheckFailure fail(int entry, QList<qint64> args) { return {entry, args}; }
} // namespace

// Readable failures in QCOMPARE output.
char* toString(const CheckFailure& f)
{
    // QTest uses this overload to print CheckFailure values when a QCOMPARE fails and frees the
    // result with delete[], hence qstrdup. Example: entry 5501 with 3, 2, 2, 4 prints {5501,
    // [3,2,2,4]}.
    QStringList args;
    for (qint64 a : f.args)
        args << QString::number(a);
    return qstrdup(qPrintable(QStringLiteral("{%1, [%2]}").arg(f.entry).arg(args.join(QLatin1Char(',')))));
}

// Registers the types used as test-data columns, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(CheckFailure)
Q_DECLARE_METATYPE(CheckPlace)
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(RuleEdit)

class TestLoRaWANChecks : public QObject {
    Q_OBJECT

    static CheckFailure run(const LoRaDeviceList& list, bool modeMaster = true)
    {
        // Maps "no fault" to a default CheckFailure so rows can compare with none(). modeMaster
        // defaults to true, the mode that checks device fields as well as rules.
        return Check_Data(list, modeMaster).value_or(CheckFailure{});
    }

private slots:
    // The rows show what CheckStringHex returns. After trimming blanks, including non-ASCII ones,
    // it gives 1 when the length differs from n, 2 when a character is not a hex digit, and 0
    // otherwise.
    void hexString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        QTest::newRow("upper") << "0123456789ABCDEF" << 16 << 0;
        QTest::newRow("lower") << "0123456789abcdef" << 16 << 0;
        QTest::newRow("padded") << "  0011AABB  " << 8 << 0;
        QTest::newRow("short") << "0011AAB" << 8 << 1;
        QTest::newRow("long") << "0011AABBC" << 8 << 1;
        QTest::newRow("empty") << "" << 8 << 1;
        QTest::newRow("G") << "0011AABG" << 8 << 2;
        QTest::newRow("inner blank") << "0011 ABB" << 8 << 2;
        // Length is checked first: XYZ has both faults but gives 1.
        QTest::newRow("length before characters") << "XYZ" << 8 << 1;
        QTest::newRow("empty wanted empty") << "  " << 0 << 0;
        QTest::newRow("padded with a non-ASCII blank") << QString::fromUtf8("\u00A00011AABB\u00A0") << 8 << 0;
        QTest::newRow("other blanks") << "\t0011AABB\u00a0\n" << 8 << 0;
        QTest::newRow("non-ASCII letter") << "0011AAB\u00C4" << 8 << 2;
        // Characters count as typed: upper-casing makes two letters of these.
        QTest::newRow("sharp s, characters") << "0011AAB\u00df" << 8 << 2;
        // Worked through: the text is 8 characters, so against n = 9 it gives 1, while with n = 8
        // the length passes and the sharp s fails as a character.
        QTest::newRow("sharp s, length") << "0011AAB\u00df" << 9 << 1;
        QTest::newRow("ff ligature, characters") << "0011AAB\ufb00" << 8 << 2;
        QTest::newRow("ff ligature, length") << "0011AAB\ufb00" << 9 << 1;
    }
    void hexString()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(CheckStringHex(text, n), expected);
    }

    // With no device in the list, Check_Data returns no value at all.
    void emptyListPasses() { QVERIFY(!Check_Data(LoRaDeviceList()).has_value()); }

    // Device 2 holds the device under test; slot 1 stays empty, so the walk
    // must go past an unused slot and report the device by its slot.
    void deviceChecks_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<CheckFailure>("expected");

        QTest::newRow("valid OTAA") << Edit([](TDeviceLoRa&) {}) << none();
        // Disabled devices are still checked: 15 hex digits fail the EUI length.
        QTest::newRow("disabled device still checked") << Edit([](TDeviceLoRa& d) {
            d.FEnable = false;
            d.FDeviceEUI = QStringLiteral("001122334455667");
        }) << fail(5485, {2});
        QTest::newRow("EUI lower case") << Edit([](TDeviceLoRa& d) {
            d.FDeviceEUI = QStringLiteral("0011223344aabbcc");
        }) << none();
        QTest::newRow("EUI padded") << Edit([](TDeviceLoRa& d) { d.FDeviceEUI = "  " + d.FDeviceEUI + " "; }) << none();
        QTest::newRow("EUI with G") << Edit([](TDeviceLoRa& d) { d.FDeviceEUI = QStringLiteral("001122334455667G"); })
                                    << fail(5486, {2});
        QTest::newRow("Join EUI length") << Edit([](TDeviceLoRa& d) { d.FJoinEUI.clear(); }) << fail(5487, {2});
        QTest::newRow("Join EUI chars") << Edit([](TDeviceLoRa& d) { d.FJoinEUI[0] = 'Z'; }) << fail(5488, {2});
        QTest::newRow("no method") << Edit([](TDeviceLoRa& d) { d.FActMethod = QStringLiteral("  "); })
                                   << fail(5489, {2});
        // The device keeps 16 Latin-1 bytes of a name.
        QTest::newRow("name of 16") << Edit([](TDeviceLoRa& d) { d.FDeviceName = QString(16, 'n'); }) << none();
        // Seventeen characters fail; the message gets the device number and the 16-character
        // limit.
        QTest::newRow("name of 17") << Edit([](TDeviceLoRa& d) { d.FDeviceName = QString(17, 'n'); })
                                    << fail(1702, {2, 16});
        QTest::newRow("name Latin-1") << Edit([](TDeviceLoRa& d) {
            d.FDeviceName = QStringLiteral("Caf\u00e9 \u00ff\u00a9");
        }) << none();
        // The euro sign is outside Latin-1, and the second number is its 1-based place: M, e, t,
        // e, r, blank, euro gives 7.
        QTest::newRow("name with euro sign")
            << Edit([](TDeviceLoRa& d) { d.FDeviceName = QStringLiteral("Meter \u20ac"); }) << fail(1703, {2, 7});
        // The first character outside Latin-1 is reported at place 2, right after the a.
        QTest::newRow("name beyond the basic plane")
            << Edit([](TDeviceLoRa& d) { d.FDeviceName = QStringLiteral("a\U0001F600"); }) << fail(1703, {2, 2});
        // The Join EUI is checked before the name, so the over-long name is not the fault
        // reported.
        QTest::newRow("name after Join EUI") << Edit([](TDeviceLoRa& d) {
            d.FJoinEUI.clear();
            d.FDeviceName = QString(20, 'n');
        }) << fail(5487, {2});
        QTest::newRow("ABP valid, no app key") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = QStringLiteral("00112233445566778899aabbccddeeff");
            d.FAppSessKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
            d.FAppKey.clear();
        }) << none();
        QTest::newRow("ABP net key length") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = QStringLiteral("00");
        }) << fail(5490, {2});
        QTest::newRow("ABP net key chars") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = QStringLiteral("00112233445566778899AABBCCDDEEFX");
        }) << fail(5491, {2});
        // The network session key gets the valid 32-digit app key, so the empty app session key is
        // the first fault.
        QTest::newRow("ABP app session key length") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = d.FAppKey;
        }) << fail(5492, {2});
        QTest::newRow("ABP app session key chars") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = d.FAppKey;
            d.FAppSessKey = QStringLiteral("00112233445566778899AABBCCDDEE-F");
        }) << fail(5493, {2});
        // Session keys are checked only for ABP, so a bad one passes on an OTAA device.
        QTest::newRow("OTAA ignores session keys")
            << Edit([](TDeviceLoRa& d) { d.FNetSessKey = QStringLiteral("bad"); }) << none();
        QTest::newRow("OTAA app key length") << Edit([](TDeviceLoRa& d) { d.FAppKey.chop(1); }) << fail(5494, {2});
        QTest::newRow("OTAA app key chars") << Edit([](TDeviceLoRa& d) { d.FAppKey[31] = 'g'; }) << fail(5495, {2});
        // Any method other than ABP is checked as OTAA, so an unknown method with no app key fails
        // the app key length.
        QTest::newRow("unknown method counts as OTAA") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QStringLiteral("other");
            d.FAppKey.clear();
        }) << fail(5494, {2});
        QTest::newRow("address length") << Edit([](TDeviceLoRa& d) { d.FDevAdd.clear(); }) << fail(5496, {2});
        QTest::newRow("address chars") << Edit([](TDeviceLoRa& d) { d.FDevAdd = QStringLiteral("2601 BDA"); })
                                       << fail(5514, {2});
        // The timeout must be an unsigned 32-bit number: 4294967295 passes, one more fails, and
        // empty or negative text fails too.
        QTest::newRow("timeout max") << Edit([](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("4294967295"); })
                                     << none();
        QTest::newRow("timeout above max")
            << Edit([](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("4294967296"); }) << fail(5497, {2});
        QTest::newRow("timeout empty") << Edit([](TDeviceLoRa& d) { d.FDiagTimeOut.clear(); }) << fail(5497, {2});
        QTest::newRow("timeout negative")
            << Edit([](TDeviceLoRa& d) { d.FDiagTimeOut = QStringLiteral("-1"); }) << fail(5497, {2});
        QTest::newRow("first fault wins") << Edit([](TDeviceLoRa& d) {
            d.FJoinEUI.clear();
            d.FDevAdd.clear();
        }) << fail(5487, {2});
        // A device's own fields are checked before any of its rules, so the address fault wins
        // over the empty uplink port.
        QTest::newRow("device before its rules") << Edit([](TDeviceLoRa& d) {
            d.FDevAdd.clear();
            d.UpLinkRules[0].FPort.clear();
        }) << fail(5496, {2});
    }
    void deviceChecks()
    {
        QFETCH(Edit, edit);
        QFETCH(CheckFailure, expected);
        LoRaDeviceList list;
        TDeviceLoRa d = validDevice();
        d.UpLinkRules << validUplink();
        d.DownLinkRules << validDownlink();
        // The edit runs before the device is placed in the list, so rows can also change the two
        // rules added above.
        edit(d);
        list[1] = d;
        QCOMPARE(run(list), expected);
    }

    // Device 3 gets a valid uplink rule 1 and the rule under test as rule 2.
    void uplinkChecks_data()
    {
        QTest::addColumn<RuleEdit>("edit");
        QTest::addColumn<CheckFailure>("expected");
        // Builds an edit that sets all four value-test fields of a rule at once.
        auto test = [](const QString& start, const QString& len, bool hex, const QString& value) {
            return RuleEdit([=](TRuleLoRa& r) {
                r.FStartTest = start;
                r.FLenTest = len;
                r.FHexTest = hex;
                r.FValueTest = value;
            });
        };

        QTest::newRow("valid") << RuleEdit([](TRuleLoRa&) {}) << none();
        // The numbers are device 3 and rule 2, both 1-based, since the rule sits behind one valid
        // rule in slot index 2.
        QTest::newRow("port empty") << RuleEdit([](TRuleLoRa& r) { r.FPort.clear(); }) << fail(5498, {3, 2});
        // A disabled rule's empty port is not reported.
        QTest::newRow("port empty, disabled") << RuleEdit([](TRuleLoRa& r) {
            r.FPort.clear();
            r.FEnable = false;
        }) << none();
        QTest::newRow("port max") << RuleEdit([](TRuleLoRa& r) { r.FPort = QStringLiteral("65535"); }) << none();
        QTest::newRow("port above") << RuleEdit([](TRuleLoRa& r) { r.FPort = QStringLiteral("65536"); })
                                    << fail(5498, {3, 2});
        QTest::newRow("start test not a number") << test("a", "1", false, "x") << fail(5499, {3, 2});
        QTest::newRow("start test negative") << test("-2", "1", false, "x") << fail(5499, {3, 2});
        QTest::newRow("len test not a number") << test("0", "", false, "") << fail(5500, {3, 2});
        QTest::newRow("hex value passes") << test("0", "2", true, "a1B2") << none();
        QTest::newRow("hex value padded") << test("0", "2", true, " A1B2 ") << none();
        // The test length counts bytes, so a hex value needs twice as many digits. Length 2 wants
        // 4 digits, and the message gets 2 and 4.
        QTest::newRow("hex value short") << test("0", "2", true, "A1B") << fail(5501, {3, 2, 2, 4});
        QTest::newRow("hex value chars") << test("0", "2", true, "A1BX") << fail(5502, {3, 2});
        // Failure numbers are qint64, so the doubled length 4000000000, beyond a 32-bit int, comes
        // through exact.
        QTest::newRow("hex huge length") << test("0", "2000000000", true, "")
                                         << fail(5501, {3, 2, 2000000000, 4000000000});
        QTest::newRow("text value") << test("3", "3", false, "abc") << none();
        QTest::newRow("text value short") << test("3", "3", false, "ab") << fail(5503, {3, 2, 3});
        // A text value must have exactly the test length; against length 3, both the short value
        // and the one with blanks around it fail.
        QTest::newRow("text value untrimmed") << test("3", "3", false, " ab ") << fail(5503, {3, 2, 3});
        QTest::newRow("zero length test") << test("3", "0", false, "") << none();
        // A blank start test skips every value-test check, so a junk length and a non-hex value
        // pass.
        QTest::newRow("no start test skips test checks") << test("  ", "junk", true, "zz") << none();
        QTest::newRow("start byte max") << RuleEdit([](TRuleLoRa& r) { r.FStartBit = QStringLiteral("500"); })
                                        << none();
        QTest::newRow("start byte above")
            << RuleEdit([](TRuleLoRa& r) { r.FStartBit = QStringLiteral("501"); }) << fail(5504, {3, 2});
        // The number of bytes must be 1 to 1536, and the message gets the upper bound.
        QTest::newRow("number bytes zero")
            << RuleEdit([](TRuleLoRa& r) { r.FNumBits = QStringLiteral("0"); }) << fail(5505, {3, 2, 1536});
        QTest::newRow("number bytes above")
            << RuleEdit([](TRuleLoRa& r) { r.FNumBits = QStringLiteral("1537"); }) << fail(5505, {3, 2, 1536});
        // Position runs 0 to 1535, and an empty position fails like one out of range.
        QTest::newRow("position above") << RuleEdit([](TRuleLoRa& r) { r.FPosBit = QStringLiteral("1536"); })
                                        << fail(5506, {3, 2, 1535});
        QTest::newRow("position empty") << RuleEdit([](TRuleLoRa& r) { r.FPosBit.clear(); })
                                        << fail(5506, {3, 2, 1535});
        // Position plus number of bytes may reach 1536 but not go past it: 1500 + 36 passes, 1500
        // + 37 fails.
        QTest::newRow("sum 1536") << RuleEdit([](TRuleLoRa& r) {
            r.FPosBit = QStringLiteral("1500");
            r.FNumBits = QStringLiteral("36");
        }) << none();
        QTest::newRow("sum 1537") << RuleEdit([](TRuleLoRa& r) {
            r.FPosBit = QStringLiteral("1500");
            r.FNumBits = QStringLiteral("37");
        }) << fail(5507, {3, 2, 1536});
        // Numeric fields accept a 0x-prefixed hex number.
        QTest::newRow("hex number accepted")
            << RuleEdit([](TRuleLoRa& r) { r.FPort = QStringLiteral("0x10"); }) << none();
    }
    void uplinkChecks()
    {
        QFETCH(RuleEdit, edit);
        QFETCH(CheckFailure, expected);
        LoRaDeviceList list;
        TDeviceLoRa d = validDevice();
        TRuleLoRa r = validUplink();
        edit(r);
        d.UpLinkRules << validUplink() << r;
        list[2] = d;
        QCOMPARE(run(list), expected);
    }

    void downlinkChecks_data()
    {
        QTest::addColumn<RuleEdit>("edit");
        QTest::addColumn<CheckFailure>("expected");

        QTest::newRow("valid") << RuleEdit([](TRuleLoRa&) {}) << none();
        // Downlink faults have their own catalogue entries, and a negative port is rejected.
        QTest::newRow("port") << RuleEdit([](TRuleLoRa& r) { r.FPort = QStringLiteral("-1"); }) << fail(5508, {3, 2});
        QTest::newRow("port disabled") << RuleEdit([](TRuleLoRa& r) {
            r.FPort.clear();
            r.FEnable = false;
        }) << none();
        QTest::newRow("start byte max") << RuleEdit([](TRuleLoRa& r) { r.FStartBit = QStringLiteral("500"); })
                                        << none();
        QTest::newRow("start byte") << RuleEdit([](TRuleLoRa& r) { r.FStartBit = QStringLiteral("501"); })
                                    << fail(5509, {3, 2});
        QTest::newRow("number bytes") << RuleEdit([](TRuleLoRa& r) { r.FNumBits.clear(); }) << fail(5510, {3, 2, 1536});
        QTest::newRow("timer off, time junk")
            << RuleEdit([](TRuleLoRa& r) { r.FTime = QStringLiteral("x"); }) << none();
        // Once On Timer is on, the time must be a number up to 100000000.
        QTest::newRow("timer on, time junk") << RuleEdit([](TRuleLoRa& r) {
            r.FOnTimer = true;
            r.FTime = QStringLiteral("x");
        }) << fail(5511, {3, 2});
        QTest::newRow("timer on, time max") << RuleEdit([](TRuleLoRa& r) {
            r.FOnTimer = true;
            r.FTime = QStringLiteral("100000000");
        }) << none();
        QTest::newRow("timer on, time above") << RuleEdit([](TRuleLoRa& r) {
            r.FOnTimer = true;
            r.FTime = QStringLiteral("100000001");
        }) << fail(5511, {3, 2});
        QTest::newRow("position") << RuleEdit([](TRuleLoRa& r) { r.FPosBit = QStringLiteral("1536"); })
                                  << fail(5512, {3, 2, 1535});
        QTest::newRow("sum 1536") << RuleEdit([](TRuleLoRa& r) {
            r.FPosBit = QStringLiteral("1535");
            r.FNumBits = QStringLiteral("1");
        }) << none();
        QTest::newRow("sum 1537") << RuleEdit([](TRuleLoRa& r) {
            r.FPosBit = QStringLiteral("1535");
            r.FNumBits = QStringLiteral("2");
        }) << fail(5513, {3, 2, 1536});
        // Test fields belong to uplink rules only.
        QTest::newRow("test fields ignored") << RuleEdit([](TRuleLoRa& r) {
            r.FStartTest = QStringLiteral("x");
            r.FLenTest = QStringLiteral("x");
        }) << none();
    }
    void downlinkChecks()
    {
        QFETCH(RuleEdit, edit);
        QFETCH(CheckFailure, expected);
        LoRaDeviceList list;
        TDeviceLoRa d = validDevice();
        TRuleLoRa r = validDownlink();
        edit(r);
        d.DownLinkRules << validDownlink() << r;
        list[2] = d;
        QCOMPARE(run(list), expected);
    }

    // Where each kind of fault points: device 3, its second rule each way.
    void faultPlaces_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<CheckPlace>("place");
        // Device faults point into the device grid and rule faults into the uplink or downlink
        // grid, each with a column. Rule columns are given as plain numbers.
        const auto device = [](int col) { return CheckPlace{{}, GatewayEditor::DeviceGrid, 3, 3, col}; };
        const auto up = [](int col) { return CheckPlace{{}, GatewayEditor::UplinkGrid, 3, 2, col}; };
        const auto down = [](int col) { return CheckPlace{{}, GatewayEditor::DownlinkGrid, 3, 2, col}; };
        QTest::newRow("EUI") << Edit([](TDeviceLoRa& d) { d.FDeviceEUI = "1"; }) << device(DeviceTable::ColDeviceEUI);
        QTest::newRow("Join EUI") << Edit([](TDeviceLoRa& d) { d.FJoinEUI = "x"; }) << device(DeviceTable::ColJoinEUI);
        QTest::newRow("method") << Edit([](TDeviceLoRa& d) { d.FActMethod.clear(); })
                                << device(DeviceTable::ColActMethod);
        QTest::newRow("ABP network session key") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = QStringLiteral("00");
        }) << device(DeviceTable::ColNetSessKey);
        QTest::newRow("name") << Edit([](TDeviceLoRa& d) { d.FDeviceName = QStringLiteral("\u0159"); })
                              << device(DeviceTable::ColDeviceName);
        // Thirty-two ones make a valid network session key, so the empty app session key is the
        // fault whose column is reported.
        QTest::newRow("ABP session key") << Edit([](TDeviceLoRa& d) {
            d.FActMethod = QLatin1String(kActMethodABP);
            d.FNetSessKey = QString(32, '1');
        }) << device(DeviceTable::ColAppSessKey);
        QTest::newRow("OTAA key") << Edit([](TDeviceLoRa& d) { d.FAppKey.chop(1); }) << device(DeviceTable::ColAppKey);
        QTest::newRow("address") << Edit([](TDeviceLoRa& d) { d.FDevAdd = "zz"; }) << device(DeviceTable::ColDevAdd);
        QTest::newRow("timeout") << Edit([](TDeviceLoRa& d) { d.FDiagTimeOut = "-1"; })
                                 << device(DeviceTable::ColDiagTimeOut);
        QTest::newRow("uplink port") << Edit([](TDeviceLoRa& d) { d.UpLinkRules[1].FPort = "x"; }) << up(2);
        QTest::newRow("uplink value test") << Edit([](TDeviceLoRa& d) {
            d.UpLinkRules[1].FStartTest = "0";
            d.UpLinkRules[1].FLenTest = "2";
            d.UpLinkRules[1].FValueTest = "a";
        }) << up(6);
        QTest::newRow("uplink position plus length")
            << Edit([](TDeviceLoRa& d) { d.UpLinkRules[1].FPosBit = "1536"; }) << up(9);
        QTest::newRow("downlink bytes") << Edit([](TDeviceLoRa& d) { d.DownLinkRules[1].FNumBits = "0"; }) << down(4);
        // The junk time from validDownlink becomes a fault once On Timer is turned on.
        QTest::newRow("downlink time") << Edit([](TDeviceLoRa& d) { d.DownLinkRules[1].FOnTimer = true; }) << down(8);
    }
    void faultPlaces()
    {
        QFETCH(Edit, edit);
        QFETCH(CheckPlace, place);
        LoRaDeviceList list;
        TDeviceLoRa d = validDevice();
        d.UpLinkRules << validUplink() << validUplink();
        d.DownLinkRules << validDownlink() << validDownlink();
        edit(d);
        list[2] = d;
        // Only the place is compared here; entries and numbers are covered by the tests above.
        const auto failure = Check_Data(list);
        QVERIFY(failure);
        QCOMPARE(failure->place, place);
    }

    void walkOrder()
    {
        // Faults are planted in device 1's rules and in device 6, with an unused slot between
        // them.
        LoRaDeviceList list;
        list[0] = validDevice();
        list[0].DownLinkRules << validDownlink();
        list[0].DownLinkRules[0].FPort.clear();
        list[0].UpLinkRules << validUplink();
        list[0].UpLinkRules[0].FNumBits.clear();
        list[3].FDeviceEUI = QStringLiteral("  "); // unused slot: its rules are not looked at
        list[3].UpLinkRules << TRuleLoRa();
        list[5] = validDevice();
        list[5].FJoinEUI.clear();
        // Uplink rules come before downlink rules, and device 1 before device 6.
        QCOMPARE(run(list), fail(5505, {1, 1, 1536}));
        // Clearing each reported fault in turn brings out the next one: first device 1's downlink
        // port, then device 6's Join EUI.
        list[0].UpLinkRules.clear();
        QCOMPARE(run(list), fail(5508, {1, 1}));
        list[0].DownLinkRules.clear();
        QCOMPARE(run(list), fail(5487, {6}));
        // With device 6 repaired, the only fault is in slot index 999, reported as device 1000, so
        // the walk goes on as far as that slot.
        list[999] = validDevice();
        list[999].FDevAdd.clear();
        list[5] = validDevice();
        QCOMPARE(run(list), fail(5496, {1000}));
    }

    void endNodeChecksOnlyRules()
    {
        LoRaDeviceList list;
        list[0].FDeviceEUI = QStringLiteral("0001020304050607"); // placeholder, nothing else set
        // With modeMaster false the device fields are not checked, so a device with only an EUI
        // passes, while the default mode reports its missing Join EUI.
        QVERIFY(!Check_Data(list, false).has_value());
        QCOMPARE(run(list, true), fail(5487, {1}));

        list[0].UpLinkRules << validUplink();
        // Rules are still checked in that mode: port 70000 is above 65535.
        list[0].UpLinkRules[0].FPort = QStringLiteral("70000");
        QCOMPARE(run(list, false), fail(5498, {1, 1}));
    }

    void messagesAreFormatted()
    {
        Catalogue c;
        c.Fill_Default_Texts();
        // The test is skipped when the built-in texts carry no %d markers to fill.
        if (!c.text(5501).contains(QLatin1String("%d")))
            QSKIP("built-in texts not available");
        // The failure's numbers fill the text's markers in order: device 3, rule 2, 2 bytes, 4
        // characters.
        QCOMPARE(c.format(fail(5501, {3, 2, 2, 4})),
                 QStringLiteral("Error Device 3, UpLink Rule 2!! Value Test must have 2 bytes (4 characters)"));
        QCOMPARE(c.format(fail(5497, {7})),
                 QStringLiteral("Error Device 7!! Diag. TimeOut must be between 0 and 4294967295 milliseconds"));
        QCOMPARE(c.format(fail(1702, {4, 16})),
                 QStringLiteral("Error Device 4!! Device Name must have at most 16 characters"));
        QCOMPARE(c.format(fail(1703, {4, 7})),
                 QStringLiteral("Error Device 4!! Device Name character 7 cannot be stored by the device (only Latin-1 "
                                "characters)"));
    }
};

QTEST_GUILESS_MAIN(TestLoRaWANChecks)
#include "tst_lorawan_checks.moc"
