/*
 * Checks scanHexDigits, which reports whether every unit of a text is an ASCII hexadecimal digit
 * (allHex) and, for such texts, whether any of them is a lower-case letter (anyLower). One table
 * puts each chosen UTF-16 unit at every position of every prefix of a digit string. Another checks
 * whole texts, including the empty one.
 */
#include "core/common/HexText.h"

#include <QTest>

// Keys and EUIs are judged by these: a unit that is no ASCII hexadecimal
// digit must be found wherever it stands.

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void oddUnitAnywhere_data()
    {
        QTest::addColumn<char16_t>("odd");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("lower");
        // Neighbours of each range, the ends of the ASCII table, and units
        // that upper-case or look like digits.
        const struct {
            char16_t unit;
            bool hex;
            bool lower;
        } units[] = {{u'/', false, false},   {u':', false, false},   {u'@', false, false},   {u'G', false, false},
                     {u'`', false, false},   {u'g', false, false},   {u'a', true, true},     {u'f', true, true},
                     {u'0', true, false},    {u'F', true, false},    {0x0000, false, false}, {0x007F, false, false},
                     {0x0130, false, false}, {0x8030, false, false}, {0xFB00, false, false}, {0xFF10, false, false},
                     {0xFFFF, false, false}};
        // Each row is named by its code point, e.g. "U+002F" for '/'.
        for (const auto& u : units)
            QTest::addRow("U+%04X", unsigned(u.unit)) << u.unit << u.hex << u.lower;
    }
    void oddUnitAnywhere()
    {
        QFETCH(char16_t, odd);
        QFETCH(bool, hex);
        QFETCH(bool, lower);
        // The digits are upper-case, so a lower-case result can only come from the inserted unit.
        // The string is 20 units long.
        const QString digits = QStringLiteral("0123456789ABCDEF0123");
        // Lengths 1 to 20 with every position give 1 + 2 + … + 20 = 210 texts for each unit.
        for (qsizetype length = 1; length <= digits.size(); ++length) {
            for (qsizetype at = 0; at < length; ++at) {
                QString text = digits.left(length);
                text[at] = QChar(odd);
                const HexScan got = scanHexDigits(text);
                QCOMPARE(got.allHex, hex);
                // anyLower is asserted only when allHex holds; its value for a rejected text is
                // left open.
                if (hex)
                    QCOMPARE(got.anyLower, lower);
            }
        }
    }

    void wholeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allHex");
        QTest::addColumn<bool>("anyLower");
        // The empty text counts as all hex with no lower case.
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("every digit") << QStringLiteral("0123456789abcdefABCDEF") << true << true;
        QTest::newRow("key, upper case") << QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C") << true << false;
        QTest::newRow("key with a dash") << QStringLiteral("2B7E1516-28AED2A6") << false << false;
        // A single trailing blank is enough to make the whole text non-hex.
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
