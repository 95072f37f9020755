/*
 * Checks each XML shortcut against the plain conversion it replaces: TextCache::get against
 * QString::fromUtf8, AttributeCursor::find against pugi's own attribute lookup, and plainDecimal
 * against TryStrToInt. Every test is data-driven: a _data slot adds one row per case and the
 * matching slot fetches the row with QFETCH and compares both results. The cache test also
 * requires a null QString for empty input, and it checks that editing a returned copy leaves later
 * results alone. The cursor test repeats all its lookups after a second start on the same element.
 */
#include "core/common/IntConv.h"
#include "core/common/XmlFastPaths.h"

#include <QtTest>

// Each shortcut gives what the plain way gives.
class TestXmlFastPaths : public QObject {
    Q_OBJECT

private slots:
    // The lengths run 0, 1, 8, 15 and 16 bytes, plus one multi-byte UTF-8 row, so each length is
    // compared with what QString::fromUtf8 gives for the same bytes.
    void textCache_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("7");
        QTest::newRow("eight bytes") << QByteArray("12345678");
        QTest::newRow("fifteen bytes") << QByteArray("Uplink value 12");
        QTest::newRow("sixteen bytes") << QByteArray("Downlink value 1");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
    }
    void textCache()
    {
        QFETCH(QByteArray, value);
        TextCache cache;
        // get takes a terminated pointer; constData of a QByteArray is always followed by a zero
        // byte, also for the empty row.
        const QString first = cache.get(value.constData());
        QCOMPARE(first, QString::fromUtf8(value));
        // Null must match empty: empty input gives a null QString and any non-empty input a
        // non-null one.
        QCOMPARE(first.isNull(), value.isEmpty());
        // A changed copy leaves the cached text as it was.
        QString edited = cache.get(value.constData());
        // If the returned string shares its data with the cache entry, Qt's copy-on-write detaches
        // it on this append; the next get confirms the entry itself did not change.
        edited += QLatin1Char('x');
        QCOMPARE(cache.get(value.constData()), QString::fromUtf8(value));
    }

    // Texts that differ only in their length or last byte, and more texts
    // than the table has room for, each come back as themselves.
    void textCacheKeepsTextsApart()
    {
        TextCache cache;
        QList<QByteArray> values;
        // Each i adds three keys: the decimal number, the same number with a trailing space (one
        // byte longer), and fifteen 'a's plus the last digit of i, which repeats every ten values
        // and differs only in its last byte; 20000 rounds give 60000 lookups.
        for (int i = 0; i < 20000; ++i)
            values << QByteArray::number(i) << QByteArray::number(i) + ' '
                   << QByteArray(15, 'a') + QByteArray::number(i % 10);
        // The second round reads every key again after the cache has seen all 60000, so entries
        // that were replaced or that collided must still give the right text.
        for (int round = 0; round < 2; ++round)
            for (const QByteArray& v : values)
                QCOMPARE(cache.get(v.constData()), QString::fromUtf8(v));
    }

    void attributeCursor_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArrayList>("lookups");
        const QByteArrayList abc{"a", "b", "c"};
        // Each row looks up a, b and c in that order while the element's attribute order varies:
        // in order, reversed, with a gap, with an extra attribute, or with none at all.
        QTest::newRow("in order") << QByteArray("<e a='1' b='2' c='3'/>") << abc;
        QTest::newRow("reversed") << QByteArray("<e c='3' b='2' a='1'/>") << abc;
        QTest::newRow("one missing") << QByteArray("<e a='1' c='3'/>") << abc;
        QTest::newRow("extra between") << QByteArray("<e a='1' x='0' b='2' c='3'/>") << abc;
        QTest::newRow("none") << QByteArray("<e/>") << abc;
        // A repeated name: the first counts, also after a lookup out of order.
        QTest::newRow("repeated, in order") << QByteArray("<e a='1' b='2' b='9' c='3'/>") << abc;
        // Looking up a moves past the first b; the later lookup of b must still give b='2', the
        // first one, which is what pugi's attribute() returns.
        QTest::newRow("repeated after a skip") << QByteArray("<e b='2' a='1' b='9' c='3'/>") << abc;
        QTest::newRow("repeated after a skip, later") << QByteArray("<e c='3' a='1' b='2' c='9'/>") << abc;
        // a is looked up before ab, so a name must match whole and never as the start of a longer
        // name.
        QTest::newRow("prefix names") << QByteArray("<e ab='1' a='2' b='3'/>") << QByteArrayList{"a", "ab", "b"};
    }
    void attributeCursor()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArrayList, lookups);
        pugi::xml_document doc;
        // load_string's result is true only on a successful parse; the element is the document's
        // first child.
        QVERIFY(doc.load_string(element.constData()));
        const pugi::xml_node e = doc.first_child();
        AttributeCursor cursor;
        cursor.start(e);
        // pugi::xml_attribute handles compare equal when both point to the same attribute or both
        // are empty, so a missing name must give the empty attribute, as e.attribute does;
        // QVERIFY2 prints the name on failure.
        for (const QByteArray& name : lookups)
            QVERIFY2(cursor.find(e, name.constData()) == e.attribute(name.constData()), name.constData());
        // Starting again on the same element gives the same answers.
        cursor.start(e);
        for (const QByteArray& name : lookups)
            QVERIFY(cursor.find(e, name.constData()) == e.attribute(name.constData()));
    }

    void plainDecimal_data()
    {
        // Only one to nine ASCII digits with nothing else count as plain, so the value always fits
        // int32_t; ten digits are refused even when the value would fit, as the "1000000000" row
        // shows.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("leading zeros") << QByteArray("007") << true;
        QTest::newRow("nine digits") << QByteArray("999999999") << true;
        QTest::newRow("ten digits") << QByteArray("1000000000") << false;
        QTest::newRow("too large") << QByteArray("99999999999") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("sign") << QByteArray("-12") << false;
        QTest::newRow("plus") << QByteArray("+12") << false;
        QTest::newRow("blank before") << QByteArray(" 12") << false;
        QTest::newRow("blank after") << QByteArray("12 ") << false;
        QTest::newRow("hexadecimal") << QByteArray("$1F") << false;
        QTest::newRow("letters after") << QByteArray("12a") << false;
    }
    void plainDecimal()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, plain);
        // Both outputs start at -1 so a conversion that leaves them unset stands out; for refused
        // text the output of plainDecimal is not checked.
        int32_t fast = -1;
        QCOMPARE(::plainDecimal(text.constData(), fast), plain);
        if (plain) {
            int32_t full = -1;
            // The full conversion must accept each plain text and give the same number, e.g. "007"
            // gives 7 both ways.
            QVERIFY(TryStrToInt(QString::fromUtf8(text), full));
            QCOMPARE(fast, full);
        }
    }
};

QTEST_GUILESS_MAIN(TestXmlFastPaths)
#include "tst_xmlfastpaths.moc"
