#include "core/common/HexText.h"

#include <QTest>

// The word-at-a-time judgement must agree with a unit-by-unit one wherever
// the odd unit stands: in the first words or in the rest after them.

namespace {
HexScan byUnit(QStringView text)
{
    HexScan scan;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool lower = u >= u'a' && u <= u'f';
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || lower)) {
            scan.allHex = false;
            break;
        }
        scan.anyLower = scan.anyLower || lower;
    }
    return scan;
}
} // namespace

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void oddUnitAnywhere_data()
    {
        QTest::addColumn<char16_t>("odd");
        // Neighbours of each range, the ends of the ASCII table, and units
        // that upper-case or look like digits (compared as signed 16-bit values).
        const char16_t units[] = {u'/',   u':',   u'@',   u'G',   u'`',   u'g',   u'a',  u'f',
                                  0x0000, 0x007F, 0x0130, 0x8030, 0xFB00, 0xFF10, 0xFFFF};
        for (const char16_t u : units)
            QTest::addRow("U+%04X", unsigned(u)) << u;
    }
    void oddUnitAnywhere()
    {
        QFETCH(char16_t, odd);
        const QString digits = QStringLiteral("0123456789ABCDEF0123");
        for (qsizetype length = 0; length <= digits.size(); ++length) {
            for (qsizetype at = 0; at < length; ++at) {
                QString text = digits.left(length);
                text[at] = QChar(odd);
                const HexScan got = scanHexDigits(text);
                const HexScan want = byUnit(text);
                QCOMPARE(got.allHex, want.allHex);
                if (want.allHex)
                    QCOMPARE(got.anyLower, want.anyLower);
            }
        }
    }

    void wholeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allHex");
        QTest::addColumn<bool>("anyLower");
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("every digit") << QStringLiteral("0123456789abcdefABCDEF") << true << true;
        QTest::newRow("key, upper case") << QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C") << true << false;
        QTest::newRow("key with a dash") << QStringLiteral("2B7E1516-28AED2A6") << false << false;
        QTest::newRow("blank at the end") << QStringLiteral("70B3D57ED0000001 ") << false << false;
    }
    void wholeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, allHex);
        QFETCH(bool, anyLower);
        const HexScan scan = scanHexDigits(text);
        QCOMPARE(scan.allHex, allHex);
        if (allHex)
            QCOMPARE(scan.anyLower, anyLower);
    }
};

QTEST_GUILESS_MAIN(TestHexText)
#include "tst_hextext.moc"
