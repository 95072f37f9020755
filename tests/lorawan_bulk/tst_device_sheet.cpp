/*
 * Tests how device lists are read from CSV and JSON text into a DeviceSheet, how CSV is written
 * back, how character sets and unsuitable files are handled, and how ColumnMapping recognises and
 * sets the field each column feeds. Most slots are data-driven pairs: they feed bytes to
 * readCsvSheet or readDeviceSheet and compare the headings, the cells that cellsOf lays out per
 * row, and the source line that linesOf lists per row. Error cases check only the start of
 * Status::error. The memory test reads a wide, sparse sheet in a forked child under an
 * address-space limit, so an exhausted limit ends only the child.
 */
#include "core/lorawan/bulk/ColumnMapping.h"
#include "core/lorawan/bulk/CsvSheet.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Rows = QList<QStringList>;

// Every row as one cell per column (or more, where a line has more cells).
Rows cellsOf(const DeviceSheet& s)
{
    // How many positions are read depends on the row: a row with a non-empty columnOf (the JSON
    // test shows such a row holds only the values present) is read across s.columns only. Any
    // other row is read to whichever is longer, its cells or the headings. So "a;b" over "1;2;3"
    // gives three cells, and the short row " 1 " still gives two.
    Rows out;
    for (const SheetRow& r : s.rows) {
        const qsizetype n = r.columnOf.isEmpty() ? std::max(s.columns.size(), r.cells.size()) : s.columns.size();
        QStringList cells;
        for (qsizetype c = 0; c < n; ++c)
            cells << r.cell(c);
        out << cells;
    }
    return out;
}

// The file is always named list.csv, so a second call in the same folder overwrites the first. A
// failed write only warns and still returns the path, so the failure shows up at the read that
// follows.
QString writeTemp(QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QList<int> linesOf(const DeviceSheet& s)
{
    QList<int> out;
    for (const SheetRow& r : s.rows)
        out << r.line;
    return out;
}
} // namespace

