/*
 * Pins StrToIntDef and StrToInt64Def, which parse decimal or hexadecimal text into an integer and
 * return the given default (-77 here) for anything they refuse. Rows set leading blanks, which are
 * accepted, against trailing ones, which are refused. They also cover signs, the $, x, X, 0x and
 * 0X hex prefixes, and the exact ends of each range and one past them. octetStore checks how Octet
 * narrows an int to a byte.
 */
#include "core/common/IntConv.h"

#include <QTest>

#include <limits>

class TestIntConv : public QObject {
    Q_OBJECT
private slots:
    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // No accepted row yields -77, so a refusal cannot pass as a successful parse.
        const int def = -77;
        QTest::newRow("decimal") << "123" << 123;
        QTest::newRow("leading blanks") << "   42" << 42;
        QTest::newRow("trailing blank") << "42 " << def;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("minus sign") << "-5" << -5;
        QTest::newRow("empty") << "" << def;
        QTest::newRow("only blanks") << "   " << def;
        QTest::newRow("dollar hex") << "$FF" << 255;
        QTest::newRow("x hex") << "x1a" << 26;
        QTest::newRow("X hex") << "X1A" << 26;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("0X hex") << "0X10" << 16;
        // Eight hex digits fill 32 bits and are kept as their bit pattern, so 0xFFFFFFFF gives -1;
        // a ninth digit overflows and gives the default.
        QTest::newRow("hex 8 digits") << "0xFFFFFFFF" << -1;
        QTest::newRow("hex 9 digits") << "0x100000000" << def;
        QTest::newRow("bare prefix") << "0x" << def;
        QTest::newRow("bad hex digit") << "$FG" << def;
        QTest::newRow("max int") << "2147483647" << 2147483647;
        // The value is written as -2147483647 - 1 because 2147483648 does not fit in an int before
        // it is negated.
        QTest::newRow("min int") << "-2147483648" << int(-2147483647 - 1);
        // One above INT_MAX is refused, not wrapped, unlike the hex rows.
        QTest::newRow("above max") << "2147483648" << def;
        QTest::newRow("far above max") << "99999999999999999999" << def;
        QTest::newRow("letters") << "12a" << def;
        QTest::newRow("sign only") << "-" << def;
        QTest::newRow("leading zeros") << "007" << 7;
    }
    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(StrToIntDef(text, -77), expected);
    }

    void conversion64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        const qint64 def = -77;
        QTest::newRow("above 32 bits") << "4294967296" << qint64(4294967296LL);
        QTest::newRow("leading blanks, sign") << "  -12" << qint64(-12);
        QTest::newRow("trailing blank") << "1 " << def;
        QTest::newRow("empty") << "" << def;
        QTest::newRow("max") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        QTest::newRow("above max") << "9223372036854775808" << def;
        QTest::newRow("far above max") << "99999999999999999999" << def;
        // As in the 32-bit case, 16 hex digits wrap to -1 and a 17th digit is refused.
        QTest::newRow("hex 16 digits") << "$FFFFFFFFFFFFFFFF" << qint64(-1);
        QTest::newRow("hex 17 digits") << "0x10000000000000000" << def;
        QTest::newRow("hex") << "0x100000000" << qint64(4294967296LL);
        QTest::newRow("letters") << "12a" << def;
    }
    void conversion64()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(StrToInt64Def(text, -77), expected);
    }

    void octetStore()
    {
        // Narrowing keeps the low 8 bits: 300 = 256 + 44 gives 44, and -1 gives 255.
        QCOMPARE(Octet(StrToIntDef(QStringLiteral("300"), 0)), uint8_t(44));
        QCOMPARE(Octet(StrToIntDef(QStringLiteral("-1"), 0)), uint8_t(255));
    }
};

QTEST_GUILESS_MAIN(TestIntConv)
#include "tst_intconv.moc"
