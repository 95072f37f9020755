/*
 * Pins the gateway writer's output byte for byte. writeGatewayFile hands the file to a callback
 * piece by piece and expects back whether each piece was taken; writtenBytes joins the pieces.
 * makeList builds lists whose sizes, texts and gaps are chosen per row. goldenBytes compares a
 * SHA-256 digest of everything before the closing version comment. oneDeviceWhole compares a small
 * file with a stored copy, and nothingAfterAFailedPiece checks that a refused piece ends the
 * writing.
 */
#include "core/app/AppState.h"
#include "core/lorawan/GatewayFileNames.h"
#include "core/lorawan/GatewayFileWriter.h"

#include <QCryptographicHash>
#include <QTest>

// The file's bytes for lists that reach every branch of the writer: the
// devices and rules as the golden digests hold them, then the version comment.

namespace {
// What the writer hands over, piece by piece, put together.
QByteArray writtenBytes(const LoRaDeviceList& list)
{
    // The callback takes every piece, so the bytes are the writer's complete output; the writer's
    // own result is not looked at here.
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
    // Devices cycle through ABP, OTAA and the row's text. The text is an unknown method when it is
    // not empty and an empty method when it is.
    const QString methods[] = {QLatin1String(kActMethodABP), QLatin1String(kActMethodOTAA), text};
    const QString classes[] = {QStringLiteral("A"), QStringLiteral("C"), text};
    LoRaDeviceList list;
    for (int i = 0; i < devices; ++i) {
        // With gaps, device i goes to slot 2i+1 and slot 2i is left unused. For 5 devices, i = 2
        // lands in slot 5, and slot 4 holds only a blank EUI and one uplink rule. Without gaps,
        // device i is slot i.
        const int slot = gaps ? 2 * i + 1 : i;
        if (gaps) {
            list[slot - 1].FDeviceEUI = QStringLiteral("  ");
            // The rule on the unused slot lets the digest show whether the writer passes over an
            // unused slot's rules.
            list[slot - 1].UpLinkRules.emplace_back().FPort = QStringLiteral("1");
        }
        TDeviceLoRa& d = list[slot];
        const QString n = QString::number(i);
        d.FEnable = i % 2 == 0;
        // Sixteen lower-case hex digits of i, zero-padded: i = 10 gives 000000000000000a, before
        // the row's text is appended.
        d.FDeviceEUI = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')) + text;
        d.FJoinEUI = QStringLiteral("70B3D57ED0000000") + text;
        d.FDeviceName = QStringLiteral("Sensor ") + n + text;
        d.FActMethod = methods[i % 3];
        d.FNetSessKey = QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C") + text;
        d.FAppSessKey = text;
        d.FAppKey = QStringLiteral("00112233445566778899aabbccddeeff") + text;
        d.FDevAdd = QStringLiteral("26011BDA") + text;
        // Classes change every three devices while methods change every device, so nine devices
        // (the plain values row) meet each of the nine method and class pairs once.
        d.FClassLoRa = classes[(i / 3) % 3];
        d.FDiagTimeOut = QStringLiteral("60000") + text;
        d.FRX2Datarate = QStringLiteral("SF12BW125") + text;
        d.FMnemonic = text + n;
        for (int k = 0; k < upRules; ++k) {
            TRuleLoRa& r = d.UpLinkRules.emplace_back();
            r.FEnable = k % 2 == 0;
            r.FPort = QString::number(k % 224 + 1) + text;
            // Only rules 0, 3, 6 and so on carry a start test; the rest leave it empty. FHexTest
            // is set for k % 3 == 1, which falls among the rules without a start test.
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
            // OnChange flips every rule, OnCMD every two rules and OnTimer every four, so rules 0
            // to 7 give all eight combinations of the three flags.
            r.FOnCMD = (k / 2) % 2 == 0;
            r.FOnTimer = (k / 4) % 2 == 0;
            // Rules 0, 5, 10 and so on have an empty time.
            r.FTime = k % 5 ? QStringLiteral("60000") + text : QString();
            r.FPosBit = QString::number(200 + k) + text;
            r.FMnemonic = QStringLiteral("d") + text;
        }
    }
    return list;
}

// Code points 1 to 127; NUL is left out here and has its own rows.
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
    void goldenBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("upRules");
        QTest::addColumn<int>("downRules");
        QTest::addColumn<bool>("gaps");
        QTest::addColumn<QByteArray>("sha256"); // of the file before its version comment

