/*
 * Tests the 2048-byte parameter block that ImageBuilder produces as bank1 from a project's
 * communication settings file. Each test sets up a ProjectFixture, optionally writes the settings
 * XML, builds the image and compares byte ranges at fixed offsets. The data-driven rows pin down
 * how text values are parsed: out-of-range octets, non-numeric input, enable flags, table indexes
 * and string truncation. Most tests also check that the last four bytes match the byte sum of the
 * first 2044.
 */
#include "ProjectFixture.h"

#include <QTest>

// bank1.bin: the parameter block read from the communication settings file.
class TestParamBlock : public QObject {
    Q_OBJECT

    static QByteArray bank1(const ProjectFixture& p)
    {
        // A failed build only logs a warning and still returns bank1, so the comparison that
        // follows is what reports the failure.
        ImageBuilder b;
        const Status st = b.Build(p.path());
        if (!st)
            qWarning() << st.error;
        return b.bank1();
    }

    // Adds the first 2044 bytes as unsigned values. The largest possible sum, 2044 × 255 = 521220,
    // fits in 32 bits, so the sum cannot wrap.
    static quint32 sumBeforeChecksum(const QByteArray& block)
    {
        quint32 sum = 0;
        for (int i = 0; i < 2044; ++i)
            sum += static_cast<quint8>(block.at(i));
        return sum;
    }

private slots:
    // Written out byte by byte, independently of the builder's layout table.
    void resetStateWithoutProjectFile()
    {
        QByteArray expected(2048, '\0');
        // Without any settings file, the baud field at 12 is 9600, while an empty file gives
        // 115200 at offset 400. A missing file and an empty file therefore take separate default
        // paths.
        expected.replace(0, 16, le(250000, 4) + le(250000, 4) + le(0, 4) + le(9600, 4));
        expected.replace(40, 12, QByteArray::fromHex("C0A802CD FFFFFF00 FFFFFFFF"));
        expected.replace(52, 6, le(10000, 2) + le(10001, 2) + le(10001, 2));
        expected.replace(436, 8, QByteArray(8, '\x08'));
        expected.replace(1652, 4, le(0x80000, 4));
        expected.replace(2044, 4, QByteArray::fromHex("8A0D0000"));

        ProjectFixture p;
        // Comparing space-separated hex makes a failure show which byte differs.
        QCOMPARE(bank1(p).toHex(' '), expected.toHex(' '));
    }

    // Every element missing from an existing file takes the builder's own default.
    void defaultsOfAnEmptyFile()
    {
        ProjectFixture p;
        p.writeParGen(QString());
        const QByteArray b = bank1(p);
        // Offsets 40, 44 and 48 each hold four octets, first octet at the lowest offset.
        QCOMPARE(b.mid(40, 12).toHex(), QByteArray("c0a8000affffff00ffffffff"));
        QCOMPARE(u32At(b, 400), 115200u);
        QCOMPARE(u32At(b, 1520), 1u);
        QCOMPARE(b.mid(1644, 8), QByteArray("1.001\0\0\0", 8));
        QCOMPARE(b.mid(1340, 4).toHex(), QByteArray("00000000"));
        QCOMPARE(b.mid(1420, 4).toHex(), QByteArray("00000000"));
        // The checksum must still match after the defaults are written.
        QCOMPARE(u32At(b, 2044), sumBeforeChecksum(b));
    }

    void elements_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");

        // Turns a UTF-8 literal into the QString that element() expects, so rows stay short.
        const auto e = [](const char* n, const char* t) { return element(n, QString::fromUtf8(t)); };
        const QString gat = e("Ethernet_GAT1", "10") + e("Ethernet_GAT2", "0") + e("Ethernet_GAT3", "0")
                            + e("Ethernet_GAT4", "254");
        const QString dns = e("Eth_Conn_Primary_DNS1", "1") + e("Eth_Conn_Primary_DNS2", "1")
                            + e("Eth_Conn_Primary_DNS3", "1") + e("Eth_Conn_Primary_DNS4", "1")
                            + e("Eth_Conn_Secondary_DNS1", "9") + e("Eth_Conn_Secondary_DNS2", "9")
                            + e("Eth_Conn_Secondary_DNS4", "9");

        // 300 keeps its low byte, 0x2C (44). "abc" leaves the default 0x0A, "0x1F" is read as hex,
        // and "-1" becomes 0xFF.
        QTest::newRow("octet keeps low 8 bits") << e("Ethernet_IP4", "300") << 43 << QByteArray::fromHex("2C");
        QTest::newRow("octet not a number") << e("Ethernet_IP4", "abc") << 43 << QByteArray::fromHex("0A");
        QTest::newRow("octet in hex") << e("Ethernet_IP4", "0x1F") << 43 << QByteArray::fromHex("1F");
        QTest::newRow("octet negative") << e("Ethernet_SM4", "-1") << 47 << QByteArray::fromHex("FF");
        QTest::newRow("address first octet first")
            << e("Ethernet_IP1", "10") + e("Ethernet_IP2", "1") + e("Ethernet_IP3", "2") + e("Ethernet_IP4", "3") << 40
            << QByteArray::fromHex("0A010203");

        // Only the exact text "1" sets the flag. "true" and " 1" both give 0.
        QTest::newRow("dhcp exactly 1") << e("Eth_Conn_DHCP_Cable", "1") << 1256 << QByteArray::fromHex("0100");
        QTest::newRow("dhcp true") << e("Eth_Conn_DHCP_Cable", "true") << 1256 << QByteArray::fromHex("0000");
        QTest::newRow("dhcp blank 1") << e("Eth_Conn_DHCP_Cable", " 1") << 1256 << QByteArray::fromHex("0000");

