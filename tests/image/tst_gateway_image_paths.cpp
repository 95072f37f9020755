/*
 * Checks that the image builder gives the same bank1 and bank2 bytes whether scanGatewayText
 * accepts LoRaWAN_Gateway.xml as the editor's form or leaves it to the parser. The tests start
 * from the golden project under KX_TEST_DATA, apply byte replacements with edited, and compare the
 * result with the golden images or the two ways with each other. Counter records how many devices
 * and rules a scan hands on. conversions compares the byte-pointer readers with their QString
 * counterparts over many attribute values, and scannedForms fixes which texts the scan ends with
 * Done and which with Unsure.
 */
#include "ProjectFixture.h"

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/image/ImageConversions.h"
#include "core/lorawan/GatewayFileScan.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QTest>

// The builder reads LoRaWAN_Gateway.xml from its text when the editor wrote
// it, and from the parsed document otherwise. Both must give the same images.

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so the comparison that follows fails
    // rather than the helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name)
{
    // KX_TEST_DATA names the test data folder and the golden files sit in its golden subfolder;
    // when it is unset, the path is taken from the current folder.
    return QDir(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA"))).filePath(QStringLiteral("golden/") + name);
}

// Counts what a pass hands on.
struct Counter : GatewayVisitor {
    int devices = 0;
    int rules = 0;
    // Each call counts and returns true.
    bool device(int, const char* const*) override { return ++devices > 0; }
    bool rule(bool, int, const char* const*) override { return ++rules > 0; }
};

GatewayPassEnd scan(QByteArray text)
{
    // text is a private copy, so data() hands scanGatewayText a writable pointer while the
    // caller's array stays as it was.
    Counter c;
    return scanGatewayText(text.data(), text.size(), c);
}

using Pairs = QList<QPair<QByteArray, QByteArray>>;

QByteArray edited(QByteArray text, const Pairs& edits)
{
    // Each edit replaces only the first occurrence and is skipped if its text is absent; edits
    // apply in order, so a later one sees what earlier ones wrote.
    for (const auto& [from, to] : edits) {
        const qsizetype at = text.indexOf(from);
        if (at >= 0)
            text.replace(at, from.size(), to);
    }
    return text;
}
} // namespace

