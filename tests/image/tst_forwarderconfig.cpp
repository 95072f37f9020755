#include "core/comm/NetworkServerDefaults.h"
#include "core/image/ForwarderConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// The packet forwarder configuration document stored at the end of bank2.bin.
class TestForwarderConfig : public QObject {
    Q_OBJECT

    static TLoRaWAN_ParGen settings(int band)
    {
        // Only RF_Band differs from the defaults; bands 0 to 3 are the four bands of bands_data.
        TLoRaWAN_ParGen p = TLoRaWAN_ParGen::defaults();
        p.RF_Band = band;
        return p;
    }

    static QStringList lines(const TLoRaWAN_ParGen& p, int subBand = 1)
    {
        QStringList l;
        // A failure is only logged: the list may come back empty, and the caller's checks then
        // fail on it.
        const Status st = Forwarder_Config_Lines(p, static_cast<uint8_t>(subBand), l);
        if (!st)
            qWarning() << st.error;
        return l;
    }

    static QJsonObject parsed(const QStringList& l)
    {
        QString text = l.join(QLatin1Char('\n'));
        text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/")));
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
        if (err.error != QJsonParseError::NoError)
            qWarning() << err.errorString() << "at" << err.offset;
        // On a parse error object() is empty, which bands checks with isEmpty.
        return doc.object();
    }

