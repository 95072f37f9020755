/*
 * Checks that ParGenFile reads a parameter document into a ParGenForm and writes it back as exact
 * bytes. The main path is resaved: raw bytes are written to a temporary file, read into a fresh
 * form, and serialised with toBytes; elementsOf then parses that output back into a map from
 * element name to text. Tests cover a byte-for-byte round trip of a full file, the defaults a
 * missing file gives, the fixed layout of the output, and how each kind of field reads unusual
 * text. The rest cover failures: a malformed file leaves the form untouched, and a write that
 * cannot finish reports an error and leaves the old file intact.
 */
#include "SmallTmpfs.h"
#include "core/comm/NetworkServerDefaults.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/common/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every element with a value other than its default, in the order the file is written.
const char* const kFullFile =
    "<Par_Gen>"
    "<Eth_Conn_Device_Name>gw-north 1</Eth_Conn_Device_Name>"
    "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
    "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
    "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
    "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>"
    "<Eth_Conn_Primary_DNS2>2</Eth_Conn_Primary_DNS2>"
    "<Eth_Conn_Primary_DNS3>3</Eth_Conn_Primary_DNS3>"
    "<Eth_Conn_Primary_DNS4>4</Eth_Conn_Primary_DNS4>"
    "<Eth_Conn_Secondary_DNS1>5</Eth_Conn_Secondary_DNS1>"
    "<Eth_Conn_Secondary_DNS2>6</Eth_Conn_Secondary_DNS2>"
    "<Eth_Conn_Secondary_DNS3>7</Eth_Conn_Secondary_DNS3>"
    "<Eth_Conn_Secondary_DNS4>x</Eth_Conn_Secondary_DNS4>"
    "<LoRaWAN_Mode>Gateway</LoRaWAN_Mode>"
    "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>"
    "<LoRaWAN_Server_Address>lns.example.org</LoRaWAN_Server_Address>"
    "<LoRaWAN_Server_Port_Up>1700</LoRaWAN_Server_Port_Up>"
    "<LoRaWAN_Server_Port_Down>1701</LoRaWAN_Server_Port_Down>"
    "<LoRaWAN_KeepAlive_Interval>30</LoRaWAN_KeepAlive_Interval>"
    "<LoRaWAN_Network_Type>Public</LoRaWAN_Network_Type>"
    "<LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>"
    "<LoRaWAN_DataRate>10 - LoRa: SF10/500kHz 3900 [bit/s]</LoRaWAN_DataRate>"
    "<LoRaWAN_Transmission_Type>Confirmed</LoRaWAN_Transmission_Type>"
    "<LoRaWAN_Join_EUI>0011223344556677</LoRaWAN_Join_EUI>"
    "<LoRaWAN_Activation_Method>Over-the-Air Activation [OTAA]</LoRaWAN_Activation_Method>"
    "<LoRaWAN_Device_Address>26011BDA</LoRaWAN_Device_Address>"
    "<LoRaWAN_Network_Session_Key>000102030405060708090A0B0C0D0E0F</LoRaWAN_Network_Session_Key>"
    "<LoRaWAN_Application_Session_Key>101112131415161718191A1B1C1D1E1F</LoRaWAN_Application_Session_Key>"
    "<LoRaWAN_Application_Key>202122232425262728292A2B2C2D2E2F</LoRaWAN_Application_Key>"
    "<LoRaWAN_Class>C</LoRaWAN_Class>"
    "<LoRaWAN_Diagostic_Position>1000</LoRaWAN_Diagostic_Position>"
    "<LoRaWAN_RX2_Datarate>SF9BW500</LoRaWAN_RX2_Datarate>"
    "<LoRaWAN_Frequency_Sub_Band>2</LoRaWAN_Frequency_Sub_Band>"
    "<SERIAL_SERIAL>1</SERIAL_SERIAL>"
    "<SERIAL_BAUDRATE>3</SERIAL_BAUDRATE>"
    "<SERIAL_PARITY>2</SERIAL_PARITY>"
    "<SERIAL_STOPBITS>1</SERIAL_STOPBITS>"
    "<Ethernet_IP1>10</Ethernet_IP1>"
    "<Ethernet_IP2>1</Ethernet_IP2>"
    "<Ethernet_IP3>2</Ethernet_IP3>"
    "<Ethernet_IP4>3</Ethernet_IP4>"
    "<Ethernet_SM1>255</Ethernet_SM1>"
    "<Ethernet_SM2>255</Ethernet_SM2>"
    "<Ethernet_SM3>0</Ethernet_SM3>"
    "<Ethernet_SM4>0</Ethernet_SM4>"
    "<Ethernet_GAT1>10</Ethernet_GAT1>"
    "<Ethernet_GAT2>1</Ethernet_GAT2>"
    "<Ethernet_GAT3>2</Ethernet_GAT3>"
    "<Ethernet_GAT4>254</Ethernet_GAT4>"
    "<Ethernet_EN_GAT>1</Ethernet_EN_GAT>"
    "</Par_Gen><!--SW_VERSION = 1.001-->";

