/*
 * Checks the bulk device-list code directly, without the command-line tool. readDeviceSheet parses
 * text or a file into a DeviceSheet, ColumnMapping::recognise ties its headings to device fields,
 * and planImport merges the rows into a current LoRaDeviceList under an ImportRequest (mode,
 * skipBad, defaults, addressFrom). The resulting ImportPlan gives each row's device, problems and
 * notes, the counts, an optional refusal and the result list. exportDeviceList goes the other way.
 * The helpers build OTAA and ABP devices and own-CSV rows, and flatten plans into strings such as
 * "line column entry args" so whole lists can be compared at once.
 */
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include "core/lorawan/bulk/NameFitting.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
const QString kOTAA = QString::fromLatin1(kActMethodOTAA);
const QString kABP = QString::fromLatin1(kActMethodABP);
// The own CSV heading; ownRow writes its 13 values in this order.
const QByteArray kOwnHeading =
    "Enable;DeviceEUI;JoinEUI;DeviceName;ActivationMethod;NetworkSessionKey;"
    "ApplicationSessionKey;ApplicationKey;DeviceAddress;Class;DiagTimeOut;RX2_Datarate;Mnemonic\n";

// The frequency plan is fixed to EU_863_870. A failed export is only logged and whatever `out`
// holds is returned, so the caller's comparisons report the difference.
QByteArray exported(const LoRaDeviceList& list, DeviceListFormat format, bool withKeys)
{
    ExportSettings settings;
    settings.withKeys = withKeys;
    settings.frequencyPlanId = QStringLiteral("EU_863_870");
    QByteArray out;
    const Status made = exportDeviceList(list, format, settings, out);
    if (!made)
        qWarning("%s", qPrintable(made.error));
    return out;
}

// Fixture files live under the folder named by KX_TEST_DATA; if the variable is unset, QDir's
// empty path means the current directory.
QString fixture(const char* name)
{
    return QDir(qEnvironmentVariable("KX_TEST_DATA")).filePath(QStringLiteral("fixtures/") + QLatin1String(name));
}

// An OTAA device with a valid Join EUI, application key, address, class A and Diag. TimeOut 1000,
// so by default it passes the import's checks.
TDeviceLoRa otaa(const QString& eui, const QString& name = {})
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = "0000000000000000";
    d.FDeviceName = name;
    d.FActMethod = kOTAA;
    d.FAppKey = "00112233445566778899AABBCCDDEEFF";
    d.FDevAdd = "26011BDA";
    d.FClassLoRa = "A";
    d.FDiagTimeOut = "1000";
    return d;
}

// Starts from otaa() and swaps the application key for the two session keys. The network key and
// address are parameters so tests can make sessions collide or differ.
TDeviceLoRa abp(const QString& eui, const QString& address, const QString& netKey)
{
    TDeviceLoRa d = otaa(eui);
    d.FActMethod = kABP;
    d.FAppKey.clear();
    d.FNetSessKey = netKey;
    d.FAppSessKey = "000102030405060708090A0B0C0D0E0F";
    d.FDevAdd = address;
    return d;
}

// Gives one up-link and two identical down-link rules with port 7, so a test can see whether a
// device's rules were kept.
TDeviceLoRa withRules(TDeviceLoRa d)
{
    TRuleLoRa r;
    r.FPort = "7";
    r.FStartBit = "0";
    r.FNumBits = "2";
    r.FPosBit = "0";
    d.UpLinkRules = {r};
    d.DownLinkRules = {r, r};
    return d;
}

// A row of our own list for `d`.
QByteArray ownRow(const TDeviceLoRa& d)
{
    // Enable is written as "Y" or "N" and the values are joined with ';' without quoting. Devices
    // passed here therefore hold no ';', quote or line break in any field.
    return QStringList{d.FEnable ? "Y" : "N", d.FDeviceEUI,   d.FJoinEUI, d.FDeviceName, d.FActMethod,
                       d.FNetSessKey,         d.FAppSessKey,  d.FAppKey,  d.FDevAdd,     d.FClassLoRa,
                       d.FDiagTimeOut,        d.FRX2Datarate, d.FMnemonic}
               .join(';')
               .toUtf8()
           + '\n';
}

// The format is detected from the text and the columns are recognised automatically. A read error
// is only logged, and planning goes on with whatever the sheet holds.
ImportPlan importText(const LoRaDeviceList& current, const QByteArray& text, ImportMode mode = ImportMode::Append,
                      bool skipBad = false, const QMap<DeviceField, QString>& defaults = {})
{
    DeviceSheet sheet;
    const Status read = readDeviceSheet(text, DeviceListFormat::Auto, sheet);
    if (!read)
        qWarning("%s", qPrintable(read.error));
    ImportRequest request;
    request.mapping = ColumnMapping::recognise(sheet);
    request.mode = mode;
    request.skipBad = skipBad;
    request.defaults = defaults;
    return planImport(current, sheet, request);
}

// Keeps only slots in use, in slot order, so results can be compared without the empty slots.
QList<TDeviceLoRa> inUse(const LoRaDeviceList& list)
{
    QList<TDeviceLoRa> out;
    for (const TDeviceLoRa& d : list)
        if (d.inUse())
            out << d;
    return out;
}

// Problems of a plan as "line column entry args", easy to compare.

// The fields a device list carries, one text per device: EUI, Join EUI, name,
// method, application key, network and application session keys, address,
// class, Diag. TimeOut.
QString summary(const TDeviceLoRa& d)
{
    // The method is shown as "OTAA" or "ABP" in place of the constants' text; any other method
    // text is kept as is. Enable, RX2 data rate and mnemonic are not part of the summary.
    return QStringList{d.FDeviceEUI,  d.FJoinEUI,
                       d.FDeviceName, d.FActMethod == kOTAA ? "OTAA" : d.FActMethod == kABP ? "ABP" : d.FActMethod,
                       d.FAppKey,     d.FNetSessKey,
                       d.FAppSessKey, d.FDevAdd,
                       d.FClassLoRa,  d.FDiagTimeOut}
        .join('|');
}

// plan.device(i) is taken for every row, including rows left out or refused.
QStringList summaries(const ImportPlan& plan)
{
    QStringList out;
    for (qsizetype i = 0; i < plan.rows.size(); ++i)
        out << summary(plan.device(i));
    return out;
}

// Each note becomes "line column entry detail", for example "2 DeviceAddress 1804 02000001".
QStringList notes(const ImportPlan& plan)
{
    QStringList out;
    for (const ImportRow& r : plan.rows)
        for (const ImportProblem& p : r.notes)
            out << QStringLiteral("%1 %2 %3 %4").arg(r.line).arg(p.column).arg(p.failure.entry).arg(p.detail);
    return out;
}

const QString kKey = "00112233445566778899AABBCCDDEEFF";
const QString kNwk = "0F0E0D0C0B0A09080706050403020100";
const QString kApp = "000102030405060708090A0B0C0D0E0F";
const QString kZeroEui = "0000000000000000";

QStringList problems(const ImportPlan& plan)
{
    QStringList out;
    for (const ImportRow& r : plan.rows)
        for (const ImportProblem& p : r.problems) {
            QStringList args;
            for (qint64 a : p.failure.args)
                args << QString::number(a);
            out << QStringLiteral("%1 %2 %3 %4").arg(r.line).arg(p.column).arg(p.failure.entry).arg(args.join(','));
        }
    return out;
}
} // namespace