class TestGatewayImagePaths : public QObject {
    Q_OBJECT

    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // On failure these macros return from this helper only; the failure is recorded but the
        // calling test goes on.
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    // The readings of an attribute's bytes against those of its text.
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        // The values cover activation method spellings, data-rate names with blanks and case
        // changes, hex of the right length, too long or with a bad digit, and non-ASCII text.
        const char* values[] = {"",
                                "Over-the-Air Activation [OTAA]",
                                " over-the-air activation [otaa]\t",
                                "OVER-THE-AIR ACTIVATION [OTAA]x",
                                "Activation by Personalization [ABP]",
                                "SF9BW500",
                                " sf12bw125 ",
                                "SF7BW250",
                                "DR3",
                                "1",
                                "A5F",
                                "70b3d57ed0001234",
                                "70B3D57ED00012345",
                                "0011223344556677G",
                                "2B7E151628AED2A6ABF7158809CF4F3C",
                                " 26011F3A",
                                "Pump station north",
                                "\xc2\xa0SF9BW500", // no-break space: trimmed as text
                                "\xc5\xbf"
                                "f9bw500",                                 // long s, upper-cased to S
                                "P\xc3\xbcmp st\xc3\xa4tion n\xc3\xb6rth", // cut after 16 characters
                                "\xf0\x9f\x98\x80 smile and more text",    // a pair of surrogates
                                "\xef\xbc\xa1\xef\xbc\xa2"};               // full-width letters
        for (const char* v : values)
            QTest::newRow(("\"" + QByteArray(v).toPercentEncoding(" $+-[]!") + "\"").constData()) << QByteArray(v);
        // Every ASCII byte from 1 to 127 is tried on both sides of a data rate and inside a hex
        // address, so each byte-level check of blanks and digits must agree with the QString one;
        // zero is left out since it would end the constData text.
        for (int c = 1; c < 0x80; ++c) {
            const QByteArray ch(1, static_cast<char>(c));
            QTest::addRow("ASCII %02x around", c) << ch + "SF9BW500" + ch;
            QTest::addRow("ASCII %02x in hex", c) << "26011F" + ch + "A";
        }
    }
    void conversions()
    {
        QFETCH(QByteArray, utf8);
        const QString text = QString::fromUtf8(utf8);
        QCOMPARE(isOtaaMethod(utf8.constData()), isOtaaMethod(text));
        // Bands 0 to 4 are tried, each with the same third argument -7 on both sides.
        for (int band = 0; band < 5; ++band)
            QCOMPARE(dataRateIndex(utf8.constData(), band, -7), dataRateIndex(text, band, -7));
        // The byte reader takes a limit of 16 and the text reader a view of the first 16 UTF-16
        // units, and both must give the same result.
        QCOMPARE(narrowText(utf8.constData(), 16), narrowText(QStringView(text).left(16)));
        for (const HexForm form : {kEuiHex, kKeyHex, kAddressHex}) {
            // Both buffers start zeroed, so the byte comparison also catches a byte that one
            // reader writes and the other leaves.
            uint8_t fromBytes[16] = {};
            uint8_t fromText[16] = {};
            QCOMPARE(hexValueInto("Name", utf8.constData(), form, fromBytes),
                     hexValueInto(QLatin1StringView("Name"), text, form, fromText));
            QCOMPARE(QByteArray(reinterpret_cast<char*>(fromBytes), 16),
                     QByteArray(reinterpret_cast<char*>(fromText), 16));
        }
    }

    // Forms of the golden project that must give its images byte for byte;
    // `scanned`: the text is read as the editor writes it, else parsed.
    void goldenForms_data()
    {
        QTest::addColumn<Pairs>("edits");
        QTest::addColumn<bool>("scanned");
        // The scanned rows keep the editor's layout and change only values; the others change the
        // layout, the attribute order, use a reference or a tab, or put a comment first, and go to
        // the parser.
        QTest::newRow("as saved") << Pairs{} << true;
        QTest::newRow("hex digits in lower case")
            << Pairs{{"70B3D57ED0001234", "70b3d57ed0001234"},
                     {"2B7E151628AED2A6ABF7158809CF4F3C", "2b7e151628aed2a6abf7158809cf4f3c"},
                     {"ValueTest=\"A5F\"", "ValueTest=\"a5f\""}}
            << true;
        QTest::newRow("method and data rate as typed")
            << Pairs{{"\"Over-the-Air Activation [OTAA]\"", "\" over-the-air activation [otaa] \""},
                     {"\"SF9BW500\"", "\" sf9bw500 \""}}
            << true;
        QTest::newRow("numbers in other spellings")
            << Pairs{{"DiagTimeOut=\"60000\"", "DiagTimeOut=\"0xEA60\""},
                     {"DiagTimeOut=\"3000000000\"", "DiagTimeOut=\"$B2D05E00\""},
                     {"Port=\"3\"", "Port=\"0003\""},
                     {"Time=\"60000\"", "Time=\" 60000\""}}
            << true;
        QTest::newRow("no-break space around a data rate")
            << Pairs{{"\"SF9BW500\"", "\"\xc2\xa0SF9BW500\xc2\xa0\""}} << true;
        QTest::newRow("blanks between elements") << Pairs{{"><LoRaWAN_Rules>", ">\r\n  <LoRaWAN_Rules>"}} << false;
        QTest::newRow("attributes in another order")
            << Pairs{{"<Rule Enable=\"Y\" Port=\"2\"", "<Rule Port=\"2\" Enable=\"Y\""}} << false;
        QTest::newRow("a name through a reference") << Pairs{{"Boiler room", "&#x42;oiler room"}} << false;
        QTest::newRow("tab in a method") << Pairs{{"\"Over-the-Air Activation [OTAA]\"",
                                                   "\"\tOver-the-Air Activation [OTAA]\""}}
                                         << false;
        QTest::newRow("comment first") << Pairs{{"<LoRaWAN_Gateway>", "<!-- x --><LoRaWAN_Gateway>"}} << false;
    }
    void goldenForms()
    {
        QFETCH(Pairs, edits);
        QFETCH(bool, scanned);
        ProjectFixture p;
        QVERIFY(QFile::copy(golden(ProjectLayout::parGenFileName()), p.parGenFile()));
        const QByteArray text = edited(readAll(golden(ProjectLayout::loRaWANGatewayFileName())), edits);
        writeBytes(p.gatewayFile(), text);
        // The scan must end Done exactly for the rows marked scanned, so each row goes the way it
        // is meant to.
        QCOMPARE(scan(text) == GatewayPassEnd::Done, scanned);

        ImageBuilder b;
        const Status st = b.Build(p.path());
        QVERIFY2(st, qPrintable(st.error));
        // toHex lets a failing comparison print readable bytes.
        QCOMPARE(b.bank1().toHex(), readAll(golden(ProjectLayout::bank1FileName())).toHex());
        QCOMPARE(b.bank2().toHex(), readAll(golden(ProjectLayout::bank2FileName())).toHex());
    }

    // A project saved by the editor, built from its text and from the same
    // file with blanks between its elements (read parsed): same images, or
    // the same error. Each row changes the golden project's file.
    void bothWays_data()
    {
        QTest::addColumn<Pairs>("edits");
        QTest::addColumn<QByteArray>("parGen");
        QTest::addColumn<QString>("error"); // empty: builds

        // A par-gen file holding only LoRaWAN_Mode set to END NODE, written in place of the golden
        // one.
        const QByteArray endNode = "<Par_Gen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode></Par_Gen>";
        QTest::newRow("golden") << Pairs{} << QByteArray() << QString();
        QTest::newRow("golden, end node") << Pairs{} << endNode << QString();
        QTest::newRow("non-ASCII names and test value")
            << Pairs{{"Pump station north", "P\xc3\xbcmp st\xc3\xa4tion n\xc3\xb6rth \xf0\x9f\x98\x80"},
                     {"Boiler room", "\xe6\xb8\xa9\xe5\xba\xa6"},
                     {"ValueTest=\"OK!\"", "ValueTest=\"\xc3\x96K\xe2\x82\xac\""}}
            << QByteArray() << QString();
        QTest::newRow("rule flags as typed")
            << Pairs{{"HexTest=\"Y\"", "HexTest=\" y\xc2\xa0\""}, {"OnChange=\"Y\"", "OnChange=\"y \""}} << QByteArray()
            << QString();
        QTest::newRow("EUI too long") << Pairs{{"70B3D57ED0001234", "70B3D57ED00012345"}} << QByteArray()
                                      << "DeviceEUI \"70B3D57ED00012345\" has more than 16 hexadecimal digits";
        QTest::newRow("not a number") << Pairs{{"NumberBits=\"6\"", "NumberBits=\"six\""}} << QByteArray()
                                      << "uplink rule 2: the attribute NumberBits \"six\" is not a number";
        QTest::newRow("missing attribute") << Pairs{{" OnCommand=\"N\"", ""}} << QByteArray()
                                           << "downlink rule 1: required attribute \"OnCommand\" is missing";
        // With an attribute removed from the device named Spare the build is expected to succeed
        // both ways.
        QTest::newRow("missing attribute of a left-out device")
            << Pairs{{" DeviceName=\"Spare\"", ""}} << QByteArray() << QString();
    }
    void bothWays()
    {
        QFETCH(Pairs, edits);
        QFETCH(QByteArray, parGen);
        QFETCH(QString, error);
        const QByteArray text = edited(readAll(golden(ProjectLayout::loRaWANGatewayFileName())), edits);
        QByteArray spaced = text;
        // A line break and a blank between every pair of tags leave the values as they were but
        // must make the scan Unsure, so the second way goes through the parser.
        spaced.replace("><", ">\n <");
        QVERIFY(scan(spaced) == GatewayPassEnd::Unsure);

        // Way 0 builds from the edited text and way 1 from the spaced copy, each in its own fresh
        // fixture.
        QList<ImageBuilder> built(2);
        QStringList errors;
        for (int way = 0; way < 2; ++way) {
            ProjectFixture p;
            if (parGen.isEmpty())
                QVERIFY(QFile::copy(golden(ProjectLayout::parGenFileName()), p.parGenFile()));
            else
                writeBytes(p.parGenFile(), parGen);
            writeBytes(p.gatewayFile(), way == 0 ? text : spaced);
            const Status st = built[way].Build(p.path());
            errors << st.error;
        }
        // The errors must match word for word, and for an error row contain the expected phrase;
        // the images are compared even after an error, so both ways must leave the same bytes.
        QCOMPARE(errors[0], errors[1]);
        QVERIFY2(error.isEmpty() ? errors[0].isEmpty() : errors[0].contains(error), qPrintable(errors[0]));
        QCOMPARE(built[0].bank1(), built[1].bank1());
        QCOMPARE(built[0].bank2().toHex(), built[1].bank2().toHex());
    }

    // What the text pass takes as the editor's form, and what it leaves to the parser.
    void scannedForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("end"); // GatewayPassEnd
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("rules");
        const int done = int(GatewayPassEnd::Done);
        const int unsure = int(GatewayPassEnd::Unsure);
        const QByteArray open = "<LoRaWAN_Gateway><LoRaWAN_Devices_List>";
        const QByteArray close = "</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.001-->";
        // The device lists its attributes in the editor's order and the rule is self-closing; the
        // unsure rows below alter one detail of this text.
        const QByteArray device =
            "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"1\" JoinEUI=\"\" DeviceName=\"\" ActivationMethod=\"\" "
            "NetworkSessionKey=\"\" ApplicationSessionKey=\"\" ApplicationKey=\"\" DeviceAddress=\"\" Class=\"A\" "
            "DiagTimeOut=\"\" RX2_Datarate=\"\" Mnemonic=\"\">";
        const QByteArray rule = "<Rule Enable=\"Y\" Port=\"1\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" "
                                "ValueTest=\"\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
        const QByteArray rules = "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + rule
                                 + "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>";
        const QByteArray whole = open + device + rules + close;
        QTest::newRow("one device") << whole << done << 1 << 1;
        QTest::newRow("no devices") << QByteArray("<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway>") << done
                                    << 0 << 0;
        QTest::newRow("no comment") << QByteArray(open + device + rules + "</LoRaWAN_Devices_List></LoRaWAN_Gateway>")
                                    << done << 1 << 1;
        QTest::newRow("UTF-8 value") << QByteArray(whole).replace("Mnemonic=\"\"/>", "Mnemonic=\"\xc3\xa9\"/>") << done
                                     << 1 << 1;
        QTest::newRow("long values") << QByteArray(whole).replace("Class=\"A\"",
                                                                  "Class=\"" + QByteArray(100, 'A') + "\"")
                                     << done << 1 << 1;
        QTest::newRow("quote after a whole word")
            << QByteArray(whole).replace("Class=\"A\"", "Class=\"ABCDEFG\"") << done << 1 << 1;
        // Unsure rows expect no counts, since scannedForms checks devices and rules only for Done.
        const auto unsureRow = [&](const char* name, const QByteArray& text) {
            QTest::newRow(name) << text << unsure << 0 << 0;
        };
        unsureRow("invalid UTF-8", QByteArray(whole).replace("Class=\"A\"", "Class=\"\xc3\""));
        unsureRow("invalid UTF-8 after a whole word",
                  QByteArray(whole).replace("Class=\"A\"", "Class=\"ABCDEFGH\xff\""));
        unsureRow("reference", QByteArray(whole).replace("Class=\"A\"", "Class=\"&amp;\""));
        unsureRow("tab", QByteArray(whole).replace("Class=\"A\"", "Class=\"\tA\""));
        unsureRow("line break after a whole word", QByteArray(whole).replace("Class=\"A\"", "Class=\"ABCDEFGH\n\""));
        unsureRow("less-than sign", QByteArray(whole).replace("Class=\"A\"", "Class=\"<\""));
        unsureRow("single quotes", QByteArray(whole).replace("Class=\"A\"", "Class='A'"));
        unsureRow("attribute missing", QByteArray(whole).replace(" Class=\"A\"", ""));
        unsureRow("attribute added", QByteArray(whole).replace(" Class=\"A\"", " Class=\"A\" Colour=\"red\""));
        unsureRow("name longer", QByteArray(whole).replace(" Class=", " Classes="));
        unsureRow("element renamed", QByteArray(whole).replace("<Rule ", "<Regel "));
        // Changes outside the values, such as a declaration, a byte order mark, a trailing line
        // break or a dash in the comment, also end Unsure.
        unsureRow("declaration", "<?xml version=\"1.0\"?>" + whole);
        unsureRow("byte order mark", "\xef\xbb\xbf" + whole);
        unsureRow("line break at the end", whole + "\n");
        unsureRow("comment with a dash", QByteArray(whole).replace("SW_VERSION", "SW-VERSION"));
        unsureRow("unclosed comment", QByteArray(whole).replace("-->", ""));
        unsureRow("cut short", whole.left(whole.size() / 2));
        // The cut keeps Class=" and the A, 8 bytes from where the name starts, so the text ends
        // inside the quoted value.
        unsureRow("cut inside a value", whole.left(whole.indexOf("Class=\"A") + 8));
        unsureRow("empty", QByteArray());
    }
    void scannedForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, end);
        QFETCH(int, devices);
        QFETCH(int, rules);
        Counter c;
        // The scan's result is compared as int because the column is int.
        QCOMPARE(int(scanGatewayText(text.data(), text.size(), c)), end);
        if (end == int(GatewayPassEnd::Done)) {
            QCOMPARE(c.devices, devices);
            QCOMPARE(c.rules, rules);
        }
    }
};

QTEST_GUILESS_MAIN(TestGatewayImagePaths)
#include "tst_gateway_image_paths.moc"