        QTest::newRow("no device") << QString() << 0 << 0 << 0 << false
                                   << QByteArray("b4d1f2816612f79b19946ec5543ac3a5e8ff06406640dbfdfabeb448a4fe751c");
        QTest::newRow("plain values") << QString() << 9 << 2 << 2 << false
                                      << QByteArray("564cf672f4eaca99869097e110f5ba43613630704699ff08b719d88cad246306");
        QTest::newRow("empty rule lists")
            << QString() << 2 << 0 << 0 << false
            << QByteArray("780cdb1b09dc99ecfb80a7b4772720170c65de7c1b952e91874d866a2b679fd7");
        QTest::newRow("uplink rules only")
            << QString() << 2 << 3 << 0 << false
            << QByteArray("56822096500a9992cce9b7075c7b3be04d95033a6416a1cee4efaee3f217e41c");
        QTest::newRow("downlink rules only")
            << QString() << 2 << 0 << 3 << false
            << QByteArray("404f4013e2d30e7b0ac02736a98c9da3fb35e5f2e00d69b04f598a3f86490bc6");
        QTest::newRow("gaps between devices")
            << QString() << 5 << 1 << 1 << true
            << QByteArray("f032120de6516251e46927b48f91641c9c2fa8c223009b614cc84dd4b48aab5c");
        // The maximum rule count each way, with an ampersand in every text field so that every
        // value has to be escaped.
        QTest::newRow("full rule lists") << QStringLiteral("&") << 2 << TDeviceLoRa::kMaxRules << TDeviceLoRa::kMaxRules
                                         << false
                                         << QByteArray(
                                                "2f14574d702a21e4a2f687a72cb9d4e23ea8ebf74f14c293e4ec88f80a42a6cc");
        // A device in every slot of the list.
        QTest::newRow("every slot") << QStringLiteral(" x") << LoRaDeviceList::kSlots << 1 << 1 << false
                                    << QByteArray("7a9304373850d7749e6d4834589f0cf0fc7688c3efe662f0212d3f23d2013d73");
        QTest::newRow("markup") << QStringLiteral("&<>\"' &amp; <!-- -->") << 3 << 2 << 2 << false
                                << QByteArray("c593bf8e3ef172e28ce4ee2c6ceb408a729434dafb2923858a07eefca2cab258");
        QTest::newRow("every ASCII character")
            << allAscii() << 3 << 2 << 2 << false
            << QByteArray("0db197630c15a994a0e3a8f806958b34226382cbe823ef7bc4e6b2369024670c");
        QTest::newRow("line ends and tabs")
            << QStringLiteral("a\r\nb\tc\n") << 3 << 1 << 1 << false
            << QByteArray("93a6bd38850b963e2efa8ecf267ad8d7cd534300fc9d9679986d01ef037c9fa6");
        QTest::newRow("NUL inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("&cd") << 3 << 1 << 1 << false
                                    << QByteArray("7e201306011a7d05c64eaccb736864b97b0ce6c726e12d88b443f02590da0002");
        QTest::newRow("non-ASCII") << QStringLiteral("Z\u00e4hler \u00b0C \u20ac \u65e5\u672c") << 3 << 1 << 1 << false
                                   << QByteArray("a5e1483c5f9008a7fcf8aa5e4596b925b4d2ad70563d88d3ea1b3380f225047c");
        QTest::newRow("non-ASCII, then markup and controls")
            << QStringLiteral("\u00e9&<\"'>\t\x01\x1f\x7f") << 3 << 1 << 1 << false
            << QByteArray("d8dd13f365a1361d8af3c4b3c8e113633047809ea795ca8c7a581dc5309a80c2");
        QTest::newRow("non-ASCII, then NUL")
            << QStringLiteral("\u00e9x") + QChar(0) + QStringLiteral("\u00e9") << 3 << 1 << 1 << false
            << QByteArray("fe1c2453bbbe07ee78e0d5b9dc1f1166b386254ecbcc6be1f511a32a1db75c60");
        QTest::newRow("outside the BMP") << QStringLiteral("x \U0001F600 y") << 3 << 1 << 1 << false
                                         << QByteArray(
                                                "eac581e8c60a8e06eb7333d4eb3bd47f76bdd1c0fec7309de777d11b76a14bc5");
        // An unpaired high surrogate, then a, then an unpaired low surrogate.
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00) << 3 << 1 << 1
                                         << false
                                         << QByteArray(
                                                "29d6056ffceb251258a322489f397c4079d4f897707eb575b995b63780af0a9e");
        // Longer than the room guessed for a device: the buffer grows mid-value.
        QTest::newRow("long texts") << QString(3000, QLatin1Char('&')) << 4 << 2 << 2 << false
                                    << QByteArray("eaf2589e0a0584e1a99243ee19629732174b03fe8c8352c5403ca88d45c9bebc");
    }
    void goldenBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, devices);
        QFETCH(int, upRules);
        QFETCH(int, downRules);
        QFETCH(bool, gaps);
        QFETCH(QByteArray, sha256);

        const QByteArray written = writtenBytes(makeList(devices, upRules, downRules, text, gaps));
        // The version comment must close the file, and it is cut off before hashing, so the
        // digests do not depend on the project's version.
        const QByteArray version = "<!--" + projectFileVersionComment() + "-->";
        QVERIFY(written.endsWith(version));
        const QByteArray body = written.chopped(version.size());
        QCOMPARE(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex(), sha256);
    }

    // One small file whole, so that a change of form shows where it is.
    void oneDeviceWhole()
    {
        const QByteArray written = writtenBytes(makeList(1, 1, 1, QStringLiteral("&<\"\t\u00e9"), false));
        // The stored copy is found under the directory named by the KX_TEST_DATA environment
        // variable. It holds the file without its version comment, which is appended before
        // comparing.
        QFile golden(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA")) + QStringLiteral("/writer/one_device.xml"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray version = "<!--" + projectFileVersionComment() + "-->";
        QCOMPARE(written, golden.readAll() + version);
    }

    // A large file comes in several pieces; once the file refuses one, no
    // more are handed over.
    void nothingAfterAFailedPiece()
    {
        // Every slot is filled, with one rule each way, which is big enough that the first run
        // below sees more than one piece.
        const LoRaDeviceList list = makeList(LoRaDeviceList::kSlots, 1, 1, {}, false);
        int pieces = 0;
        writeGatewayFile(list, [&pieces](QByteArrayView) {
            ++pieces;
            return true;
        });
        QVERIFY(pieces > 1);

        int failed = 0;
        // This callback refuses every piece; a count of exactly one shows the writer hands over
        // nothing after the first refusal.
        writeGatewayFile(list, [&failed](QByteArrayView) {
            ++failed;
            return false;
        });
        QCOMPARE(failed, 1);
    }
};

QTEST_GUILESS_MAIN(TestGatewayFileWriter)
#include "tst_gateway_file_writer.moc"
