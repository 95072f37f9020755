#include "core/lorawan/bulk/ColumnMapping.h"
#include "core/lorawan/bulk/CsvSheet.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QTest>

namespace {
using Rows = QList<QStringList>;

Rows cellsOf(const DeviceSheet& s)
{
    Rows out;
    for (const SheetRow& r : s.rows)
        out << r.cells;
    return out;
}

QList<int> linesOf(const DeviceSheet& s)
{
    QList<int> out;
    for (const SheetRow& r : s.rows)
        out << r.line;
    return out;
}
} // namespace

class TestDeviceSheet : public QObject {
    Q_OBJECT
private slots:
    void csvRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("lines");

        const QStringList ab{"a", "b"};
        QTest::newRow("semicolon") << QByteArray("a;b\n1;2\n") << ab << Rows{{"1", "2"}} << QList<int>{2};
        QTest::newRow("comma heading, semicolon in a value")
            << QByteArray("a,b\n1;x,2\n") << ab << Rows{{"1;x", "2"}} << QList<int>{2};
        QTest::newRow("tab heading") << QByteArray("a\tb\n1\t2\n") << ab << Rows{{"1", "2"}} << QList<int>{2};
        QTest::newRow("quoted separator")
            << QByteArray("a;b\n\"1;2\";3\n") << ab << Rows{{"1;2", "3"}} << QList<int>{2};
        QTest::newRow("doubled quotes") << QByteArray("a;b\n\"say \"\"hi\"\"\";3\n") << ab << Rows{{"say \"hi\"", "3"}}
                                        << QList<int>{2};
        QTest::newRow("line break in quotes: next row keeps its own line")
            << QByteArray("a;b\n\"x\ny\";1\n2;3\n") << ab << Rows{{"x\ny", "1"}, {"2", "3"}} << QList<int>{2, 4};
        QTest::newRow("BOM and CR LF") << QByteArray("\xEF\xBB\xBF"
                                                     "a;b\r\n1;2\r\n")
                                       << ab << Rows{{"1", "2"}} << QList<int>{2};
        QTest::newRow("blank lines skipped, lines counted")
            << QByteArray("a;b\n\n  \n1;2\n;\n3;4") << ab << Rows{{"1", "2"}, {"3", "4"}} << QList<int>{4, 6};
        QTest::newRow("short row padded, blanks around values trimmed")
            << QByteArray("a;b\n 1 \n") << ab << Rows{{"1", ""}} << QList<int>{2};
        QTest::newRow("UTF-8 value") << QByteArray("a;b\nGru\xC3\x9F;2\n") << ab << Rows{{"Gru\u00DF", "2"}}
                                     << QList<int>{2};
        QTest::newRow("values repeated, lengthened, shortened and emptied down a column")
            << QByteArray("a;b\n1;x\n1;xy\n2;x\n12;x\n;x\n1;\n1;\xC3\xA8\n") << ab
            << Rows{{"1", "x"}, {"1", "xy"}, {"2", "x"}, {"12", "x"}, {"", "x"}, {"1", ""}, {"1", "\u00E8"}}
            << QList<int>{2, 3, 4, 5, 6, 7, 8};
        // Plain lines (no quote) are split without the CSV parser: they must come out as it gives them.
        QTest::newRow("tabs and blanks around values, inner blank kept")
            << QByteArray("a;b;c\n\t1\t; 2 x ;\t \n") << QStringList{"a", "b", "c"} << Rows{{"1", "2 x", ""}}
            << QList<int>{2};
        QTest::newRow("empty values around a separator")
            << QByteArray("a;b;c\n;2;\n") << QStringList{"a", "b", "c"} << Rows{{"", "2", ""}} << QList<int>{2};
        QTest::newRow("tab separator, blanks trimmed")
            << QByteArray("a\tb\tc\n 1 \t\t3 \n") << QStringList{"a", "b", "c"} << Rows{{"1", "", "3"}}
            << QList<int>{2};
        QTest::newRow("tab separator: a lone tab is a record, not a blank line")
            << QByteArray("a\tb\n\t\n1\n") << ab << Rows{{"1", ""}} << QList<int>{3};
        QTest::newRow("quoted values: blanks outside dropped, inside kept")
            << QByteArray("a;b;c\n  \"1;x\" \t;\" 2 \";\"\"\n") << QStringList{"a", "b", "c"}
            << Rows{{"1;x", " 2 ", ""}} << QList<int>{2};
        QTest::newRow("last line without line break")
            << QByteArray("a;b\n1;2\n3;") << ab << Rows{{"1", "2"}, {"3", ""}} << QList<int>{2, 3};
        QTest::newRow("last line ends in CR") << QByteArray("a;b\n1;2\r") << ab << Rows{{"1", "2"}} << QList<int>{2};
        QTest::newRow("blank last line without line break")
            << QByteArray("a;b\n1;2\n \t") << ab << Rows{{"1", "2"}} << QList<int>{2};
        QTest::newRow("CR inside a line ends a record")
            << QByteArray("a;b\n1\r2;3\n4;5\n") << ab << Rows{{"1", ""}, {"2", "3"}, {"4", "5"}} << QList<int>{2, 2, 3};
        QTest::newRow("quoted value opened after a CR, plain lines after it")
            << QByteArray("a;b\n1\r\"x\ny\";2\n3;4\n") << ab << Rows{{"1", ""}, {"x\ny", "2"}, {"3", "4"}}
            << QList<int>{2, 3, 4};
        // The separator is the one of ';', ',' and tab the heading holds most; ';' wins a tie
        // and a heading without any, ',' wins over tab.
        QTest::newRow("one semicolon and one comma in the heading")
            << QByteArray("a;b,c\n1;2,3\n") << QStringList{"a", "b,c"} << Rows{{"1", "2,3"}} << QList<int>{2};
        QTest::newRow("one comma and one tab in the heading")
            << QByteArray("a,b\tc\n1,2\t3\n") << QStringList{"a", "b\tc"} << Rows{{"1", "2\t3"}} << QList<int>{2};
        QTest::newRow("one-column heading, semicolons in the rows")
            << QByteArray("DeviceEUI\n1;2\n3,4\n") << QStringList{"DeviceEUI"} << Rows{{"1", "2"}, {"3,4"}}
            << QList<int>{2, 3};
        QTest::newRow("plain line inside a quoted value") << QByteArray("a;b\n\"x\ny;z\nw\";1\n2;3\n") << ab
                                                          << Rows{{"x\ny;z\nw", "1"}, {"2", "3"}} << QList<int>{2, 5};
    }
    void csvRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        QFETCH(QList<int>, lines);
        DeviceSheet s;
        const Status st = readCsvSheet(text, s);
        QVERIFY2(st.ok, qPrintable(st.error));
        QCOMPARE(s.columns, columns);
        QCOMPARE(cellsOf(s), rows);
        QCOMPARE(linesOf(s), lines);
        // Lines split where they lie must read as the parser reads them.
        DeviceSheet parsed;
        QVERIFY(readCsvSheet(text, parsed, CsvSplitting::ParserOnly).ok);
        QCOMPARE(parsed.columns, s.columns);
        QCOMPARE(cellsOf(parsed), cellsOf(s));
        QCOMPARE(linesOf(parsed), linesOf(s));
    }

    void csvErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote inside a value") << QByteArray("a;b\n1;2\nx\"y;3\n") << "line 3: not valid CSV";
        QTest::newRow("text after a closing quote") << QByteArray("a;b\n\"1\"x;2\n") << "line 2: not valid CSV";
        QTest::newRow("quote never closed") << QByteArray("a;b\n1;2\n\"x;3\n4;5\n") << "line 3: not valid CSV";
        QTest::newRow("nothing but blanks") << QByteArray("\n \n") << "no heading row";
    }
    void csvErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        DeviceSheet s;
        const Status st = readCsvSheet(text, s);
        QVERIFY(!st.ok);
        QVERIFY2(st.error.startsWith(error), qPrintable(st.error));
        QCOMPARE(readCsvSheet(text, s, CsvSplitting::ParserOnly).error, st.error);
    }

    void csvWriting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << "abc" << QByteArray("abc;x\r\n");
        QTest::newRow("comma needs no quotes") << "a,b" << QByteArray("a,b;x\r\n");
        QTest::newRow("separator") << "a;b" << QByteArray("\"a;b\";x\r\n");
        QTest::newRow("quote") << "a\"b" << QByteArray("\"a\"\"b\";x\r\n");
        QTest::newRow("line break") << "a\nb" << QByteArray("\"a\nb\";x\r\n");
        QTest::newRow("lone carriage return") << "a\rb" << QByteArray("\"a\rb\";x\r\n");
        QTest::newRow("edge blank") << " a" << QByteArray("\" a\";x\r\n");
        QTest::newRow("UTF-8") << "\u00E8" << QByteArray("\xC3\xA8;x\r\n");
    }
    // What is written reads back as it was.
    void csvWriting()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        const QByteArray out = writeCsvRecords({{"h", "k"}, {value, "x"}});
        QCOMPARE(out, QByteArray("h;k\r\n") + written);
        DeviceSheet s;
        QVERIFY(readCsvSheet(out, s).ok);
        QCOMPARE(cellsOf(s), (Rows{{value, "x"}}));
    }

    void jsonStream()
    {
        const QByteArray text = "{\"ids\": {\"dev_eui\": \"01\"},\n \"supports_class_c\": true}\n\n"
                                "{\n  \"name\": \"b\", \"n\": 5, \"tags\": [1], \"x\": null,\n"
                                "  \"ids\": {\"dev_eui\": \"02\"}}";
        DeviceSheet s;
        const Status st = readDeviceSheet(text, DeviceListFormat::Auto, s);
        QVERIFY2(st.ok, qPrintable(st.error));
        QCOMPARE(s.format, DeviceListFormat::TtsJson);
        QCOMPARE(s.columns, (QStringList{"ids.dev_eui", "supports_class_c", "n", "name"}));
        QCOMPARE(cellsOf(s), (Rows{{"01", "true", "", ""}, {"02", "", "5", "b"}}));
        QCOMPARE(linesOf(s), (QList<int>{1, 4}));
    }

    void jsonArrayTaken()
    {
        DeviceSheet s;
        QVERIFY(readDeviceSheet(QByteArray(" [{\"a\":\"1\"},{\"a\":\"2\"}]"), DeviceListFormat::Auto, s).ok);
        QCOMPARE(cellsOf(s), (Rows{{"1"}, {"2"}}));
    }

    void jsonErrorNamesLine()
    {
        DeviceSheet s;
        const Status st = readDeviceSheet(QByteArray("{\"a\":\"1\"}\n{\"a\":\n\"2\",,}"), DeviceListFormat::Auto, s);
        QVERIFY(!st.ok);
        QVERIFY2(st.error.startsWith("line 3: not valid JSON"), qPrintable(st.error));
    }

    void formatDecided_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("deviceEuiColumn"); // empty: none recognised
        const int autoF = int(DeviceListFormat::Auto), csv = int(DeviceListFormat::Csv),
                  tts = int(DeviceListFormat::TtsCsv), json = int(DeviceListFormat::TtsJson);
        QTest::newRow("own headings") << QByteArray("Enable;DeviceEUI\n") << autoF << csv << "DeviceEUI";
        QTest::newRow("own headings, any case") << QByteArray("deviceeui\n") << autoF << csv << "deviceeui";
        QTest::newRow("server headings") << QByteArray("id,dev_eui\n") << autoF << tts << "dev_eui";
        QTest::newRow("JSON") << QByteArray("\xEF\xBB\xBF {\"ids\":{\"dev_eui\":\"1\"}}") << autoF << json
                              << "ids.dev_eui";
        QTest::newRow("forced own CSV ignores server headings") << QByteArray("dev_eui\n") << csv << csv << "";
        QTest::newRow("unknown headings") << QByteArray("serial;key\n") << autoF << csv << "";
    }
    void formatDecided()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, asked);
        QFETCH(int, format);
        QFETCH(QString, deviceEuiColumn);
        DeviceSheet s;
        QVERIFY(readDeviceSheet(text, DeviceListFormat(asked), s).ok);
        const ColumnMapping m = ColumnMapping::recognise(s);
        QCOMPARE(int(s.format), format);
        const QList<qsizetype> cols = m.columnsOf(DeviceField::DeviceEUI);
        QCOMPARE(cols.isEmpty() ? QString() : s.columns.at(cols.first()), deviceEuiColumn);
    }

    void mappingByName_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        QTest::newRow("to a field") << "Serial"
                                    << "deviceeui"
                                    << "";
        QTest::newRow("to nothing") << "DeviceEUI"
                                    << "none"
                                    << "";
        QTest::newRow("unknown column") << "Nope"
                                        << "DeviceEUI"
                                        << "no column \"Nope\" in the file";
        QTest::newRow("unknown field") << "Serial"
                                       << "Colour"
                                       << "no device field \"Colour\"";
    }
    void mappingByName()
    {
        QFETCH(QString, column);
        QFETCH(QString, field);
        QFETCH(QString, error);
        DeviceSheet s;
        QVERIFY(readDeviceSheet(QByteArray("DeviceEUI;Serial\n"), DeviceListFormat::Auto, s).ok);
        ColumnMapping m = ColumnMapping::recognise(s);
        const Status st = m.set(s, column, field);
        QCOMPARE(st.error, error);
        if (!st.ok)
            return;
        const int c = s.column(column);
        QCOMPARE(m.target(c).field, deviceFieldByName(field));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSheet)
#include "tst_device_sheet.moc"