// A file holding just the given elements under a Par_Gen root.
QByteArray fileWith(const QByteArray& elements) { return "<Par_Gen>" + elements + "</Par_Gen>"; }

// True only when the file opens and every byte is written; a short write counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Element name -> text, from a written document.
QMap<QString, QString> elementsOf(const QByteArray& bytes, QStringList* order = nullptr)
{
    // parse_ws_pcdata_single keeps text made only of blanks, such as "  ", as a text node, so
    // blank values reach xmlText instead of vanishing. The load result is not checked here;
    // callers compare against expected text.
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                    pugi::parse_default | pugi::parse_ws_pcdata_single);
    QMap<QString, QString> out;
    // Only direct children of the root are visited. The map is keyed by name, so a repeated
    // element keeps its last text, while order lists every name, including repeats.
    for (pugi::xml_node n = firstElement(doc).first_child(); n; n = n.next_sibling()) {
        out.insert(QString::fromUtf8(n.name()), xmlText(n));
        if (order)
            order->append(QString::fromUtf8(n.name()));
    }
    return out;
}
} // namespace

class TestParGenFile : public QObject {
    Q_OBJECT
private:
    // One folder for the whole test object; init removes the parameter file before each test.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(ProjectLayout::parGenFileName()); }

    // The document a save writes after loading `file`.
    QByteArray resaved(const QByteArray& file)
    {
        // Every failure returns an empty array, which never equals an expected document, so a
        // failed step shows up as a mismatch in the caller's comparison.
        if (!writeBytes(path(), file))
            return {};
        ParGenForm form;
        if (!ParGenFile::read(path(), form))
            return {};
        // The bytes come from toBytes, not from a write, so this path touches the disk only for
        // the input file.
        return ParGenFile::toBytes(form);
    }

private slots:
    void init() { QFile::remove(path()); }

    void fullFileRoundTripsByteForByte()
    {
        // The first resave must reproduce kFullFile exactly, including "x" in
        // Eth_Conn_Secondary_DNS4, so reading keeps octet text without judging it.
        const QByteArray first = resaved(kFullFile);
        QCOMPARE(first, QByteArray(kFullFile));
        // A second pass over the output must change nothing, so the written form is a fixed point
        // of read-then-save.
        QCOMPARE(resaved(first), first);
    }

