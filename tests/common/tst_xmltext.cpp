/*
 * Writes bytes to a file under the par-gen name in a temporary folder and loads it with
 * loadXmlFile, checking which inputs load and the exact error for those that don't. An error reads
 * as the file path, a colon and a space, then a phrase that places the bad text: an element path
 * with a position index for repeated siblings, an attribute with its element, or a comment or
 * instruction. A second test reads values through xmlAttr and xmlText after a UTF-8 and a UTF-16
 * load.
 */
#include "core/common/ProjectLayout.h"
#include "core/common/XmlFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

// Text that is not UTF-8 is refused by name; any other encoding the parser
// reads is text like any other.
class TestXmlText : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error"); // after "<file>: "; empty: read

        QTest::newRow("ASCII") << QByteArray("<a><b x=\"1\">t</b></a>") << "";
        QTest::newRow("UTF-8") << QByteArray("<a><b x=\"\xc3\xa9\">\xe2\x82\xac</b></a>") << "";
        // A lone high byte passes here because the declaration names an encoding the parser reads,
        // so the text is valid once decoded.
        QTest::newRow("declared Latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>") << "";
        // The encoder writes a byte order mark before little-endian UTF-16; the row expects the
        // file to load with no declaration.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with a mark") << QByteArray(utf16(QStringLiteral("<a>Citt\u00e0</a>"))) << "";
        QTest::newRow("valid reference") << QByteArray("<a>&#x20AC;</a>") << "";

        // b[2] names the second b child; the first b is empty and valid.
        QTest::newRow("element text") << QByteArray("<a><b/><b>x\xff</b></a>")
                                      << "the element a/b[2] holds text that is not valid UTF-8";
        // A multi-byte sequence cut short by the closing quote makes the attribute invalid.
        QTest::newRow("attribute") << QByteArray("<a><b k=\"\xc3\"/></a>")
                                   << "the attribute \"k\" of the element a/b holds text that is not valid UTF-8";
        QTest::newRow("comment") << QByteArray("<!--\xfe--><a/>")
                                 << "a comment or instruction holds text that is not valid UTF-8";
        // The reference is valid XML syntax but names a lone surrogate, which has no UTF-8 form,
        // so text produced from references is checked too.
        QTest::newRow("surrogate reference")
            << QByteArray("<a>&#xDC00;</a>") << "the element a holds text that is not valid UTF-8";
        // Forty nested elements e0 to e39 hold a bad byte in the innermost one; the expected path
        // keeps only the last 16 names, e24 to e39, after a leading "...".
        QByteArray deep;
        for (int i = 0; i < 40; ++i)
            deep += "<e" + QByteArray::number(i) + ">";
        deep += "\x80";
        for (int i = 39; i >= 0; --i)
            deep += "</e" + QByteArray::number(i) + ">";
        QStringList last;
        for (int i = 24; i < 40; ++i)
            last << QStringLiteral("e%1").arg(i);
        QTest::newRow("deep")
            << deep << QStringLiteral("the element .../%1 holds text that is not valid UTF-8").arg(last.join(u'/'));
    }
    void text()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // parGenFileName gives only a name; filePath puts it in the temporary folder, which is
        // removed when dir goes out of scope.
        const QString path = dir.filePath(ProjectLayout::parGenFileName());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        pugi::xml_document doc;
        const Status st = loadXmlFile(path, doc);
        // Status converts to true on success and carries its message in error, which is printed if
        // a row that should load fails.
        if (error.isEmpty())
            QVERIFY2(st, qPrintable(st.error));
        else
            QCOMPARE(st.error, path + QStringLiteral(": ") + error);
    }

    // The document keeps the file's text it was parsed from: values stay
    // readable after the load, in every encoding the parser reads.
    void valuesOutliveTheLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("UTF-8") << QByteArray("<a><b x=\"\xc3\xa9\">\xe2\x82\xac</b></a>");
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16") << QByteArray(utf16(QStringLiteral("<a><b x=\"\u00e9\">\u20ac</b></a>")));
    }
    void valuesOutliveTheLoad()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = ProjectLayout::parGenFile(dir.path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        pugi::xml_document doc;
        QVERIFY(loadXmlFile(path, doc));
        const pugi::xml_node b = doc.child("a").child("b");
        // Both rows hold the same two characters, so one pair of expected values serves the UTF-8
        // and the UTF-16 file.
        QCOMPARE(xmlAttr(b, "x"), QStringLiteral("\u00e9"));
        QCOMPARE(xmlText(b), QStringLiteral("\u20ac"));
    }
};

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"