    static QString lineWith(const QStringList& l, const QString& key)
    {
        // The key must be quoted and followed by a colon, so "chan_FSK" does not match a longer
        // key that starts the same way; the first match is returned trimmed, or a null string when
        // none matches.
        for (const QString& s : l)
            if (s.contains(QLatin1Char('"') + key + QStringLiteral("\":")))
                return s.trimmed();
        return QString();
    }

private slots:
    void bands_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("subBand");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<qint64>("radio0");
        QTest::addColumn<qint64>("radio1");
        QTest::addColumn<QString>("gatewayId");
        QTest::addColumn<qint64>("beacon");
        // Columns: band, sub-band, expected line count, the freq of radio_0 and radio_1 (-1 when
        // absent), gateway_ID and beacon_freq_hz.
        QTest::newRow("EU868") << 0 << 1 << 125 << qint64(867500000) << qint64(868500000) << "DCA632FFFFB3DC2B"
                               << qint64(869525000);
        QTest::newRow("US915 sub-band 1")
            << 1 << 1 << 113 << qint64(902700000) << qint64(903400000) << "AA555A0000000000" << qint64(869525000);
        QTest::newRow("US915 sub-band 8")
            << 1 << 8 << 113 << qint64(913900000) << qint64(914600000) << "AA555A0000000000" << qint64(869525000);
        // Sub-bands 9 and 0 lie outside 1 to 8: the list is two lines shorter and neither radio
        // has a freq, so toInteger falls back to -1.
        QTest::newRow("US915 sub-band 9")
            << 1 << 9 << 111 << qint64(-1) << qint64(-1) << "AA555A0000000000" << qint64(869525000);
        QTest::newRow("US915 sub-band 0")
            << 1 << 0 << 111 << qint64(-1) << qint64(-1) << "AA555A0000000000" << qint64(869525000);
        QTest::newRow("KR920") << 2 << 1 << 97 << qint64(922400000) << qint64(923000000) << "AA555A0000000000"
                               << qint64(923100000);
        QTest::newRow("AS923") << 3 << 1 << 97 << qint64(923500000) << qint64(924300000) << "AA555A0000000000"
                               << qint64(923400000);
    }
    void bands()
    {
        QFETCH(int, band);
        QFETCH(int, subBand);
        QFETCH(int, lineCount);
        QFETCH(qint64, radio0);
        QFETCH(qint64, radio1);
        QFETCH(QString, gatewayId);
        QFETCH(qint64, beacon);

        const QStringList l = lines(settings(band), subBand);
        QCOMPARE(l.size(), lineCount);
        const QJsonObject doc = parsed(l);
        QVERIFY(!doc.isEmpty());
        const QJsonObject sx = doc.value(QStringLiteral("SX130x_conf")).toObject();
        const QJsonObject r0 = sx.value(QStringLiteral("radio_0")).toObject();
        const QJsonObject r1 = sx.value(QStringLiteral("radio_1")).toObject();
        // toInteger(-1) gives -1 when the key is missing or holds no number, which is how the rows
        // express no frequency.
        QCOMPARE(r0.value(QStringLiteral("freq")).toInteger(-1), radio0);
        QCOMPARE(r1.value(QStringLiteral("freq")).toInteger(-1), radio1);
        QCOMPARE(r0.value(QStringLiteral("tx_gain_lut")).toArray().size(), 16);
        const QJsonObject gw = doc.value(QStringLiteral("gateway_conf")).toObject();
        QCOMPARE(gw.value(QStringLiteral("gateway_ID")).toString(), gatewayId);
        QCOMPARE(gw.value(QStringLiteral("beacon_freq_hz")).toInteger(), beacon);
        QCOMPARE(gw.value(QStringLiteral("server_address")).toString(), QString::fromLatin1(kDefaultNetworkServerHost));
        QCOMPARE(gw.value(QStringLiteral("serv_port_up")).toInteger(), 1780);
        QCOMPARE(gw.value(QStringLiteral("keepalive_interval")).toInteger(), 10);
        QCOMPARE(doc.value(QStringLiteral("debug_conf")).toObject().value(QStringLiteral("log_file")).toString(),
                 QStringLiteral("loragw_hal.log"));
        // The sx1261_conf and chan_multiSF_All sections appear only for bands 0 and 1.
        QCOMPARE(sx.contains(QStringLiteral("sx1261_conf")), band <= 1);
        QCOMPARE(sx.contains(QStringLiteral("chan_multiSF_All")), band <= 1);
        QCOMPARE(l.first(), QStringLiteral("{"));
        QCOMPARE(l.last(), QStringLiteral("}"));
        // Lines are later joined with '\n' only, so no line may carry a carriage return.
        for (const QString& s : l)
            QVERIFY2(!s.contains(QLatin1Char('\r')), qPrintable(s));
    }

    void channelPlans()
    {
        // Radio and IF of chan_multiSF_0..7 for each band.
        const QList<QList<int>> plans = {
            {1, -400000, 1, -200000, 1, 0, 0, -400000, 0, -200000, 0, 0, 0, 200000, 0, 400000},
            {0, -400000, 0, -200000, 0, 0, 0, 200000, 1, -300000, 1, -100000, 1, 100000, 1, 300000},
            {0, -300000, 0, -100000, 0, 100000, 0, 300000, 1, -100000, 1, 100000, 1, 300000},
            {0, -300000, 0, -100000, 0, 100000, 0, 300000, 1, -300000, 1, -100000, 1, 100000, 1, 300000},
        };
        // Each row holds radio and IF pairs in channel order; the band 2 row has 14 numbers,
        // covering channels 0 to 6 only.
        for (int band = 0; band < 4; ++band) {
            const QJsonObject sx = parsed(lines(settings(band))).value(QStringLiteral("SX130x_conf")).toObject();
            for (int i = 0; i < 8; ++i) {
                const QJsonObject c = sx.value(QStringLiteral("chan_multiSF_%1").arg(i)).toObject();
                // Past the row's end a channel must be exactly {"enable": false}: for band 2, i =
                // 7 gives 14, the row's size.
                if (2 * i >= plans[band].size()) {
                    QCOMPARE(c, QJsonObject({{QStringLiteral("enable"), false}}));
                    continue;
                }
                QCOMPARE(c.value(QStringLiteral("enable")).toBool(), true);
                QCOMPARE(c.value(QStringLiteral("radio")).toInt(), plans[band][2 * i]);
                QCOMPARE(c.value(QStringLiteral("if")).toInt(), plans[band][2 * i + 1]);
            }
        }
    }

    // rf_power runs 12 to 27 in every band. Bands 0 and 1 take pwr_idx from idxA and have pa_gain
    // 0 for the first six entries, 1 after; bands 2 and 3 always have pa_gain 1 and pwr_idx 4 + i,
    // skipping 18, so entries 14 and 15 get 19 and 20.
    void gainTables()
    {
        const QList<int> idxA = {15, 16, 17, 19, 20, 22, 1, 2, 3, 4, 5, 6, 7, 9, 11, 14};
        for (int band = 0; band < 4; ++band) {
            const QJsonArray lut = parsed(lines(settings(band)))
                                       .value(QStringLiteral("SX130x_conf"))
                                       .toObject()
                                       .value(QStringLiteral("radio_0"))
                                       .toObject()
                                       .value(QStringLiteral("tx_gain_lut"))
                                       .toArray();
            for (int i = 0; i < 16; ++i) {
                const QJsonObject g = lut.at(i).toObject();
                QCOMPARE(g.value(QStringLiteral("rf_power")).toInt(), 12 + i);
                const bool a = band <= 1;
                QCOMPARE(g.value(QStringLiteral("pa_gain")).toInt(), a ? (i < 6 ? 0 : 1) : 1);
                QCOMPARE(g.value(QStringLiteral("pwr_idx")).toInt(), a ? idxA[i] : 4 + i + (i >= 14 ? 1 : 0));
            }
        }
    }

    void usChannelComments()
    {
        // US915 sub-band 8: the eight multi-SF channels are commented 903.9 to 905.3 MHz in steps
        // of 0.2, each comment closing its line.
        const QStringList l = lines(settings(1), 8);
        const char* const mhz[8] = {"903.9", "904.1", "904.3", "904.5", "904.7", "904.9", "905.1", "905.3"};
        for (int i = 0; i < 8; ++i)
            QVERIFY(lineWith(l, QStringLiteral("chan_multiSF_%1").arg(i))
                        .endsWith(QStringLiteral("/* Freq : %1 MHz*/").arg(QLatin1String(mhz[i]))));
        QVERIFY(lineWith(l, QStringLiteral("chan_Lora_std")).endsWith(QStringLiteral("/* Freq : 904.6 MHz*/")));
        // chan_FSK carries the 868.8 MHz comment here too.
        QVERIFY(lineWith(l, QStringLiteral("chan_FSK")).endsWith(QStringLiteral("/* Freq : 868.8 MHz*/")));
    }

    void publicFlag_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("networkType");
        QTest::addColumn<bool>("expected");
        QTest::newRow("EU868 private") << 0 << "false" << false;
        QTest::newRow("EU868 public") << 0 << "true" << true;
        QTest::newRow("US915 public") << 1 << "true" << true;
        QTest::newRow("KR920 private") << 2 << "false" << false;
        // Band 3 writes lorawan_public true whatever NetworkType says; the other bands follow its
        // "true" or "false" text.
        QTest::newRow("AS923 always public") << 3 << "false" << true;
    }
    void publicFlag()
    {
        QFETCH(int, band);
        QFETCH(QString, networkType);
        QFETCH(bool, expected);
        TLoRaWAN_ParGen p = settings(band);
        p.NetworkType = networkType;
        const QJsonObject sx = parsed(lines(p)).value(QStringLiteral("SX130x_conf")).toObject();
        // QJsonValue equality also checks the type, so a string "true" would fail.
        QCOMPARE(sx.value(QStringLiteral("lorawan_public")), QJsonValue(expected));
    }

    void serverValues()
    {
        TLoRaWAN_ParGen p = settings(0);
        // The address mixes a quote, a backslash, non-ASCII characters and a tab, all of which
        // must be escaped in JSON.
        p.Server_Add = QStringLiteral("lns \"a\\b\" \u00e9\u20ac\t");
        p.Server_Port_Up = QStringLiteral("1700");
        // Leading zeros are dropped: "0065535" is written as 65535, the top of the port range.
        p.Server_Port_Down = QStringLiteral("0065535");
        p.KA_Interval = QStringLiteral("25");
        const QStringList l = lines(p);
        QCOMPARE(lineWith(l, QStringLiteral("serv_port_up")), QStringLiteral("\"serv_port_up\": 1700,"));
        QCOMPARE(lineWith(l, QStringLiteral("serv_port_down")), QStringLiteral("\"serv_port_down\": 65535,"));
        QCOMPARE(lineWith(l, QStringLiteral("keepalive_interval")), QStringLiteral("\"keepalive_interval\": 25,"));
        // Stored one byte per character: the escaped form must survive that.
        for (const QChar c : lineWith(l, QStringLiteral("server_address")))
            QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7F);
        // Parsing the line back must give the address exactly, so the ASCII escapes lose nothing.
        const QJsonObject gw = parsed(l).value(QStringLiteral("gateway_conf")).toObject();
        QCOMPARE(gw.value(QStringLiteral("server_address")).toString(), p.Server_Add);
        QCOMPARE(gw.value(QStringLiteral("serv_port_down")).toInt(), 65535);
    }

    void refusedNumbers_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("element");
        // which selects the field: 0 Server_Port_Up, 1 Server_Port_Down, 2 KA_Interval; element is
        // the XML element name the error must mention. Words, empty text, out-of-range values,
        // signs, blanks, hex and fractions are all refused.
        QTest::newRow("port up word") << 0 << "abc"
                                      << "LoRaWAN_Server_Port_Up";
        QTest::newRow("port up empty") << 0 << ""
                                       << "LoRaWAN_Server_Port_Up";
        QTest::newRow("port down too big") << 1 << "65536"
                                           << "LoRaWAN_Server_Port_Down";
        QTest::newRow("port down negative") << 1 << "-1"
                                            << "LoRaWAN_Server_Port_Down";
        QTest::newRow("port down padded") << 1 << " 1780"
                                          << "LoRaWAN_Server_Port_Down";
        QTest::newRow("keep-alive hex") << 2 << "0x10"
                                        << "LoRaWAN_KeepAlive_Interval";
        QTest::newRow("keep-alive fraction") << 2 << "1.5"
                                             << "LoRaWAN_KeepAlive_Interval";
    }
    void refusedNumbers()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QString, element);
        TLoRaWAN_ParGen p = settings(0);
        (which == 0 ? p.Server_Port_Up : which == 1 ? p.Server_Port_Down : p.KA_Interval) = text;
        QStringList l;
        const Status st = Forwarder_Config_Lines(p, 1, l);
        QVERIFY(!st);
        QVERIFY2(st.error.contains(element), qPrintable(st.error));
    }

    void storedForm()
    {
        const QStringList l = lines(settings(0));
        const QByteArray s = storedConfig(l);
        // Each line counts its length plus its line break, and one byte more follows the last
        // line, so a list of n lines gives n line breaks and the sum plus one bytes.
        qsizetype expected = 1;
        for (const QString& line : l)
            expected += line.size() + 1;
        QCOMPARE(s.size(), expected);
        QVERIFY(s.startsWith("{\n    \"SX130x_conf\": {\n"));
        QCOMPARE(s.right(3).toHex(' '), QByteArray("7d 0a 00"));
        QVERIFY(!s.contains('\r'));
        QCOMPARE(s.count('\n'), l.size());
        // Characters are stored one byte each: two characters, a line break and the final byte
        // make four bytes.
        QCOMPARE(storedConfig({QStringLiteral("a\u00e9")}).toHex(), QByteArray("61e90a00"));
    }

    // Four spaces per level of the objects and arrays that span lines.
    void indentation()
    {
        for (int band = 0; band < 4; ++band) {
            // depth counts open braces and brackets; a line that starts by closing is checked one
            // level out, so that level is taken off before the check and given back after the
            // character count has closed it.
            int depth = 0;
            for (const QString& line : lines(settings(band))) {
                QString code = line;
                code.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/")));
                code = code.trimmed();
                if (code.startsWith(QLatin1Char('}')) || code.startsWith(QLatin1Char(']')))
                    --depth;
                // The second half of the two-line inline object is aligned with its first.
                if (!line.isEmpty() && !line.contains(QStringLiteral("implicit_hdr")))
                    QVERIFY2(line.startsWith(QString(4 * depth, QLatin1Char(' ')) + code.left(1)), qPrintable(line));
                for (QChar c : code) {
                    if (c == QLatin1Char('{') || c == QLatin1Char('['))
                        ++depth;
                    else if (c == QLatin1Char('}') || c == QLatin1Char(']'))
                        --depth;
                }
                if (code.startsWith(QLatin1Char('}')) || code.startsWith(QLatin1Char(']')))
                    ++depth;
            }
            // Balanced braces and brackets bring depth back to zero for every band.
            QCOMPARE(depth, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestForwarderConfig)
#include "tst_forwarderconfig.moc"