class TestDeviceImport : public QObject {
    Q_OBJECT
private slots:
    void hexNormalised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");
        // Dashes, colons and blanks are dropped and letters are upper-cased.
        QTest::newRow("dashes, lower case") << "70-b3-d5-7e"
                                            << "70B3D57E";
        QTest::newRow("colons and blanks") << " 26:01 1b:da "
                                           << "26011BDA";
        // A leading "0x" or "0X" is dropped; an 'x' anywhere else is kept and upper-cased.
        QTest::newRow("leading 0x") << "0x0a0B"
                                    << "0A0B";
        QTest::newRow("0X too") << "0X12"
                                << "12";
        QTest::newRow("x elsewhere stays") << "120x"
                                           << "120X";
        // The odd-length "ABC" comes back unchanged, and non-hex letters such as "gz" are only
        // upper-cased, so length and character checks still see them.
        QTest::newRow("wrong length stays") << "ABC"
                                            << "ABC";
        QTest::newRow("already normal") << "70B3D57E"
                                        << "70B3D57E";
        QTest::newRow("digits, lower case") << "70b3d57e"
                                            << "70B3D57E";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("other letters kept, upper case") << "00gz"
                                                        << "00GZ";
    }
    void hexNormalised()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(normalizeHex(text), normal);
    }

    // The same two devices from each format, with the awkward cases of each.
    void fixturesRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<TDeviceLoRa>>("devices");

        // The meter is OTAA with class C; the valve is ABP with its own Join EUI. Both get Diag.
        // TimeOut 500 from the request's default when the file has none.
        TDeviceLoRa meter = otaa("70B3D57ED0000001", "Meter, north");
        meter.FClassLoRa = "C";
        meter.FDiagTimeOut = "500";
        TDeviceLoRa valve = abp("70B3D57ED0000002", "26011BDB", "0F0E0D0C0B0A09080706050403020100");
        valve.FJoinEUI = "70B3D57ED0000000";
        valve.FDeviceName = "valve-2";
        valve.FDiagTimeOut = "500";

        // The server CSV keeps a quoted, multi-line description with CRLF and doubled quotes. The
        // JSON fixture's description gives only "first floor".
        meter.FMnemonic = "first floor\r\n\"A\" side";
        QTest::newRow("server CSV") << fixture("tts_devices.csv") << QList<TDeviceLoRa>{meter, valve};
        meter.FMnemonic = "first floor";
        QTest::newRow("server JSON") << fixture("tts_devices.json") << QList<TDeviceLoRa>{meter, valve};

        // Only the own CSV carries a name with ';', its own Diag. TimeOut, the RX2 rate and the
        // enable flag. For the valve its "0" wins over the default 500.
        meter.FDeviceName = "Meter; north";
        meter.FMnemonic = "first floor\n\"A\" side";
        meter.FDiagTimeOut = "1000";
        meter.FRX2Datarate = "SF9BW125";
        valve.FDeviceName.clear();
        valve.FEnable = false;
        valve.FDiagTimeOut = "0";
        QTest::newRow("own CSV") << fixture("own_devices.csv") << QList<TDeviceLoRa>{meter, valve};
    }
    void fixturesRead()
    {
        QFETCH(QString, file);
        QFETCH(QList<TDeviceLoRa>, devices);
        DeviceSheet sheet;
        const Status read = readDeviceSheet(file, DeviceListFormat::Auto, sheet);
        QVERIFY2(read.ok, qPrintable(read.error));
        ImportRequest request;
        request.mapping = ColumnMapping::recognise(sheet);
        // The default is used only where a row gives no Diag. TimeOut.
        request.defaults = {{DeviceField::DiagTimeOut, "500"}};
        const ImportPlan plan = planImport(LoRaDeviceList(), sheet, request);
        QCOMPARE(problems(plan), QStringList());
        QVERIFY(plan.canApply());
        QCOMPARE(inUse(plan.result), devices);
        QCOMPARE(plan.imported, 2);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("skipBad");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QStringList>("slotEuis"); // slots 1..3 afterwards
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QList<int>>("counts"); // imported, updated, skipped, removed
        const QString a = "00000000000000A1", b = "00000000000000B2", c = "00000000000000C3";
        // Without skipBad, A, already in the table, refuses the plan. The counts still report C as
        // imported, while the result stays unchanged.
        QTest::newRow("append refuses a known device")
            << int(ImportMode::Append) << false << false << QStringList{a, "", b} << "old" << QList<int>{1, 0, 0, 0};
        // With skipBad, A is left out and counted as skipped, and C goes into slot 2, the first
        // free one.
        QTest::newRow("append leaves it out on request")
            << int(ImportMode::Append) << true << true << QStringList{a, c, b} << "old" << QList<int>{1, 0, 1, 0};
        // Update renames A in place and appends C into the free slot.
        QTest::newRow("update") << int(ImportMode::Update) << false << true << QStringList{a, c, b} << "new"
                                << QList<int>{1, 1, 0, 0};
        // Replace also removes B, which the file does not list, emptying slot 3 and counting one
        // removal.
        QTest::newRow("replace") << int(ImportMode::Replace) << false << true << QStringList{a, c, ""} << "new"
                                 << QList<int>{1, 1, 0, 1};
    }
    // Slot 1 holds A with rules, slot 2 is empty, slot 3 holds B; the file
    // brings A (renamed, lower case, no Diag. TimeOut) and a new C.
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, skipBad);
        QFETCH(bool, applies);
        QFETCH(QStringList, slotEuis);
        QFETCH(QString, firstName);
        QFETCH(QList<int>, counts);
        LoRaDeviceList current;
        current[0] = withRules(otaa("00000000000000A1", "old"));
        current[0].FDiagTimeOut = "777";
        current[2] = abp("00000000000000B2", "11111111", "0F0E0D0C0B0A09080706050403020100");
        // The file's "a1" is lower case and must still match the table's A1. The file has no Diag.
        // TimeOut, so the default 1000 applies to new devices.
        const QByteArray text = "DeviceEUI;DeviceName;ApplicationKey;DeviceAddress;JoinEUI\n"
                                "00000000000000a1;new;00112233445566778899AABBCCDDEEFF;26011BDA;0000000000000000\n"
                                "00000000000000C3;c;00112233445566778899AABBCCDDEEFF;26011BDC;0000000000000000\n";
        const ImportPlan plan = importText(current, text, ImportMode(mode), skipBad,
                                           {{DeviceField::DiagTimeOut, "1000"}});
        QCOMPARE(plan.canApply(), applies);
        QCOMPARE((QList<int>{plan.imported, plan.updated, plan.skipped, plan.removed}), counts);
        // A plan that can't be applied must leave its result equal to the current list.
        if (!applies) {
            QVERIFY(plan.result == current);
            return;
        }
        for (int s = 0; s < 3; ++s)
            QCOMPARE(plan.result[s].FDeviceEUI.toUpper(), slotEuis.at(s));
        const TDeviceLoRa& first = plan.result[0];
        QCOMPARE(first.FDeviceName, firstName);
        // A known device keeps its rules in every mode.
        QCOMPARE(first.UpLinkRules, current[0].UpLinkRules);
        QCOMPARE(first.DownLinkRules, current[0].DownLinkRules);
        // Update keeps what the file does not say; replace takes the file's device.
        if (ImportMode(mode) == ImportMode::Update)
            QCOMPARE(first.FDiagTimeOut, QString("777"));
        if (ImportMode(mode) == ImportMode::Replace)
            QCOMPARE(first.FDiagTimeOut, QString("1000"));
        QCOMPARE(plan.result[1].FDeviceName, QString("c"));
        QVERIFY(plan.result[1].UpLinkRules.isEmpty());
    }

    void rowDevices_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("skipBad");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("rowNames");  // each row's device
        QTest::addColumn<QStringList>("slotNames"); // slots 1..3 afterwards
        // a1 and a2 have the same EUI in different case with different names. `bad` has the
        // invalid address "12G".
        const QByteArray a1 = "00000000000000A1;a1;26011BDA\n", a2 = "00000000000000a1;a2;26011BDB\n";
        const QByteArray bad = "00000000000000C3;c;12G\n", d = "00000000000000D4;d;26011BDD\n";
        // In update mode a device twice in the file refuses the plan; slot 1 keeps "old".
        QTest::newRow("update, known device twice: refused")
            << int(ImportMode::Update) << false << a1 + a2 << QStringList{"a1", "a2"} << QStringList{"old", "", ""};
        // With skipBad the second row is left out and the first one updates slot 1 to "a1".
        QTest::newRow("update, known device twice: second left out")
            << int(ImportMode::Update) << true << a1 + a2 << QStringList{"a1", "a2"} << QStringList{"a1", "", ""};
        QTest::newRow("append, bad row refused")
            << int(ImportMode::Append) << false << bad + d << QStringList{"c", "d"} << QStringList{"old", "", ""};
        // The bad row is left out and d takes slot 2, the first free one, not a slot kept for the
        // bad row.
        QTest::newRow("append, bad row left out, the next one moves up")
            << int(ImportMode::Append) << true << bad + d << QStringList{"c", "d"} << QStringList{"old", "d", ""};
        QTest::newRow("replace") << int(ImportMode::Replace) << false << a1 + d << QStringList{"a1", "d"}
                                 << QStringList{"a1", "d", ""};
    }
    // Each row shows the device it gives, whether it went into the list, was
    // left out or refused; a known device starts from the table's one.
    void rowDevices()
    {
        QFETCH(int, mode);
        QFETCH(bool, skipBad);
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, rowNames);
        QFETCH(QStringList, slotNames);
        LoRaDeviceList current;
        current[0] = withRules(otaa("00000000000000A1", "old"));
        current[0].FDiagTimeOut = "777";
        // The replace call changes `rows` in place, appending the application key and Join EUI to
        // every row so each row has all five columns.
        const ImportPlan plan = importText(
            current,
            "DeviceEUI;DeviceName;DeviceAddress;ApplicationKey;JoinEUI\n"
                + rows.replace("\n", ";00112233445566778899AABBCCDDEEFF;0000000000000000\n"),
            ImportMode(mode), skipBad, {{DeviceField::DiagTimeOut, "1000"}});
        QCOMPARE(plan.rows.size(), rowNames.size());
        for (qsizetype i = 0; i < rowNames.size(); ++i) {
            const TDeviceLoRa& device = plan.device(i);
            QCOMPARE(device.FDeviceName, rowNames.at(i));
            // In update and replace a row of a known device starts from the table's device and
            // keeps its rules. Update keeps the table's Diag. TimeOut 777, which the file does not
            // give, while replace takes the default 1000.
            if (ImportMode(mode) != ImportMode::Append && device.FDeviceEUI.toUpper() == "00000000000000A1") {
                QCOMPARE(device.UpLinkRules, current[0].UpLinkRules);
                QCOMPARE(device.FDiagTimeOut, QString(ImportMode(mode) == ImportMode::Update ? "777" : "1000"));
            }
        }
        for (int s = 0; s < 3; ++s)
            QCOMPARE(plan.result[s].FDeviceName, slotNames.at(s));
        // As in modes(), a refused plan leaves the result equal to the current list.
        if (!plan.canApply())
            QVERIFY(plan.result == current);
    }

    void rowProblems_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("expected"); // line column entry args

        const TDeviceLoRa good = otaa("70B3D57ED0000001");
        // Each case changes a copy of `good` and turns it into an own-CSV row.
        auto with = [&](auto change) {
            TDeviceLoRa d = good;
            change(d);
            return ownRow(d);
        };
        QTest::newRow("a good row") << ownRow(good) << QStringList();
        // A Join EUI of all zeros, written with dashes, is accepted.
        QTest::newRow("all-zero Join EUI is legal")
            << with([](TDeviceLoRa& d) { d.FJoinEUI = "00-00-00-00-00-00-00-00"; }) << QStringList();
        // The shortened EUI normalises to 8 characters. The argument 2 is the device number of the
        // row's slot: slot 1 holds the table's ABP device, so the row goes into slot 2.
        QTest::newRow("short Device EUI, device number of its slot")
            << with([](TDeviceLoRa& d) { d.FDeviceEUI = "70B3-D57E"; }) << QStringList{"2 DeviceEUI 5485 2"};
        QTest::newRow("bad key character") << with([](TDeviceLoRa& d) { d.FAppKey = QString(31, 'A') + "G"; })
                                           << QStringList{"2 ApplicationKey 5495 2"};
        // A key of all zeros is its own problem, with no arguments.
        QTest::newRow("all-zero key") << with([](TDeviceLoRa& d) { d.FAppKey = QString(32, '0'); })
                                      << QStringList{"2 ApplicationKey 5551 "};
        QTest::newRow("Diag. TimeOut") << with([](TDeviceLoRa& d) { d.FDiagTimeOut = "-1"; })
                                       << QStringList{"2 DiagTimeOut 5497 2"};
        // ownRow writes "Y;" for an enabled device; the replace turns it into "maybe;".
        QTest::newRow("Enable neither Y nor N")
            << with([](TDeviceLoRa& d) { d.FEnable = true; }).replace("Y;", "maybe;") << QStringList{"2 Enable 5552 "};
        QTest::newRow("unknown method") << with([](TDeviceLoRa& d) { d.FActMethod = "LoRa"; })
                                        << QStringList{"2 ActivationMethod 5553 "};
        QTest::newRow("unknown class") << with([](TDeviceLoRa& d) { d.FClassLoRa = "B"; })
                                       << QStringList{"2 Class 5554 "};
        QTest::newRow("Device EUI twice in the file")
            << ownRow(good) + with([](TDeviceLoRa& d) { d.FDeviceEUI = "70b3d57ed0000001"; })
            << QStringList{"3 DeviceEUI 5547 2"};
        const TDeviceLoRa s1 = abp("70B3D57ED0000001", "26011BDA", "0F0E0D0C0B0A09080706050403020100");
        TDeviceLoRa s2 = s1;
        s2.FDeviceEUI = "70B3D57ED0000002";
        QTest::newRow("same session twice in the file")
            << ownRow(s1) + ownRow(s2) << QStringList{"3 DeviceAddress 5549 2"};
        // The row's ABP session matches the table's device in slot 1 (address 11111111, same
        // keys), and the problem's argument is 1.
        QTest::newRow("same session as a device of the table")
            << with([](TDeviceLoRa& d) { d = abp("70B3D57ED0000001", "11111111", "0F0E0D0C0B0A09080706050403020100"); })
            << QStringList{"2 DeviceAddress 5550 1"};
    }
    // Slot 1 holds an ABP device; the rows are appended from slot 2.
    void rowProblems()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, expected);
        LoRaDeviceList current;
        current[0] = abp("00000000000000B2", "11111111", "0F0E0D0C0B0A09080706050403020100");
        // Every row here uses the own CSV heading and is appended.
        const ImportPlan plan = importText(current, kOwnHeading + rows);
        QCOMPARE(problems(plan), expected);
        // A plan can be applied only when no row has a problem.
        QCOMPARE(plan.canApply(), expected.isEmpty());
        if (!expected.isEmpty())
            QVERIFY(plan.result == current);
    }

    // A value of the wrong length is reported under the file's own heading and kept as read.
    void problemNamesTheFileColumn()
    {
        // Server headings with a comma separator; the default Diag. TimeOut "0" fills the missing
        // column.
        const ImportPlan plan = importText(LoRaDeviceList(),
                                           "dev_eui,app_key,dev_addr,join_eui\n"
                                           "70b3-d57e,00112233445566778899AABBCCDDEEFF,26011BDA,"
                                           "0000000000000000\n",
                                           ImportMode::Append, false, {{DeviceField::DiagTimeOut, "0"}});
        // The problem names "dev_eui" as the file spells it, and the argument is 1 because the
        // empty table puts the row in slot 1.
        QCOMPARE(problems(plan), QStringList{"2 dev_eui 5485 1"});
        // The value is kept in its normalised form, not cleared.
        QCOMPARE(plan.device(0).FDeviceEUI, QString("70B3D57E"));
    }

    // Every fault of a device's own fields is put back to the field it speaks of:
    // the import reports it in that column and replaces only that value.
    void deviceChecksNameTheirField_data()
    {
        QTest::addColumn<TDeviceLoRa>("device");
        QTest::addColumn<std::optional<DeviceField>>("field");

        const TDeviceLoRa good = otaa("70B3D57ED0000001");
        const TDeviceLoRa session = abp("70B3D57ED0000001", "26011BDA", "0F0E0D0C0B0A09080706050403020100");
        // Takes the device by value and returns the changed copy.
        auto with = [](TDeviceLoRa d, auto change) {
            change(d);
            return d;
        };
        // 40 hex characters are too long for every field. notHex is cut to each field's length, so
        // only its characters are wrong.
        const QString longHex(40, 'A');
        const QString notHex(32, 'G');
        using F = DeviceField;
        QTest::newRow("Device EUI length")
            << with(good, [&](auto& d) { d.FDeviceEUI = longHex; }) << std::optional(F::DeviceEUI);
        QTest::newRow("Device EUI character")
            << with(good, [&](auto& d) { d.FDeviceEUI = notHex.left(16); }) << std::optional(F::DeviceEUI);
        QTest::newRow("Join EUI length") << with(good, [&](auto& d) { d.FJoinEUI = longHex; })
                                         << std::optional(F::JoinEUI);
        QTest::newRow("Join EUI character")
            << with(good, [&](auto& d) { d.FJoinEUI = notHex.left(16); }) << std::optional(F::JoinEUI);
        QTest::newRow("no method") << with(good, [](auto& d) { d.FActMethod.clear(); })
                                   << std::optional(F::ActivationMethod);
        QTest::newRow("network key length")
            << with(session, [&](auto& d) { d.FNetSessKey = longHex; }) << std::optional(F::NetworkSessionKey);
        QTest::newRow("network key character")
            << with(session, [&](auto& d) { d.FNetSessKey = notHex; }) << std::optional(F::NetworkSessionKey);
        QTest::newRow("session key length")
            << with(session, [&](auto& d) { d.FAppSessKey = longHex; }) << std::optional(F::ApplicationSessionKey);
        QTest::newRow("session key character")
            << with(session, [&](auto& d) { d.FAppSessKey = notHex; }) << std::optional(F::ApplicationSessionKey);
        QTest::newRow("application key length")
            << with(good, [&](auto& d) { d.FAppKey = longHex; }) << std::optional(F::ApplicationKey);
        QTest::newRow("application key character")
            << with(good, [&](auto& d) { d.FAppKey = notHex; }) << std::optional(F::ApplicationKey);
        QTest::newRow("address length") << with(good, [&](auto& d) { d.FDevAdd = longHex; })
                                        << std::optional(F::DeviceAddress);
        QTest::newRow("address character")
            << with(good, [&](auto& d) { d.FDevAdd = notHex.left(8); }) << std::optional(F::DeviceAddress);
        QTest::newRow("Diag. TimeOut") << with(good, [](auto& d) { d.FDiagTimeOut = "-1"; })
                                       << std::optional(F::DiagTimeOut);
        // The name is fitted by the import itself; its checks stop the row.
        QTest::newRow("name length") << with(good, [&](auto& d) { d.FDeviceName = longHex; }) << std::optional<F>();
    }
    void deviceChecksNameTheirField()
    {
        QFETCH(TDeviceLoRa, device);
        QFETCH(std::optional<DeviceField>, field);
        // Check_Device returns an optional failure for the device numbered 1; every row here must
        // fail.
        const auto fault = Check_Device(device, 1);
        QVERIFY(fault);
        // deviceFieldOfCheck maps the failure's entry back to the field. For the name length it
        // gives no field, so the failure stops the row without naming a column.
        QCOMPARE(deviceFieldOfCheck(fault->entry), field);
    }

    void serverDevicesDefaultToClassA_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("classes");
        // A CSV row with EUI, key, address and Join EUI but no usable class column.
        const QByteArray csvRow = "70B3D57ED0000001,00112233445566778899AABBCCDDEEFF,26011BDA,0000000000000000";
        QTest::newRow("CSV without the column") << "dev_eui,app_key,dev_addr,join_eui\n" + csvRow + "\n"
                                                << QStringList{"A"};
        QTest::newRow("CSV, value left empty")
            << "dev_eui,app_key,dev_addr,join_eui,supports_class_c\n" + csvRow + ",\n"
            << QStringList{"A"};
        // %1 fills in the EUI's and the address's last character, giving 70B3D57ED0000001 with
        // 26011BD1 and 70B3D57ED0000002 with 26011BD2.
        const QByteArray jsonRow = "\"ids\": {\"dev_eui\": \"70B3D57ED000000%1\", \"join_eui\": \"0000000000000000\"},"
                                   " \"root_keys\": {\"app_key\": {\"key\": \"00112233445566778899AABBCCDDEEFF\"}},"
                                   " \"session\": {\"dev_addr\": \"26011BD%1\"}";
        // Two JSON objects, one per line: only the first sets supports_class_c.
        QTest::newRow("JSON, the second device without the key")
            << "{" + QString::fromLatin1(jsonRow).arg(1).toLatin1() + ", \"supports_class_c\": true}\n{"
                   + QString::fromLatin1(jsonRow).arg(2).toLatin1() + "}\n"
            << QStringList{"C", "A"};
    }
    // A network server lists the class C flag only where it is set.
    void serverDevicesDefaultToClassA()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, classes);
        // The default Diag. TimeOut keeps the rows free of problems, so only the class is in
        // question.
        const ImportPlan plan = importText(LoRaDeviceList(), text, ImportMode::Append, false,
                                           {{DeviceField::DiagTimeOut, "1000"}});
        QCOMPARE(problems(plan), QStringList());
        QVERIFY(plan.canApply());
        QStringList got;
        for (const TDeviceLoRa& d : inUse(plan.result))
            got << d.FClassLoRa;
        // An absent column, an empty value and a missing JSON key each give class A.
        QCOMPARE(got, classes);
    }

    void badRowsLeftOut()
    {
        const TDeviceLoRa good = otaa("70B3D57ED0000001");
        TDeviceLoRa bad = otaa("70B3D57ED0000002");
        bad.FDevAdd = "12G";
        // The bad row comes first, with the invalid address "12G".
        const QByteArray text = kOwnHeading + ownRow(bad) + ownRow(good);
        // Without skipBad, one bad row keeps every device out of the result.
        const ImportPlan refused = importText(LoRaDeviceList(), text);
        QVERIFY(!refused.canApply());
        QVERIFY(inUse(refused.result).isEmpty());

        const ImportPlan plan = importText(LoRaDeviceList(), text, ImportMode::Append, true);
        QVERIFY(plan.canApply());
        QCOMPARE(inUse(plan.result), QList<TDeviceLoRa>{good});
        // The good device goes into slot 1 although the bad row came before it.
        QCOMPARE(plan.result[0], good); // the first free slot, not the one the bad row had
        // Row 0 is the bad row and is marked left out.
        QVERIFY(plan.rows.at(0).leftOut);
        QCOMPARE(plan.skipped, 1);
        QCOMPARE(plan.imported, 1);
    }

    void tooManyRefused_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("mode");
        // The refusal's arguments: the number of devices to add and the number of free slots.
        QTest::addColumn<QList<qint64>>("args"); // devices to add, free slots; empty: it fits
        // 999 slots used and 2 new rows: 2 to add, 1 free.
        QTest::newRow("append past the free slots") << 999 << 2 << int(ImportMode::Append) << QList<qint64>{2, 1};
        QTest::newRow("append into the last free slot") << 999 << 1 << int(ImportMode::Append) << QList<qint64>();
        // Replace removes the 5 current devices, so all 1000 slots count as free, and 1001 is
        // still too many.
        QTest::newRow("replace with 1001") << 5 << 1001 << int(ImportMode::Replace) << QList<qint64>{1001, 1000};
        // A full list replaced by 1000 new devices fits exactly.
        QTest::newRow("replace with 1000") << 1000 << 1000 << int(ImportMode::Replace) << QList<qint64>();
    }
    void tooManyRefused()
    {
        QFETCH(int, used);
        QFETCH(int, rows);
        QFETCH(int, mode);
        QFETCH(QList<qint64>, args);
        LoRaDeviceList current;
        for (int s = 0; s < used; ++s)
            current[s] = otaa(QStringLiteral("AA%1").arg(s, 14, 10, QLatin1Char('0')));
        QByteArray text = kOwnHeading;
        for (int i = 0; i < rows; ++i) {
            TDeviceLoRa d = otaa(QStringLiteral("BB%1").arg(i, 14, 10, QLatin1Char('0')));
            // Each row gets its own address, 8 hex digits of its index, e.g. row 26 gives
            // "0000001a", so no two rows collide on the address.
            d.FDevAdd = QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0'));
            text += ownRow(d);
        }
        const ImportPlan plan = importText(current, text, ImportMode(mode));
        // Too many devices is a refusal of the whole plan, not a problem of any row.
        QCOMPARE(problems(plan), QStringList());
        if (args.isEmpty()) {
            QVERIFY(!plan.refusal);
            QVERIFY(plan.canApply());
            return;
        }
        // The refusal entry and its argument list must match exactly.
        QCOMPARE(plan.refusal, (CheckFailure{ImportText::kTooMany, args}));
        QVERIFY(!plan.canApply());
        QVERIFY(plan.result == current);
    }

    void mappedColumnsAndDefaults()
    {
        DeviceSheet sheet;
        QVERIFY(readDeviceSheet(QByteArray("Serial;Secret;Addr;DeviceName;Class\n"
                                           "70B3D57ED0000001;00112233445566778899AABBCCDDEEFF;26011BDA;x;c\n"),
                                DeviceListFormat::Auto, sheet)
                    .ok);
        ImportRequest request;
        request.mapping = ColumnMapping::recognise(sheet);
        // Mappings are set by heading. "serial" matches "Serial" although the case differs.
        QVERIFY(request.mapping.set(sheet, "serial", "DeviceEUI").ok);
        QVERIFY(request.mapping.set(sheet, "Secret", "ApplicationKey").ok);
        QVERIFY(request.mapping.set(sheet, "Addr", "DeviceAddress").ok);
        // Mapping to "none" drops the DeviceName column, so the expected device has an empty name.
        QVERIFY(request.mapping.set(sheet, "DeviceName", "none").ok);
        // These defaults fill Join EUI, Diag. TimeOut and RX2 rate, which the file lacks. The
        // file's class overrides the class default.
        request.defaults = {{DeviceField::JoinEUI, "0102030405060708"},
                            {DeviceField::DiagTimeOut, "60000"},
                            {DeviceField::Class, "A"},
                            {DeviceField::RX2_Datarate, "SF12BW125"}};
        const ImportPlan plan = planImport(LoRaDeviceList(), sheet, request);
        QCOMPARE(problems(plan), QStringList());
        TDeviceLoRa expected = otaa("70B3D57ED0000001");
        expected.FJoinEUI = "0102030405060708";
        expected.FDiagTimeOut = "60000";
        // The file's "c" is upper-cased to "C".
        expected.FClassLoRa = "C"; // the file's value wins over the default
        expected.FRX2Datarate = "SF12BW125";
        QCOMPARE(plan.result[0], expected);
    }

    void exportThenImport_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("own CSV") << int(DeviceListFormat::Csv);
        QTest::newRow("server CSV") << int(DeviceListFormat::TtsCsv);
        QTest::newRow("server JSON") << int(DeviceListFormat::TtsJson);
    }
    // The devices come back in slot order, gaps closed; rules stay behind.
    void exportThenImport()
    {
        QFETCH(int, format);
        LoRaDeviceList list;
        list[0] = withRules(otaa("70B3D57ED0000001", "Meter; \"north\""));
        list[0].FClassLoRa = "C";
        list[0].FMnemonic = " with blanks ";
        list[3] = abp("70B3D57ED0000002", "26011BDB", "0F0E0D0C0B0A09080706050403020100");
        list[3].FDeviceName = "Ventil \u00FC";
        // The own CSV carries RX2 rate, enable flag and any Diag. TimeOut; the server formats do
        // not.
        const bool own = DeviceListFormat(format) == DeviceListFormat::Csv;
        // A server's CSV holds OTAA or ABP devices, not both.
        const bool serverCsv = DeviceListFormat(format) == DeviceListFormat::TtsCsv;
        // The ABP device is dropped for the server CSV, since that format refuses OTAA and ABP
        // together.
        if (serverCsv)
            list[3] = TDeviceLoRa();
        if (own) { // fields only our own list carries
            list[0].FRX2Datarate = "SF9BW125";
            list[3].FEnable = false;
            // 4294967295 is the largest unsigned 32-bit value and must survive the own CSV.
            list[3].FDiagTimeOut = "4294967295";
        }
        // Keys are exported so the import can rebuild the devices.
        const QByteArray data = exported(list, DeviceListFormat(format), true);
        DeviceSheet sheet;
        QVERIFY(readDeviceSheet(data, DeviceListFormat::Auto, sheet).ok);
        ImportRequest request;
        request.mapping = ColumnMapping::recognise(sheet);
        // Detecting the format from the written bytes must give back the format used to write
        // them.
        QCOMPARE(int(sheet.format), format);
        // Server formats carry no Diag. TimeOut; the default 1000 matches what otaa() and abp()
        // set.
        request.defaults = {{DeviceField::DiagTimeOut, "1000"}};
        const ImportPlan plan = planImport(LoRaDeviceList(), sheet, request);
        QCOMPARE(problems(plan), QStringList());
        // Rules are never exported, so the imported devices have none.
        list[0].UpLinkRules.clear();
        list[0].DownLinkRules.clear();
        // A server makes an OTAA device's address at the join: it comes back new.
        if (!own)
            list[0].FDevAdd = serverCsv ? "02000001" : "26011BDC";
        // Expected in slot order with the gap at slots 2 and 3 closed.
        const QList<TDeviceLoRa> expected = serverCsv ? QList<TDeviceLoRa>{list[0]}
                                                      : QList<TDeviceLoRa>{list[0], list[3]};
        QCOMPARE(inUse(plan.result), expected);
    }

    void exportWithoutKeys_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("own CSV") << int(DeviceListFormat::Csv);
        QTest::newRow("server CSV") << int(DeviceListFormat::TtsCsv);
        QTest::newRow("server JSON") << int(DeviceListFormat::TtsJson);
    }
    void exportWithoutKeys()
    {
        QFETCH(int, format);
        LoRaDeviceList list;
        list[0] = otaa("70B3D57ED0000001");
        // The server CSV refuses mixed methods, so it gets a second OTAA device instead of an ABP
        // one.
        if (DeviceListFormat(format) != DeviceListFormat::TtsCsv) // OTAA and ABP in one file are refused there
            list[1] = abp("70B3D57ED0000002", "26011BDB", "0F0E0D0C0B0A09080706050403020100");
        else
            list[1] = otaa("70B3D57ED0000002");
        const QByteArray data = exported(list, DeviceListFormat(format), false);
        // The second device's EUI must still be written.
        QVERIFY(data.contains("70B3D57ED0000002"));
        // None of the application key, network session key or application session key may appear
        // anywhere in the output.
        for (const char* key : {"00112233445566778899AABBCCDDEEFF", "0F0E0D0C0B0A09080706050403020100",
                                "000102030405060708090A0B0C0D0E0F"})
            QVERIFY2(!data.contains(key), key);
    }

    // Network servers' lists as they write them: small files of each real form.
    void serverForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("addressFrom");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("notes");
        const QString E1 = "70B3D57ED0000001", E2 = "70B3D57ED0000002";
        // Builds the expected summary() text of one device from its ten fields.
        const auto dev = [](QStringList f) { return f.join('|'); };

        // The OTAA rows have no address and no start is given, so addresses count up from
        // 02000001. Each assignment is a note, not a problem. No default is given in serverForms,
        // so Diag. TimeOut reads as "0".
        QTest::newRow("OTAA CSV without addresses: assigned from the first free one")
            << QByteArray("devEui,appEui,appKey,name\n" + E1.toLatin1() + ",0000000000000000," + kKey.toLatin1()
                          + ",a\n" + E2.toLatin1() + ",0000000000000000," + kKey.toLatin1() + ",b\n")
            << QString()
            << QStringList{dev({E1, kZeroEui, "a", "OTAA", kKey, "", "", "02000001", "A", "0"}),
                           dev({E2, kZeroEui, "b", "OTAA", kKey, "", "", "02000002", "A", "0"})}
            << QStringList() << QStringList{"2 DeviceAddress 1804 02000001", "3 DeviceAddress 1804 02000002"};
        // The start address is given with dashes and is normalised before use.
        QTest::newRow("addresses from the one given")
            << QByteArray("DEVEUI;APPEUI;APPKEY\n" + E1.toLatin1() + ";0000000000000000;" + kKey.toLatin1() + "\n")
            << QString("26-00-00-10")
            << QStringList{dev({E1, kZeroEui, "", "OTAA", kKey, "", "", "26000010", "A", "0"})} << QStringList()
            << QStringList{"2 DeviceAddress 1804 26000010"};
        // The ABP export has no Join EUI, so it becomes all zeros. The 7-digit address is padded
        // with a leading zero, and the note names the file's own heading, DEVADDR.
        QTest::newRow("older server's ABP export: upper-case headings, Join EUI zero, short address padded")
            << QByteArray("DEVEUI,DEVADDR,NWKSKEY,APPSKEY\n" + E1.toLatin1() + ",1234567," + kNwk.toLatin1() + ","
                          + kApp.toLatin1() + "\n")
            << QString() << QStringList{dev({E1, kZeroEui, "", "ABP", "", kNwk, kApp, "01234567", "A", "0"})}
            << QStringList() << QStringList{"2 DEVADDR 1806 01234567"};
        // supports_join picks the method. The OTAA device keeps its address but loses the session
        // key from the file. The ABP device keeps the application key next to its session keys,
        // and the missing join_eui of the second device becomes zeros.
        QTest::newRow("JSON: supports_join decides; OTAA keeps its own address, drops its stale session")
            << QByteArray("[{\"ids\":{\"dev_eui\":\"" + E1.toLatin1()
                          + "\",\"join_eui\":\"0000000000000000\"},\"supports_join\":true,"
                            "\"root_keys\":{\"app_key\":{\"key\":\""
                          + kKey.toLatin1()
                          + "\"}},\"session\":{\"dev_addr\":\"26011BDA\",\"keys\":{\"app_s_key\":{\"key\":\""
                          + kApp.toLatin1() + "\"}}}},\n{\"ids\":{\"dev_eui\":\"" + E2.toLatin1()
                          + "\"},\"supports_join\":false,\"root_keys\":{\"app_key\":{\"key\":\"" + kKey.toLatin1()
                          + "\"}},\"session\":{\"dev_addr\":\"26011BDB\",\"keys\":{\"app_s_key\":{\"key\":\""
                          + kApp.toLatin1() + "\"},\"f_nwk_s_int_key\":{\"key\":\"" + kNwk.toLatin1() + "\"}}}}]")
            << QString()
            << QStringList{dev({E1, kZeroEui, "", "OTAA", kKey, "", "", "26011BDA", "A", "0"}),
                           dev({E2, kZeroEui, "", "ABP", kKey, kNwk, kApp, "26011BDB", "A", "0"})}
            << QStringList() << QStringList();
        // Both OTAA devices carry the address 26011BDA; the second gets 26011BDB, noted under the
        // JSON path. Their equal session keys raise no problem because they are OTAA.
        QTest::newRow("JSON: OTAA address another device has gets a new one; no session check for OTAA")
            << QByteArray("{\"ids\":{\"dev_eui\":\"" + E1.toLatin1()
                          + "\",\"join_eui\":\"0000000000000000\"},"
                            "\"root_keys\":{\"app_key\":{\"key\":\""
                          + kKey.toLatin1()
                          + "\"}},\"session\":{\"dev_addr\":\"26011BDA\",\"keys\":{\"f_nwk_s_int_key\":{\"key\":\""
                          + kNwk.toLatin1() + "\"}}}}\n{\"ids\":{\"dev_eui\":\"" + E2.toLatin1()
                          + "\",\"join_eui\":\"0000000000000000\"},\"root_keys\":{\"app_key\":{\"key\":\""
                          + kKey.toLatin1()
                          + "\"}},\"session\":{\"dev_addr\":\"26011BDA\",\"keys\":{\"f_nwk_s_int_key\":{\"key\":\""
                          + kNwk.toLatin1() + "\"}}}}")
            << QString()
            << QStringList{dev({E1, kZeroEui, "", "OTAA", kKey, "", "", "26011BDA", "A", "0"}),
                           dev({E2, kZeroEui, "", "OTAA", kKey, "", "", "26011BDB", "A", "0"})}
            << QStringList() << QStringList{"2 session.dev_addr 1805 26011BDB"};
        QTest::newRow("JSON: AppKey kept by a join server or wrapped")
            << QByteArray("{\"ids\":{\"dev_eui\":\"" + E1.toLatin1()
                          + "\",\"join_eui\":\"0000000000000000\"},\"supports_join\":true,"
                            "\"root_keys\":{\"app_key\":{\"encrypted_key\":\"AAEC\",\"kek_label\":\"k\"}}}")
            << QString() << QStringList{dev({E1, kZeroEui, "", "OTAA", "", "", "", "02000001", "A", "0"})}
            << QStringList{"1 ApplicationKey 1801 "} << QStringList{"1 DeviceAddress 1804 02000001"};
        // The object sits under an "end_device" wrapper, with camelCase names, nwkKey standing for
        // the application key, and base64 values in place of hex. The result must match the hex
        // form of the other rows.
        QTest::newRow("JSON: nwk_key as the AppKey, camelCase names, console wrapper, base64 forms")
            << QByteArray("{\"end_device\":{\"ids\":{\"devEui\":\"cLPVftAAAAE=\",\"joinEui\":\"AAAAAAAAAAA=\"},"
                          "\"rootKeys\":{\"nwkKey\":{\"key\":\"ABEiM0RVZneImaq7zN3u/w==\"}},\"supportsClassC\":true}}")
            << QString() << QStringList{dev({E1, kZeroEui, "", "OTAA", kKey, "", "", "02000001", "C", "0"})}
            << QStringList() << QStringList{"1 DeviceAddress 1804 02000001"};
        // "YES" and "f" read as class C and class A. The start "1" is padded to 00000001. A Join
        // EUI of "0" is kept as read but is a problem of each row.
        QTest::newRow("class C booleans in any case")
            << QByteArray("dev_eui;app_key;join_eui;supports_class_c\n70B3D57ED0000001;" + kKey.toLatin1()
                          + ";0;YES\n70B3D57ED0000002;" + kKey.toLatin1() + ";0;f\n")
            << QString("1")
            << QStringList{dev({E1, "0", "", "OTAA", kKey, "", "", "00000001", "C", "0"}),
                           dev({E2, "0", "", "OTAA", kKey, "", "", "00000002", "A", "0"})}
            << QStringList{"2 join_eui 5487 1", "3 join_eui 5487 2"}
            << QStringList{"2 DeviceAddress 1804 00000001", "3 DeviceAddress 1804 00000002"};
        // A short EUI, a missing network session key for ABP (entry 1800, no arguments) and a
        // negative Diag. TimeOut are all reported. The empty Join EUI becomes zeros without a
        // problem.
        QTest::newRow("every problem of a row; a missing value said missing")
            << QByteArray(kOwnHeading + "Y;70B3;;;ABP;;" + kApp.toLatin1() + ";;26011BDA;A;-1;;\n") << QString()
            << QStringList{dev({"70B3", kZeroEui, "", "ABP", "", "", kApp, "26011BDA", "A", "-1"})}
            << QStringList{"2 DeviceEUI 5485 1", "2 NetworkSessionKey 1800 ", "2 DiagTimeOut 5497 1"} << QStringList();
        // The name is fitted to 16 characters with base letters. The control character in the
        // description column is a problem (entry 1802), and unmapped "description" names itself in
        // that problem.
        QTest::newRow("control character in a value, name fitted to the device")
            << QByteArray("dev_eui;app_eui;app_key;name;description\n70B3D57ED0000001;0;" + kKey.toLatin1()
                          + ";Pr\xC5\xAFtokom\xC4\x9Br sklep severn\xC3\xAD;a\x01z\n")
            << QString("02000001")
            << QStringList{dev({E1, "0", "Prutokomer sklep", "OTAA", kKey, "", "", "02000001", "A", "0"})}
            << QStringList{"2 app_eui 5487 1", "2 description 1802 1"}
            << QStringList{"2 name 1807 Prutokomer sklep", "2 DeviceAddress 1804 02000001"};
        // A NUL byte inside the name is a problem of the row. The device's name is left empty
        // rather than cut at the NUL.
        QTest::newRow("NUL inside a value: a problem of its row, the value not cut")
            << (QByteArray("dev_eui;join_eui;app_key;name\n70B3D57ED0000001;0000000000000000;") + kKey.toLatin1() + ";a"
                + QByteArray(1, '\0') + "b\n")
            << QString("02000001") << QStringList{dev({E1, kZeroEui, "", "OTAA", kKey, "", "", "02000001", "A", "0"})}
            << QStringList{"2 name 1802 0"} << QStringList{"2 DeviceAddress 1804 02000001"};
    }
    void serverForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, addressFrom);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, notes);
        DeviceSheet sheet;
        const Status read = readDeviceSheet(text, DeviceListFormat::Auto, sheet);
        QVERIFY2(read.ok, qPrintable(read.error));
        ImportRequest request;
        request.mapping = ColumnMapping::recognise(sheet);
        request.addressFrom = addressFrom;
        const ImportPlan plan = planImport(LoRaDeviceList(), sheet, request);
        // The helpers are qualified with :: because the fetched locals `problems` and `notes` hide
        // them.
        QCOMPARE(summaries(plan), devices);
        QCOMPARE(::problems(plan), problems);
        QCOMPARE(::notes(plan), notes);
    }

    // The device does not hold the description: a fitted name keeps its full text there.
    void fittedNameGoesToMnemonic()
    {
        // A 27-character name, longer than the 16 a device holds.
        const ImportPlan plan = importText(LoRaDeviceList(), "dev_eui;join_eui;app_key;name\n70B3D57ED0000001;"
                                                             "0000000000000000;00112233445566778899AABBCCDDEEFF;"
                                                             "Meter of the north building\n");
        QVERIFY(plan.canApply());
        // The name is cut after 16 characters and the full text goes to the mnemonic.
        QCOMPARE(plan.result[0].FDeviceName, QString("Meter of the nor"));
        QCOMPARE(plan.result[0].FMnemonic, QString("Meter of the north building"));
    }

    void fitDeviceName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fitted");
        // Letters inside Latin-1 are kept unchanged.
        QTest::newRow("Latin-1 kept") << QString::fromUtf8("Grüße café") << QString::fromUtf8("Grüße café");
        // Letters outside Latin-1 become their base letter.
        QTest::newRow("base letters") << QString::fromUtf8("kůň Šárka") << QString::fromUtf8("kun Sárka");
        // A character with no base letter becomes '?'.
        QTest::newRow("no base letter") << QString::fromUtf8("5 € 水") << QString("5 ? ?");
        QTest::newRow("cut to 16") << QString("abcdefghijklmnopq") << QString("abcdefghijklmnop");
        // A character made of a pair of UTF-16 units counts once and gives a single '?'.
        QTest::newRow("a pair of UTF-16 units is one character") << QString::fromUtf8("a😀b") << QString("a?b");
    }
    void fitDeviceName()
    {
        QFETCH(QString, name);
        QFETCH(QString, fitted);
        QCOMPARE(::fitDeviceName(name), fitted);
    }

    void noDeviceEuiColumnRefused()
    {
        // Neither heading is recognised as the Device EUI.
        const ImportPlan plan = importText(LoRaDeviceList(), "serial;key\n1;2\n");
        // The plan is refused as a whole and holds no rows at all.
        QVERIFY(plan.refusal);
        QCOMPARE(plan.refusal->entry, ImportText::kNoDeviceEuiColumn);
        QVERIFY(plan.rows.isEmpty());
        QVERIFY(!plan.canApply());
    }

    // The editor's action: the chosen OTAA devices get addresses no other device has.
    void assignAddresses()
    {
        LoRaDeviceList list;
        // Slot 0 and slot 2 are OTAA devices that share 26011BDA; slot 1 is ABP on 26011BDB.
        list[0] = otaa("70B3D57ED0000001");
        list[0].FDevAdd = "26011BDA";
        list[1] = abp("70B3D57ED0000002", "26011BDB", kNwk);
        list[2] = otaa("70B3D57ED0000003");
        list[2].FDevAdd = "26011BDA";
        bool ok = false;
        // Slots 1 and 2 are chosen with no start address. The ABP device is left alone, and slot 2
        // gets 26011BDC, the first address not in use. The return value is the number of devices
        // changed.
        QCOMPARE(assignDeviceAddresses(list, {1, 2}, {}, ok), 1);
        QVERIFY(ok);
        QCOMPARE(list[1].FDevAdd, QString("26011BDB")); // ABP: its address is its session's
        QCOMPARE(list[2].FDevAdd, QString("26011BDC"));
        // Starting from 26011BDB, which the ABP device holds: slot 0 gets 26011BDC and slot 2 gets
        // 26011BDD. The chosen devices' own old addresses don't block the new ones.
        QCOMPARE(assignDeviceAddresses(list, {0, 2}, "26011BDB", ok), 2);
        QCOMPARE(list[0].FDevAdd, QString("26011BDC"));
        QCOMPARE(list[2].FDevAdd, QString("26011BDD"));
        // An invalid start address changes nothing and clears ok.
        QCOMPARE(assignDeviceAddresses(list, {0}, "xyz", ok), 0);
        QVERIFY(!ok);
    }

    void frequencyPlans_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("subBand");
        QTest::addColumn<QString>("plan");
        QTest::newRow("EU868") << "EU868"
                               << ""
                               << "EU_863_870";
        // US915 needs its sub-band, which becomes the FSB suffix.
        QTest::newRow("US915 sub-band 2") << "US915"
                                          << "2"
                                          << "US_902_928_FSB_2";
        QTest::newRow("AS923") << "AS923"
                               << ""
                               << "AS_920_923";
        QTest::newRow("KR920") << "KR920"
                               << ""
                               << "KR_920_923";
        // An unknown band gives an empty plan id.
        QTest::newRow("unknown") << "XX"
                                 << ""
                                 << "";
    }
    void frequencyPlans()
    {
        QFETCH(QString, band);
        QFETCH(QString, subBand);
        QFETCH(QString, plan);
        QCOMPARE(frequencyPlanId(band, subBand), plan);
    }

    // What the server's JSON importer needs: the method, a session only for
    // ABP with its id, the plan and versions, ids made from the names.
    void serverJsonExport()
    {
        LoRaDeviceList list;
        // Two devices share the name "Měřič 1" and the third has no name.
        list[0] = otaa("70B3D57ED0000001", QString::fromUtf8("Měřič 1"));
        list[1] = abp("70B3D57ED0000002", "26011BDB", kNwk);
        list[1].FDeviceName = QString::fromUtf8("Měřič 1");
        list[2] = otaa("70B3D57ED0000003");
        const QByteArray data = exported(list, DeviceListFormat::TtsJson, true);
        QList<QJsonObject> objects;
        for (const QByteArray& line : data.trimmed().split('\n'))
            objects << QJsonDocument::fromJson(line).object();
        // The export writes one JSON object per line.
        QCOMPARE(objects.size(), 3);
        // Follows a dotted path through nested objects; a missing key gives an undefined value.
        const auto at = [](const QJsonObject& o, const QString& path) {
            QJsonValue v = o;
            for (const QString& k : path.split('.'))
                v = v.toObject().value(k);
            return v;
        };
        // The id is made from the name: lower case, accents dropped, the blank turned into '-'.
        // The second device with the same name gets "-2", and a device without a name gets "eui-"
        // plus its EUI in lower case.
        QCOMPARE(at(objects[0], "ids.device_id").toString(), QString("meric-1"));
        QCOMPARE(at(objects[1], "ids.device_id").toString(), QString("meric-1-2"));
        QCOMPARE(at(objects[2], "ids.device_id").toString(), QString("eui-70b3d57ed0000003"));
        QCOMPARE(at(objects[0], "supports_join").toBool(), true);
        QCOMPARE(at(objects[1], "supports_join").toBool(), false);
        // The OTAA device is written without a session object.
        QVERIFY(at(objects[0], "session").isUndefined());
        QCOMPARE(at(objects[0], "root_keys.app_key.key").toString(), kKey);
        QCOMPARE(at(objects[1], "session.dev_addr").toString(), QString("26011BDB"));
        // The ABP session carries a session key id that decodes from base64 to 16 bytes.
        QCOMPARE(QByteArray::fromBase64(at(objects[1], "session.keys.session_key_id").toString().toLatin1()).size(),
                 16);
        QCOMPARE(at(objects[1], "session.keys.f_nwk_s_int_key.key").toString(), kNwk);
        // Every device gets the plan from the settings and the same MAC and PHY versions.
        for (const QJsonObject& o : objects) {
            QCOMPARE(at(o, "frequency_plan_id").toString(), QString("EU_863_870"));
            QCOMPARE(at(o, "lorawan_version").toString(), QString("MAC_V1_0_3"));
            QCOMPARE(at(o, "lorawan_phy_version").toString(), QString("PHY_V1_0_3_REV_A"));
        }
    }

    // The server's CSV importer sets every column it finds: only those that apply are written.
    void serverCsvExport_data()
    {
        QTest::addColumn<bool>("abp");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<QByteArray>("heading");
        // Keys add app_key for OTAA. ABP adds its address and both session keys.
        QTest::newRow("OTAA with keys") << false << true
                                        << QByteArray("id;dev_eui;join_eui;name;description;supports_class_c;"
                                                      "lorawan_version;lorawan_phy_version;frequency_plan_id;app_key");
        QTest::newRow("OTAA without keys") << false << false
                                           << QByteArray("id;dev_eui;join_eui;name;description;supports_class_c;"
                                                         "lorawan_version;lorawan_phy_version;frequency_plan_id");
        QTest::newRow("ABP with keys") << true << true
                                       << QByteArray("id;dev_eui;join_eui;name;description;supports_class_c;"
                                                     "lorawan_version;lorawan_phy_version;frequency_plan_id;dev_addr;"
                                                     "app_s_key;f_nwk_s_int_key");
    }
    void serverCsvExport()
    {
        QFETCH(bool, abp);
        QFETCH(bool, keys);
        QFETCH(QByteArray, heading);
        LoRaDeviceList list;
        list[0] = abp ? ::abp("70B3D57ED0000001", "26011BDA", kNwk) : otaa("70B3D57ED0000001");
        // The heading is the text before the first '\r', because lines end in CRLF.
        QCOMPARE(exported(list, DeviceListFormat::TtsCsv, keys).split('\r').first(), heading);
    }

    void serverCsvRefusesMixedMethods()
    {
        LoRaDeviceList list;
        list[0] = otaa("70B3D57ED0000001");
        list[1] = abp("70B3D57ED0000002", "26011BDB", kNwk);
        QByteArray out;
        // Default settings; the mix of methods alone must make the export fail.
        const Status made = exportDeviceList(list, DeviceListFormat::TtsCsv, ExportSettings(), out);
        QVERIFY(!made.ok);
        // The error must point to the tts-json format, which takes both methods.
        QVERIFY2(made.error.contains("tts-json"), qPrintable(made.error));
    }
};

QTEST_GUILESS_MAIN(TestDeviceImport)
#include "tst_device_import.moc"