    void writesToDiskWhatItBuilds()
    {
        QVERIFY(writeBytes(path(), kFullFile));
        ParGenForm form;
        QVERIFY(ParGenFile::read(path(), form).ok);
        const QString copy = m_dir.filePath(QStringLiteral("copy.xml"));
        // write must put on disk exactly the bytes toBytes builds; the copy is compared with the
        // original fixture.
        QVERIFY(ParGenFile::write(copy, form).ok);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(kFullFile));
    }

    void missingFileGivesDefaults_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("value");
        // One row per element, 49 in all, giving the text a save writes after reading a file that
        // does not exist.
        const QList<std::pair<const char*, QString>> rows{
            {"Eth_Conn_Device_Name", ""},
            {"Eth_Conn_DHCP_Cable", "0"},
            {"Eth_Conn_DHCP_WiFi", "0"},
            {"Eth_Conn_Enable_DNS", "0"},
            {"Eth_Conn_Primary_DNS1", "8"},
            {"Eth_Conn_Primary_DNS2", "8"},
            {"Eth_Conn_Primary_DNS3", "8"},
            {"Eth_Conn_Primary_DNS4", "8"},
            {"Eth_Conn_Secondary_DNS1", "8"},
            {"Eth_Conn_Secondary_DNS2", "8"},
            {"Eth_Conn_Secondary_DNS3", "8"},
            {"Eth_Conn_Secondary_DNS4", "8"},
            {"LoRaWAN_Mode", "Gateway"},
            {"LoRaWAN_RF_Band", "EU868"},
            {"LoRaWAN_Server_Address", QString::fromLatin1(kDefaultNetworkServerHost)},
            {"LoRaWAN_Server_Port_Up", "1780"},
            {"LoRaWAN_Server_Port_Down", "1780"},
            {"LoRaWAN_KeepAlive_Interval", "10"},
            {"LoRaWAN_Network_Type", "Private"},
            {"LoRaWAN_Adaptive_DataRate", "0"},
            {"LoRaWAN_DataRate", "0 -\tLoRa: SF12/125kHz 250 [bit/s]"},
            {"LoRaWAN_Transmission_Type", "Unconfirmed"},
            {"LoRaWAN_Join_EUI", ""},
            {"LoRaWAN_Activation_Method", ""},
            {"LoRaWAN_Device_Address", ""},
            {"LoRaWAN_Network_Session_Key", ""},
            {"LoRaWAN_Application_Session_Key", ""},
            {"LoRaWAN_Application_Key", ""},
            {"LoRaWAN_Class", "A"},
            {"LoRaWAN_Diagostic_Position", "0"},
            {"LoRaWAN_RX2_Datarate", "SF12BW125"},
            {"LoRaWAN_Frequency_Sub_Band", "1"},
            {"SERIAL_SERIAL", "0"},
            {"SERIAL_BAUDRATE", "7"},
            {"SERIAL_PARITY", "0"},
            {"SERIAL_STOPBITS", "0"},
            {"Ethernet_IP1", "192"},
            {"Ethernet_IP2", "168"},
            {"Ethernet_IP3", "0"},
            {"Ethernet_IP4", "5"},
            {"Ethernet_SM1", "255"},
            {"Ethernet_SM2", "255"},
            {"Ethernet_SM3", "255"},
            {"Ethernet_SM4", "0"},
            {"Ethernet_GAT1", "192"},
            {"Ethernet_GAT2", "168"},
            {"Ethernet_GAT3", "0"},
            {"Ethernet_GAT4", "1"},
            {"Ethernet_EN_GAT", "0"},
        };
        // Each row is named after its element, so a failure names the field whose default changed.
        for (const auto& [element, value] : rows)
            QTest::newRow(element) << QString::fromLatin1(element) << value;
    }
    void missingFileGivesDefaults()
    {
        QFETCH(QString, element);
        QFETCH(QString, value);
        ParGenForm form;
        // A stale value is set before the read, so the test proves that a missing file resets
        // every field to its default instead of keeping earlier contents, and still reports ok.
        form.field(pg::Ethernet_IP[0]).text = QStringLiteral("stale");
        QVERIFY(ParGenFile::read(path(), form).ok);
        QStringList order;
        const auto written = elementsOf(ParGenFile::toBytes(form), &order);
        // "<absent>" marks an element that was not written at all, which keeps it apart from an
        // element written with empty text such as Eth_Conn_Device_Name.
        QCOMPARE(written.value(element, QStringLiteral("<absent>")), value);
        // Every element is written even when empty, so the count stays 49 whatever the values.
        QCOMPARE(order.size(), 49);
    }

    void writtenShape()
    {
        // Root first, then the version comment; no declaration, no indentation.
        const QByteArray bytes = ParGenFile::toBytes(ParGenForm());
        // An empty text field is written as a self-closing element, while a zero flag is written
        // with its text "0".
        QVERIFY(bytes.startsWith("<Par_Gen><Eth_Conn_Device_Name/><Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>"));
        QVERIFY(bytes.endsWith("<Ethernet_EN_GAT>0</Ethernet_EN_GAT></Par_Gen><!--SW_VERSION = 1.001-->"));
        // No newline anywhere means no declaration line and no indentation.
        QVERIFY(!bytes.contains('\n'));
    }

    void readValue_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("saved");

        // Reading skips an XML declaration or a comment before the root and does not require the
        // root to be called Par_Gen; the next two rows show the same.
        QTest::newRow("declaration before the root")
            << QByteArray("<?xml version=\"1.0\"?>\n") + fileWith("<SERIAL_BAUDRATE>3</SERIAL_BAUDRATE>")
            << "SERIAL_BAUDRATE"
            << "3";
        QTest::newRow("comment before the root")
            << QByteArray("<!--hand made-->") + fileWith("<Ethernet_IP4>77</Ethernet_IP4>") << "Ethernet_IP4"
            << "77";
        QTest::newRow("other root name") << QByteArray("<Settings><Ethernet_IP1>10</Ethernet_IP1></Settings>")
                                         << "Ethernet_IP1"
                                         << "10";
        // A missing element keeps its field's default, here 8 for the first primary DNS octet.
        QTest::newRow("missing element") << fileWith("") << "Eth_Conn_Primary_DNS1"
                                         << "8";
        // An element that holds another element instead of text is treated like a missing one:
        // Ethernet_IP1 keeps its default 192.
        QTest::newRow("element holding an element")
            << fileWith("<Ethernet_IP1><b>10</b></Ethernet_IP1>") << "Ethernet_IP1"
            << "192";
        QTest::newRow("empty text element") << fileWith("<Ethernet_IP1/>") << "Ethernet_IP1"
                                            << "";
        // Text is kept as read, with entities decoded and no trimming, and the next two rows show
        // that blanks and length beyond the field's limit are kept too.
        QTest::newRow("text kept verbatim")
            << fileWith("<Eth_Conn_Device_Name> gw &amp; co </Eth_Conn_Device_Name>") << "Eth_Conn_Device_Name"
            << " gw & co ";
        QTest::newRow("text of blanks kept")
            << fileWith("<Eth_Conn_Device_Name>  </Eth_Conn_Device_Name>") << "Eth_Conn_Device_Name"
            << "  ";
        QTest::newRow("text longer than the field")
            << fileWith("<Eth_Conn_Device_Name>0123456789012345678901234567890123456789</Eth_Conn_Device_Name>")
            << "Eth_Conn_Device_Name"
            << "0123456789012345678901234567890123456789";

        // For list fields stored by position, text that is not an integer keeps the default, 7 for
        // SERIAL_BAUDRATE, while an integer outside the list gives -1, meaning no selection.
        QTest::newRow("index not an integer")
            << fileWith("<SERIAL_BAUDRATE>fast</SERIAL_BAUDRATE>") << "SERIAL_BAUDRATE"
            << "7";
        QTest::newRow("index empty") << fileWith("<SERIAL_PARITY/>") << "SERIAL_PARITY"
                                     << "0";
        QTest::newRow("index past the list") << fileWith("<SERIAL_BAUDRATE>9</SERIAL_BAUDRATE>") << "SERIAL_BAUDRATE"
                                             << "-1";
        QTest::newRow("index negative") << fileWith("<SERIAL_STOPBITS>-3</SERIAL_STOPBITS>") << "SERIAL_STOPBITS"
                                        << "-1";
        // A leading '$' reads the position as hexadecimal, so "$2" selects position 2.
        QTest::newRow("index in hex") << fileWith("<SERIAL_BAUDRATE>$2</SERIAL_BAUDRATE>") << "SERIAL_BAUDRATE"
                                      << "2";

        // The band is matched without regard to case and saved in the list's own spelling.
        QTest::newRow("band in lower case") << fileWith("<LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band>") << "LoRaWAN_RF_Band"
                                            << "US915";
        // A band not in the list leaves no selection and empties the data-rate and RX2 lists that
        // depend on it, so all three save as empty.
        QTest::newRow("unknown band") << fileWith("<LoRaWAN_RF_Band>IN865</LoRaWAN_RF_Band>") << "LoRaWAN_RF_Band"
                                      << "";
        QTest::newRow("unknown band empties the RX2 list")
            << fileWith("<LoRaWAN_RF_Band>IN865</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>SF9BW125</LoRaWAN_RX2_Datarate>")
            << "LoRaWAN_RX2_Datarate"
            << "";
        QTest::newRow("unknown band empties the data-rate list")
            << fileWith("<LoRaWAN_RF_Band>IN865</LoRaWAN_RF_Band>") << "LoRaWAN_DataRate"
            << "";
        // KR920 has no data-rate list, so even a data rate valid for EU868 saves as empty.
        QTest::newRow("KR920 has no data rates") << fileWith(
            "<LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band><LoRaWAN_DataRate>0 -\tLoRa: SF12/125kHz 250 [bit/s]</LoRaWAN_DataRate>")
                                                 << "LoRaWAN_DataRate"
                                                 << "";
        // RX2 is matched, without regard to case, against the list of the band read from the same
        // file; SF7BW250 belongs to EU868, so under US915 it matches nothing.
        QTest::newRow("RX2 matched against the band read")
            << fileWith("<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>sf8bw500</LoRaWAN_RX2_Datarate>")
            << "LoRaWAN_RX2_Datarate"
            << "SF8BW500";
        QTest::newRow("RX2 of another band")
            << fileWith("<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>SF7BW250</LoRaWAN_RX2_Datarate>")
            << "LoRaWAN_RX2_Datarate"
            << "";
        // With no RX2 element the band's first RX2 item is chosen, SF12BW125 for AS923.
        QTest::newRow("RX2 missing takes the band's first")
            << fileWith("<LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band>") << "LoRaWAN_RX2_Datarate"
            << "SF12BW125";
        // The tab inside a data-rate text must survive reading, since matching against the list
        // items is by exact text.
        QTest::newRow("data rate with its tab")
            << fileWith("<LoRaWAN_DataRate>3 -\tLoRa: SF9/125kHz 1760 [bit/s]</LoRaWAN_DataRate>") << "LoRaWAN_DataRate"
            << "3 -\tLoRa: SF9/125kHz 1760 [bit/s]";
        // Text choices take only an item of their list, matched without regard to case; "Hybrid"
        // matches none and saves as empty.
        QTest::newRow("text choice of no item")
            << fileWith("<LoRaWAN_Network_Type>Hybrid</LoRaWAN_Network_Type>") << "LoRaWAN_Network_Type"
            << "";
        QTest::newRow("text choice in lower case")
            << fileWith("<LoRaWAN_Network_Type>public</LoRaWAN_Network_Type>") << "LoRaWAN_Network_Type"
            << "Public";
        // Whatever mode the file holds, the form is saved as Gateway.
        QTest::newRow("mode forced to gateway") << fileWith("<LoRaWAN_Mode>End Node</LoRaWAN_Mode>") << "LoRaWAN_Mode"
                                                << "Gateway";
        // "9" matches no item of the eight-entry sub-band list, so nothing is selected.
        QTest::newRow("sub-band of no item")
            << fileWith("<LoRaWAN_Frequency_Sub_Band>9</LoRaWAN_Frequency_Sub_Band>") << "LoRaWAN_Frequency_Sub_Band"
            << "";

        // Only the exact text "1" ticks a flag; "true" and "01" both read as unticked.
        QTest::newRow("flag true is not 1") << fileWith("<Ethernet_EN_GAT>true</Ethernet_EN_GAT>") << "Ethernet_EN_GAT"
                                            << "0";
        QTest::newRow("flag 01 is not 1")
            << fileWith("<Eth_Conn_Enable_DNS>01</Eth_Conn_Enable_DNS>") << "Eth_Conn_Enable_DNS"
            << "0";
        QTest::newRow("flag 1") << fileWith("<Ethernet_EN_GAT>1</Ethernet_EN_GAT>") << "Ethernet_EN_GAT"
                                << "1";
        // The Wi-Fi DHCP flag is not taken from the file, so it saves as its default 0 even when
        // the file holds 1.
        QTest::newRow("Wi-Fi DHCP never read")
            << fileWith("<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>") << "Eth_Conn_DHCP_WiFi"
            << "0";
        QTest::newRow("server address missing")
            << fileWith("") << "LoRaWAN_Server_Address" << QString::fromLatin1(kDefaultNetworkServerHost);
    }
    void readValue()
    {
        // Each row runs the file through resaved and checks the text written for one element.
        QFETCH(QByteArray, file);
        QFETCH(QString, element);
        QFETCH(QString, saved);
        QCOMPARE(elementsOf(resaved(file)).value(element, QStringLiteral("<absent>")), saved);
    }

    void malformedFileLeavesFieldsAlone()
    {
        // The Ethernet_IP1 element is never closed, so the document does not parse.
        QVERIFY(writeBytes(path(), "<Par_Gen><Ethernet_IP1>10</Par_Gen>"));
        ParGenForm form;
        form.field(pg::Ethernet_IP[0]).text = QStringLiteral("kept");
        const Status s = ParGenFile::read(path(), form);
        QVERIFY(!s.ok);
        QVERIFY(!s.error.isEmpty());
        // The failed read must leave every field as it was, so nothing from a broken file reaches
        // the form.
        QCOMPARE(form.field(pg::Ethernet_IP[0]).text, QStringLiteral("kept"));
    }

    void failedWriteIsReported()
    {
        ParGenForm form;
        // The folder "gone" does not exist, so the file cannot be created.
        const Status s = ParGenFile::write(m_dir.filePath(QStringLiteral("gone/") + ProjectLayout::parGenFileName()),
                                           form);
        QVERIFY(!s.ok);
        QVERIFY(!s.error.isEmpty());
    }

    void failedWriteKeepsTheOldFile()
    {
        QVERIFY(writeBytes(path(), kFullFile));
        // The file is made read-only so that write cannot replace it.
        QFile::setPermissions(path(), QFile::ReadOwner);
        // Some accounts can still write a read-only file; then write access is given back and the
        // test is skipped.
        if (QFileInfo(path()).isWritable()) {
            QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
            QSKIP("running with rights that ignore read-only files");
        }
        const Status s = ParGenFile::write(path(), ParGenForm());
        // Write access is restored before any check, so a failed QVERIFY does not leave a
        // read-only file behind in the temporary folder.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!s.ok);
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old contents must survive the failed write unchanged.
        QCOMPARE(f.readAll(), QByteArray(kFullFile));
    }

    // The dialog's save on a full disk: reported, and the old file stays whole.
    void fullDiskKeepsTheOldFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("small"));
        SmallTmpfs fs(folder);
        // The small file system cannot always be set up; the test is then skipped with the reason
        // SmallTmpfs gives.
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.whyNot()));
        const QString file = QDir(folder).filePath(ProjectLayout::parGenFileName());
        QVERIFY(writeBytes(file, kFullFile));
        QVERIFY(fs.fill());
        ParGenForm form;
        QVERIFY(ParGenFile::read(file, form));
        // A 4000-character device name makes the new document far larger than kFullFile, so it
        // cannot fit in the space the old file holds.
        form.field(pg::Device_Name).text = QString(4000, QLatin1Char('n'));
        const Status s = ParGenFile::write(file, form);
        QVERIFY(!s.ok);
        // The error text is compared exactly, with the full path and the system's message for a
        // full disk.
        QCOMPARE(s.error, QStringLiteral("Cannot write %1: No space left on device").arg(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old file must still hold kFullFile byte for byte, so the failed save cannot have
        // truncated or partly overwritten it.
        QCOMPARE(f.readAll(), QByteArray(kFullFile));
    }
};

QTEST_GUILESS_MAIN(TestParGenFile)
#include "tst_pargen_file.moc"
