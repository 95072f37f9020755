/*
 * Checks that the image builder accepts spellings of the gateway file that the editor itself does
 * not produce. Each data row is a list of text substitutions applied to the golden gateway file.
 * The test copies the golden parameter file unchanged into a fresh project, writes the edited
 * gateway file beside it and builds. Both banks must then match the golden images exactly.
 */
#include "ProjectFixture.h"

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QTest>

// The golden project in forms the editor does not write, but a hand edit or
// another program may: each must give the golden images byte for byte.

namespace {
// Returns an empty array when the file cannot be opened, so a missing golden file shows up as a
// failed comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name)
{
    return QDir(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA"))).filePath(QStringLiteral("golden/") + name);
}

using Pairs = QList<QPair<QByteArray, QByteArray>>;

// Each pair acts only on the first occurrence of its left side, in list order, so later pairs see
// earlier results; a pair whose text is absent leaves the text as it was.
QByteArray edited(QByteArray text, const Pairs& edits)
{
    for (const auto& [from, to] : edits) {
        const qsizetype at = text.indexOf(from);
        if (at >= 0)
            text.replace(at, from.size(), to);
    }
    return text;
}
} // namespace

class TestGoldenForms : public QObject {
    Q_OBJECT

    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    // Forms of the golden project that must give its images byte for byte.
    void goldenForms_data()
    {
        QTest::addColumn<Pairs>("edits");
        QTest::newRow("as saved") << Pairs{};
        QTest::newRow("hex digits in lower case")
            << Pairs{{"70B3D57ED0001234", "70b3d57ed0001234"},
                     {"2B7E151628AED2A6ABF7158809CF4F3C", "2b7e151628aed2a6abf7158809cf4f3c"},
                     {"ValueTest=\"A5F\"", "ValueTest=\"a5f\""}};
        QTest::newRow("method and data rate as typed")
            << Pairs{{"\"Over-the-Air Activation [OTAA]\"", "\" over-the-air activation [otaa] \""},
                     {"\"SF9BW500\"", "\" sf9bw500 \""}};
        // 0xEA60 and $B2D05E00 are hexadecimal forms of 60000 and 3000000000, and 0003 carries
        // leading zeros, so each must parse to the same number.
        QTest::newRow("numbers in other spellings")
            << Pairs{{"DiagTimeOut=\"60000\"", "DiagTimeOut=\"0xEA60\""},
                     {"DiagTimeOut=\"3000000000\"", "DiagTimeOut=\"$B2D05E00\""},
                     {"Port=\"3\"", "Port=\"0003\""},
                     {"Time=\"60000\"", "Time=\" 60000\""}};
        // The UTF-8 bytes C2 A0 are a no-break space, which must be trimmed like an ordinary
        // blank.
        QTest::newRow("no-break space around a data rate") << Pairs{{"\"SF9BW500\"", "\"\xc2\xa0SF9BW500\xc2\xa0\""}};
        QTest::newRow("blanks between elements") << Pairs{{"><LoRaWAN_Rules>", ">\r\n  <LoRaWAN_Rules>"}};
        QTest::newRow("attributes in another order")
            << Pairs{{"<Rule Enable=\"Y\" Port=\"2\"", "<Rule Port=\"2\" Enable=\"Y\""}};
        QTest::newRow("a name through a reference") << Pairs{{"Boiler room", "&#x42;oiler room"}};
        QTest::newRow("tab in a method") << Pairs{
            {"\"Over-the-Air Activation [OTAA]\"", "\"\tOver-the-Air Activation [OTAA]\""}};
        QTest::newRow("comment first") << Pairs{{"<LoRaWAN_Gateway>", "<!-- x --><LoRaWAN_Gateway>"}};
    }
    void goldenForms()
    {
        QFETCH(Pairs, edits);
        ProjectFixture p;
        QVERIFY(QFile::copy(golden(ProjectLayout::parGenFileName()), p.parGenFile()));
        // Only the gateway file is edited; the parameter file is the golden one as is.
        const QByteArray text = edited(readAll(golden(ProjectLayout::loRaWANGatewayFileName())), edits);
        writeBytes(p.gatewayFile(), text);

        ImageBuilder b;
        const Status st = b.Build(p.path());
        QVERIFY2(st, qPrintable(st.error));
        // Comparing hex strings makes a failure show the differing bytes in readable form.
        QCOMPARE(b.bank1().toHex(), readAll(golden(ProjectLayout::bank1FileName())).toHex());
        QCOMPARE(b.bank2().toHex(), readAll(golden(ProjectLayout::bank2FileName())).toHex());
    }
};

QTEST_GUILESS_MAIN(TestGoldenForms)
#include "tst_golden_forms.moc"