        // The gateway octets are used only when Ethernet_EN_GAT is 1. A value of 0 or a missing
        // flag writes FFFFFFFF. Enabled with no octets gives C0A80001.
        QTest::newRow("gateway enabled") << gat + e("Ethernet_EN_GAT", "1") << 48 << QByteArray::fromHex("0A0000FE");
        QTest::newRow("gateway disabled") << gat + e("Ethernet_EN_GAT", "0") << 48 << QByteArray::fromHex("FFFFFFFF");
        QTest::newRow("gateway flag missing") << gat << 48 << QByteArray::fromHex("FFFFFFFF");
        QTest::newRow("gateway enabled, defaults")
            << e("Ethernet_EN_GAT", "1") << 48 << QByteArray::fromHex("C0A80001");

        // The stored value is the inverse of the element: "0" gives 1 and "1" gives 0. Non-numeric
        // text also gives 0, although the empty-file default is 1.
        QTest::newRow("rs232") << e("SERIAL_SERIAL", "0") << 1520 << le(1, 4);
        QTest::newRow("rs485") << e("SERIAL_SERIAL", "1") << 1520 << le(0, 4);
        QTest::newRow("serial not a number") << e("SERIAL_SERIAL", "x") << 1520 << le(0, 4);

        // The value is an index into a rate table. Indexes 8 and -1 fall back to 9600, while
        // non-numeric text keeps the 115200 default.
        QTest::newRow("baud index 3") << e("SERIAL_BAUDRATE", "3") << 400 << le(9600, 4);
        QTest::newRow("baud index 0") << e("SERIAL_BAUDRATE", "0") << 400 << le(1200, 4);
        QTest::newRow("baud index 6") << e("SERIAL_BAUDRATE", "6") << 400 << le(57600, 4);
        QTest::newRow("baud index 8") << e("SERIAL_BAUDRATE", "8") << 400 << le(9600, 4);
        QTest::newRow("baud index -1") << e("SERIAL_BAUDRATE", "-1") << 400 << le(9600, 4);
        QTest::newRow("baud not a number") << e("SERIAL_BAUDRATE", "fast") << 400 << le(115200, 4);

        QTest::newRow("parity even") << e("SERIAL_PARITY", "2") << 424 << QByteArray::fromHex("02");
        QTest::newRow("parity octet") << e("SERIAL_PARITY", "300") << 424 << QByteArray::fromHex("2C");
        // The element value 1 is stored as 2, while 0 and 5 are stored unchanged.
        QTest::newRow("stop bits 1 is two") << e("SERIAL_STOPBITS", "1") << 430 << QByteArray::fromHex("02");
        QTest::newRow("stop bits 0") << e("SERIAL_STOPBITS", "0") << 430 << QByteArray::fromHex("00");
        QTest::newRow("stop bits 5") << e("SERIAL_STOPBITS", "5") << 430 << QByteArray::fromHex("05");

        // Secondary DNS is at 1340 and primary at 1420. A missing octet takes its own default,
        // here 4 for the third octet. With DNS disabled, both stay zero even when octets are
        // given.
        QTest::newRow("dns enabled, one octet missing")
            << e("Eth_Conn_Enable_DNS", "1") + dns << 1340 << QByteArray::fromHex("09090409");
        QTest::newRow("dns enabled, primary")
            << e("Eth_Conn_Enable_DNS", "1") + dns << 1420 << QByteArray::fromHex("01010101");
        QTest::newRow("dns enabled, all missing")
            << e("Eth_Conn_Enable_DNS", "1") << 1340 << QByteArray::fromHex("08080404");
        QTest::newRow("dns enabled, primary missing")
            << e("Eth_Conn_Enable_DNS", "1") << 1420 << QByteArray::fromHex("08080808");
        QTest::newRow("dns disabled keeps zero")
            << e("Eth_Conn_Enable_DNS", "0") + dns << 1340 << QByteArray::fromHex("00000000");
        QTest::newRow("dns disabled, primary") << dns << 1420 << QByteArray::fromHex("00000000");

        const QString name40 = QStringLiteral("gateway-0123456789-0123456789-0123456789");
        // The field is 32 bytes: at most 31 characters plus a NUL, and shorter names are
        // zero-padded.
        QTest::newRow("host name cut to 31")
            << element("Eth_Conn_Device_Name", name40) << 1300 << name40.left(31).toLatin1() + QByteArray(1, '\0');
        QTest::newRow("host name short") << e("Eth_Conn_Device_Name", "gw1") << 1300
                                         << QByteArray("gw1") + QByteArray(29, '\0');
        // Each character keeps its low byte: é gives E9 and U+20AC gives AC.
        QTest::newRow("host name narrowed")
            << e("Eth_Conn_Device_Name", "g\u00e9\u20ac") << 1300 << QByteArray::fromHex("67E9AC00");
    }
    void elements()
    {
        QFETCH(QString, xml);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        ProjectFixture p;
        p.writeParGen(xml);
        const QByteArray b = bank1(p);
        // The size is checked first so that a short block fails here rather than in the mid()
        // comparison.
        QCOMPARE(b.size(), 2048);
        QCOMPARE(b.mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
        QCOMPARE(u32At(b, 2044), sumBeforeChecksum(b));
    }

    // Readers take the first element as the root, whatever its name.
    void rootName()
    {
        ProjectFixture p;
        // Writes the raw XML directly instead of using writeParGen, so the root element can be
        // named Other.
        ProjectFixture::write(p.parGenFile(), QStringLiteral("<Other><Ethernet_IP4>7</Ethernet_IP4></Other>"));
        QCOMPARE(bank1(p).at(43), '\x07');
    }
};

// Runs the tests under a QCoreApplication. The moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestParamBlock)
#include "tst_paramblock.moc"