// QTEST_GUILESS_MAIN runs each private slot; a slot named X_data builds the table rows that QFETCH
// hands to slot X.
class TestDeviceSheet : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the raw bytes, the headings expected, the cells of every kept row, and each
    // row's source line.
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
        // Each row must come back exactly as written while the row above repeats, lengthens,
        // shortens or empties the same column's value, ending with a two-byte UTF-8 value.
        QTest::newRow("values repeated, lengthened, shortened and emptied down a column")
            << QByteArray("a;b\n1;x\n1;xy\n2;x\n12;x\n;x\n1;\n1;\xC3\xA8\n") << ab
            << Rows{{"1", "x"}, {"1", "xy"}, {"2", "x"}, {"12", "x"}, {"", "x"}, {"1", ""}, {"1", "\u00E8"}}
            << QList<int>{2, 3, 4, 5, 6, 7, 8};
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
        // Blanks and a tab outside the quotes are trimmed, the blanks inside " 2 " stay, and "" is
        // an empty value rather than an error.
        QTest::newRow("quoted values: blanks outside dropped, inside kept")
            << QByteArray("a;b;c\n  \"1;x\" \t;\" 2 \";\"\"\n") << QStringList{"a", "b", "c"}
            << Rows{{"1;x", " 2 ", ""}} << QList<int>{2};
        QTest::newRow("last line without line break")
            << QByteArray("a;b\n1;2\n3;") << ab << Rows{{"1", "2"}, {"3", ""}} << QList<int>{2, 3};
        // The CR alone ends the last record and adds no empty row.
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
        // The heading holds one comma and one tab, and the comma wins, so "b\tc" stays a single
        // heading and "2\t3" a single value.
        QTest::newRow("one comma and one tab in the heading")
            << QByteArray("a,b\tc\n1,2\t3\n") << QStringList{"a", "b\tc"} << Rows{{"1", "2\t3"}} << QList<int>{2};
        // The heading holds no separator, yet the rows split on ';': "1;2" gives two cells while
        // "3,4" stays whole. The second cell comes out only because cellsOf reads a row past the
        // single heading.
        QTest::newRow("one-column heading, semicolons in the rows")
            << QByteArray("DeviceEUI\n1;2\n3,4\n") << QStringList{"DeviceEUI"} << Rows{{"1", "2"}, {"3,4"}}
            << QList<int>{2, 3};
        QTest::newRow("plain line inside a quoted value") << QByteArray("a;b\n\"x\ny;z\nw\";1\n2;3\n") << ab
                                                          << Rows{{"x\ny;z\nw", "1"}, {"2", "3"}} << QList<int>{2, 5};
    }
    // Success must come first: a failed Status carries its reason in error, which QVERIFY2 prints.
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
    }

    void csvErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote inside a value") << QByteArray("a;b\n1;2\nx\"y;3\n") << "line 3: not valid CSV";
        QTest::newRow("text after a closing quote") << QByteArray("a;b\n\"1\"x;2\n") << "line 2: not valid CSV";
        QTest::newRow("quote never closed") << QByteArray("a;b\n1;2\n\"x;3\n4;5\n") << "line 3: not valid CSV";
        QTest::newRow("nothing but blanks") << QByteArray("\n \n") << "no heading row";
        // "a" plus 1000 copies of ";a" makes 1001 headings, one over the limit, reported against
        // the heading line.
        QTest::newRow("too many columns") << QByteArray("a").append(QByteArray(";a").repeated(1000)) + "\n1\n"
                                          << "line 1: more than 1000 columns";
        // The heading plus 100001 data rows is one row past the limit; no line is named here.
        QTest::newRow("too many rows") << QByteArray("a\n").append(QByteArray("1\n").repeated(100001))
                                       << "more than 100000 rows";
    }
    // Only a prefix is compared, so the reader may add detail after the part the data names.
    void csvErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        DeviceSheet s;
        const Status st = readCsvSheet(text, s);
        QVERIFY(!st.ok);
        QVERIFY2(st.error.startsWith(error), qPrintable(st.error));
    }

    // Each value is written as the first cell of a row with "x", using ';' between cells and CR LF
    // after each record. Quotes appear only for ';', '"', LF, a lone CR or a blank at an edge; a
    // comma alone is written bare.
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
        // A leading blank needs quotes because the reader trims blanks outside quotes (see the
        // quoted-values row above), so " a" would read back as "a".
        QTest::newRow("edge blank") << " a" << QByteArray("\" a\";x\r\n");
        QTest::newRow("UTF-8") << "\u00E8" << QByteArray("\xC3\xA8;x\r\n");
    }
    // What is written reads back as it was.
    void csvWriting()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        // The first record passed in becomes the heading line, as the expected "h;k\r\n" shows.
        const QByteArray out = writeCsvRecords({{"h", "k"}, {value, "x"}});
        QCOMPARE(out, QByteArray("h;k\r\n") + written);
        DeviceSheet s;
        // Reading the written bytes again must give back the value unchanged, so writer and reader
        // agree on quoting.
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
        // Only the values present are held.
        QCOMPARE(s.rows.at(0).cells.size(), 2);
    }

    void jsonForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("array: each object its own line")
            << QByteArray(" [\n{\"a\":\"1\"},\n\n {\"a\":\"2\"}\n]") << Rows{{"1"}, {"2"}} << QList<int>{2, 4};
        // The end_device wrapper is looked through, so "a" is a column of the inner object. The
        // "}{" inside a string must not split the second object.
        QTest::newRow("console template wrapper")
            << QByteArray("{\"end_device\": {\"a\": \"1\"}}\n{\"end_device\": {\"a\": \"}{\"}}") << Rows{{"1"}, {"}{"}}
            << QList<int>{1, 2};
        QTest::newRow("listing answer") << QByteArray("{\"end_devices\": [{\"a\":\"1\"},{\"a\":\"2\"}]}")
                                        << Rows{{"1"}, {"2"}} << QList<int>{1, 1};
        // The escaped quote and the brace and bracket inside the string must not disturb the
        // search for where each object ends.
        QTest::newRow("braces and escaped quotes inside strings")
            << QByteArray("{\"a\":\"{\\\"[\"}\n{\"a\":\"x\"}") << Rows{{"{\"["}, {"x"}} << QList<int>{1, 2};
    }
    void jsonForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(Rows, rows);
        QFETCH(QList<int>, lines);
        DeviceSheet s;
        const Status st = readDeviceSheet(text, DeviceListFormat::Auto, s);
        QVERIFY2(st.ok, qPrintable(st.error));
        QCOMPARE(s.columns, QStringList{"a"});
        QCOMPARE(cellsOf(s), rows);
        QCOMPARE(linesOf(s), lines);
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad object names its line")
            << QByteArray("{\"a\":\"1\"}\n{\"a\":\n\"2\",,}") << "line 3: not valid JSON";
        QTest::newRow("object not closed") << QByteArray("{\"a\":\"1\"}\n{\"a\":\"2\"") << "line 2: not valid JSON";
        QTest::newRow("array not closed") << QByteArray("[{\"a\":\"1\"},\n") << "line 2: not valid JSON";
        // Every element must be an object; a number is refused and its line named.
        QTest::newRow("array of numbers") << QByteArray("[1]") << "line 1: not a device object";
        // Builds one object with the 1001 distinct keys k0 to k1000, one key past the field limit.
        QByteArray wide = "{";
        for (int i = 0; i <= 1000; ++i)
            wide += (i ? "," : "") + QByteArray("\"k") + QByteArray::number(i) + "\":\"1\"";
        QTest::newRow("too many fields") << wide + "}"
                                         << "line 1: more than 1000 different fields";
        QTest::newRow("too many objects")
            << QByteArray("{\"a\":\"1\"}\n").repeated(100001) << "line 100001: more than 100000 devices";
    }
    void jsonErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        DeviceSheet s;
        const Status st = readDeviceSheet(text, DeviceListFormat::Auto, s);
        QVERIFY(!st.ok);
        QVERIFY2(st.error.startsWith(error), qPrintable(st.error));
    }

    // Spreadsheets save CSV in their code page: read in the set detected or given.
    void characterSets_data()
    {
        // An empty "given" asks for detection; "used" is the encoding the sheet must report,
        // compared case-insensitively.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name"); // expected; "!" for a refusal
        QTest::addColumn<QString>("used");
        // "Žluťoučký kůň; Šárka Černá" in Windows-1250.
        const QByteArray czech = "dev_eui;name\n70B3D57ED0000001;\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\n"
                                 "70B3D57ED0000002;\x8A\xE1"
                                 "rka \xC8"
                                 "ern\xE1\n";
        // Given no set, the reader detects one and reports it as "WINDOWS-1250"; given one, the
        // sheet reports the name in the caller's spelling.
        QTest::newRow("Windows-1250 detected") << czech << "" << QString::fromUtf8("Žluťoučký kůň") << "WINDOWS-1250";
        QTest::newRow("Windows-1250 given")
            << czech << "windows-1250" << QString::fromUtf8("Žluťoučký kůň") << "windows-1250";
        // Valid UTF-8 is read with no conversion, and the sheet's encoding stays empty.
        QTest::newRow("UTF-8 as it stands")
            << QByteArray("a;name\n1;\xC5\xBDluv\n") << "" << QString::fromUtf8("Žluv") << "";
        QTest::newRow("Latin-1 given") << QByteArray("a;name\n1;Gr\xFC\xDF\n") << "ISO-8859-1"
                                       << QString::fromUtf8("Grüß") << "ISO-8859-1";
        // Bytes that are not valid UTF-8 under a given "UTF-8" make the read fail rather than
        // yield altered text.
        QTest::newRow("UTF-8 given, text is not") << czech << "UTF-8"
                                                  << "!"
                                                  << "";
        QTest::newRow("unknown set given") << czech << "klingon-7"
                                           << "!"
                                           << "";
    }
    void characterSets()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, given);
        QFETCH(QString, name);
        QFETCH(QString, used);
        DeviceSheet s;
        const Status st = readDeviceSheet(text, DeviceListFormat::Auto, s, given);
        if (name == "!") {
            QVERIFY(!st.ok);
            return;
        }
        QVERIFY2(st.ok, qPrintable(st.error));
        // Cell 1 of the first row is the "name" column in every row of the data.
        QCOMPARE(s.rows.at(0).cell(1), name);
        QCOMPARE(s.encoding.toUpper(), used.toUpper());
    }

    // Only a regular file of a sane size is read; nothing else may block or fill memory.
    void fileReading_data()
    {
        // "kind" either names what to create at the path or is a path used as it stands.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("FIFO") << "fifo"
                              << "not a file";
        // No "kind" branch matches "/dev/zero", so the device itself is the path read.
        QTest::newRow("device") << "/dev/zero"
                                << "not a file";
        // The expected number is the file limit as the message prints it; the file below is made
        // one byte larger.
        QTest::newRow("larger than allowed") << "big"
                                             << "more than the 67108864 allowed";
        QTest::newRow("folder") << "dir"
                                << "not a file";
    }
    void fileReading()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // The FIFO and the folder are created at "x"; the large file is written as list.csv and
        // the path switched to it.
        QString path = dir.filePath("x");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "big")
            QVERIFY(QFile(path = writeTemp(dir, "DeviceEUI\n")).resize(SheetLimits::kMaxFileBytes + 1));
        else
            path = kind;
        DeviceSheet s;
        const Status st = readDeviceSheet(path, DeviceListFormat::Auto, s);
        QVERIFY(!st.ok);
        QVERIFY2(st.error.contains(error), qPrintable(st.error));
    }

    // A wide heading over many short rows: memory for the cells present, not
    // rows times columns (that would be 100 million cells here).
    void wideSparseCsvUnderMemoryLimit()
    {
        QTemporaryDir dir;
        // The heading has kMaxColumns columns in all, "DeviceEUI" then c1 onwards, and below it
        // kMaxRows rows that fill only the first column.
        QByteArray text = "DeviceEUI";
        for (int i = 1; i < SheetLimits::kMaxColumns; ++i)
            text += ";c" + QByteArray::number(i);
        text += "\n" + QByteArray("1\n").repeated(SheetLimits::kMaxRows);
        const QString path = writeTemp(dir, text);
        // Forking lets the child lower its own address-space limit; if the read exhausts it, only
        // the child dies and the parent reports it.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // 512 MB more than the test already maps.
            long pages = 0;
            // The first field of /proc/self/statm is the process's total mapped size in pages; if
            // it cannot be read, pages stays 0 and the limit is 512 MiB alone.
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            // The limit is the current mapping in bytes plus 512 MiB (512 shifted left by 20).
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE))
                                 + (512u << 20);
            // Setting the soft and hard limits alike means the child cannot raise it again.
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_AS, &r);
            DeviceSheet s;
            const Status st = readDeviceSheet(path, DeviceListFormat::Auto, s);
            ::_exit(st.ok && s.rows.size() == SheetLimits::kMaxRows ? 0 : 1);
        }
        int status = 0;
        // If the child is killed by a signal, WIFEXITED is false; an allocation failure that ends
        // in an uncaught exception aborts it that way.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the reading died: out of memory");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Each row gives the text, the format asked for and the format expected, both as int, and the
    // heading expected to feed DeviceEUI.
    void formatDecided_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("deviceEuiColumn"); // empty: none recognised
        const int autoF = int(DeviceListFormat::Auto), csv = int(DeviceListFormat::Csv),
                  tts = int(DeviceListFormat::TtsCsv), json = int(DeviceListFormat::TtsJson);
        // Own headings give Csv, matched in any case; the ';' or ',' separator does not decide the
        // format.
        QTest::newRow("own headings") << QByteArray("Enable;DeviceEUI\n") << autoF << csv << "DeviceEUI";
        QTest::newRow("own headings, any case") << QByteArray("deviceeui\n") << autoF << csv << "deviceeui";
        QTest::newRow("server headings") << QByteArray("id,dev_eui\n") << autoF << tts << "dev_eui";
        // A BOM and a leading blank before '{' still let the text be taken as JSON.
        QTest::newRow("JSON") << QByteArray("\xEF\xBB\xBF {\"ids\":{\"dev_eui\":\"1\"}}") << autoF << json
                              << "ids.dev_eui";
        // Asking for Csv keeps that format, yet recognise still maps the server heading dev_eui to
        // DeviceEUI.
        QTest::newRow("forced own CSV still knows server headings")
            << QByteArray("dev_eui\n") << csv << csv << "dev_eui";
        // Headings that match nothing fall to TtsCsv, and no column feeds DeviceEUI.
        QTest::newRow("unknown headings") << QByteArray("serial;key\n") << autoF << tts << "";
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
        // s.format is checked only after recognise has seen the sheet.
        QCOMPARE(int(s.format), format);
        const QList<qsizetype> cols = m.columnsOf(DeviceField::DeviceEUI);
        // The first column mapped to DeviceEUI is compared by heading; an empty QString stands for
        // none found.
        QCOMPARE(cols.isEmpty() ? QString() : s.columns.at(cols.first()), deviceEuiColumn);
    }

    // Servers' headings, in any case and with or without '_', '-' and blanks.
    void headingAliases_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("field"); // empty: unused
        // Each pair is a heading and the field name deviceFieldByName resolves, with an empty name
        // for a heading mapped to nothing.
        const QList<std::pair<const char*, const char*>> table = {
            {"devEui", "DeviceEUI"},
            {"DEVEUI", "DeviceEUI"},
            {"Dev EUI", "DeviceEUI"},
            {"appEui", "JoinEUI"},
            {"join-eui", "JoinEUI"},
            {"appKey", "ApplicationKey"},
            {"rootKeys.appKey.key", "ApplicationKey"},
            {"nwk_key", "ApplicationKey"},
            {"NwkSKey", "NetworkSessionKey"},
            {"NWKSKEY", "NetworkSessionKey"},
            {"pending_session.keys.f_nwk_s_int_key.key", "NetworkSessionKey"},
            {"AppSKey", "ApplicationSessionKey"},
            {"DEVADDR", "DeviceAddress"},
            {"ids.dev_addr", "DeviceAddress"},
            {"supportsClassC", "Class"},
            {"supports_join", "ActivationMethod"},
            {"device_id", "DeviceName"},
            {"frequency_plan_id", ""},
        };
        for (const auto& [heading, field] : table)
            QTest::newRow(heading) << QString(heading) << QString(field);
    }
    void headingAliases()
    {
        QFETCH(QString, heading);
        QFETCH(QString, field);
        DeviceSheet s;
        // The sheet has a single heading and no rows, so recognise can go only by the heading's
        // text.
        s.columns = QStringList{heading};
        const ColumnMapping m = ColumnMapping::recognise(s);
        // target(0).field is an optional field; an unused heading must leave it empty rather than
        // map it to any field.
        QCOMPARE(m.target(0).field, field.isEmpty() ? std::nullopt : deviceFieldByName(field));
        // unused() lists the indexes of unmapped columns: {0} for the one unused heading, empty
        // otherwise.
        QCOMPARE(m.unused(), field.isEmpty() ? QList<qsizetype>{0} : QList<qsizetype>());
    }

    void mappingByName_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        // Field names match in any case ("deviceeui"), and "none" leaves the column mapped to
        // nothing.
        QTest::newRow("to a field") << "Serial"
                                    << "deviceeui"
                                    << "";
        QTest::newRow("to nothing") << "DeviceEUI"
                                    << "none"
                                    << "";
        // The error text is compared whole, and on success it must be empty.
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
        // The sheet has the two headings DeviceEUI and Serial and no rows.
        QVERIFY(readDeviceSheet(QByteArray("DeviceEUI;Serial\n"), DeviceListFormat::Auto, s).ok);
        ColumnMapping m = ColumnMapping::recognise(s);
        const Status st = m.set(s, column, field);
        QCOMPARE(st.error, error);
        if (!st.ok)
            return;
        // The column is found again by its heading, so the check reads the mapping at the index
        // set changed.
        const int c = s.column(column);
        QCOMPARE(m.target(c).field, deviceFieldByName(field));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSheet)
#include "tst_device_sheet.moc"
