/*
 * Checks the append helpers that build UTF-8, quoted and JSON text in a std::string against Qt's
 * own conversions. The texts include quotes, backslashes, control characters, NUL, Latin-1 and a
 * character outside the basic plane. Number and number-list appends are checked at their longest
 * values. TextPieces gathers text in a buffer and passes it to a sink in pieces as mayFlush is
 * called; one test checks that the whole text arrives in order in pieces of bounded size.
 */
#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <climits>
#include <string>
#include <vector>

// The quick appends must give what the general conversions give, for the
// texts that take the quick way and for those that leave it.

namespace {
// Copies a std::string into a QByteArray so that QCOMPARE can compare and print both sides.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

class TestTextPieces : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Boiler room 7");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\"");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("controls") << QStringLiteral("tab\tline\nbell\a");
        QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("x");
        QTest::newRow("DEL") << QStringLiteral("\x7f");
        QTest::newRow("Latin-1") << QStringLiteral("Z\u00e4hler \u00a0");
        QTest::newRow("beyond the basic plane and a quote") << QStringLiteral("\U0001F321 \"\u6e29\"");
    }
    void texts()
    {
        QFETCH(QString, text);

        // Each append starts after "<", which shows that the helpers add to the string and keep
        // what is already there.
        std::string utf8 = "<";
        appendUtf8(utf8, text);
        QCOMPARE(bytes(utf8), "<" + text.toUtf8());

        std::string quoted = "<";
        appendQuoted(quoted, text);
        // The expected form escapes only the double quote; backslashes and control characters pass
        // through as raw UTF-8.
        QCOMPARE(bytes(quoted), "<\"" + text.toUtf8().replace("\"", "\\\"") + "\"");

        std::string json = "[";
        appendJsonString(json, text);
        // The JSON form must match QJsonDocument's compact output byte for byte and must also
        // parse back to the same text.
        QCOMPARE(bytes(json) + "]", QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes(json) + "]");
        QCOMPARE(parsed.array().at(0).toString(), text);
    }

    void numberLists_data()
    {
        QTest::addColumn<std::vector<int>>("numbers");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << std::vector<int>{} << QByteArray("x");
        QTest::newRow("one") << std::vector<int>{0} << QByteArray("x0");
        QTest::newRow("several") << std::vector<int>{7, 42, 1535} << QByteArray("x7,42,1535");
        // INT_MIN and INT_MAX give the widest outputs, 11 and 10 characters, joined by a comma
        // with no space.
        QTest::newRow("longest") << std::vector<int>{INT_MIN, INT_MAX} << QByteArray("x-2147483648,2147483647");
    }
    void numberLists()
    {
        QFETCH(std::vector<int>, numbers);
        QFETCH(QByteArray, expected);
        std::string out = "x";
        appendNumberList(out, numbers);
        QCOMPARE(bytes(out), expected);
    }

    void longestNumber()
    {
        std::string n;
        // LLONG_MIN is the longest 64-bit value, 20 characters, and its magnitude has no positive
        // counterpart.
        appendNumber(n, LLONG_MIN);
        QCOMPARE(bytes(n), QByteArray::number(LLONG_MIN));
    }

    // A long text reaches the sink whole, in order, in pieces of bounded size.
    void piecesInOrder()
    {
        QByteArray received;
        qsizetype largest = 0;
        int calls = 0;
        {
            TextPieces pieces([&](QByteArrayView piece) {
                received += piece;
                largest = std::max(largest, piece.size());
                ++calls;
            });
            // Lines of 1 to 5 digits plus a newline total 20 + 270 + 3600 + 45000 + 60000 = 108890
            // bytes, more than one piece can hold.
            for (int i = 0; i < 20000; ++i) {
                appendNumber(pieces.text(), i);
                pieces.text() += '\n';
                pieces.mayFlush();
            }
        }
        QByteArray expected;
        for (int i = 0; i < 20000; ++i)
            expected += QByteArray::number(i) + '\n';
        QCOMPARE(received, expected);
        QVERIFY(calls > 1);
        // No piece may exceed 65536 + 16 bytes; mayFlush runs after each short line, so the buffer
        // cannot grow far past that.
        QVERIFY(largest < (1 << 16) + 16);
    }
};

QTEST_GUILESS_MAIN(TestTextPieces)
#include "tst_textpieces.moc"
