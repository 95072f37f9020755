/*
 * Round-trips tab-separated cell blocks: parseTabSeparated splits text into rows of cells, and
 * formatTabSeparated writes a block back. Cells that hold a tab, a line break or a quote are
 * quoted; the others are left bare.
 */
#include "core/common/TabSeparated.h"

#include <QTest>

class TestTabSeparated : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CellBlock>("block");
        QTest::newRow("empty") << "" << CellBlock{};
        QTest::newRow("one cell") << "a" << CellBlock{{"a"}};
        // A final line break ends the last row instead of adding an empty one, with either "\n" or
        // "\r\n".
        QTest::newRow("block with final line break") << "a\tb\nc\td\n" << CellBlock{{"a", "b"}, {"c", "d"}};
        QTest::newRow("windows line breaks") << "a\tb\r\nc\td\r\n" << CellBlock{{"a", "b"}, {"c", "d"}};
        // A leading and a trailing tab give empty cells at both ends, three cells in all.
        QTest::newRow("empty cells") << "\tb\t\n" << CellBlock{{"", "b", ""}};
        QTest::newRow("blanks kept") << " a \t b" << CellBlock{{" a ", " b"}};
        // Inside quotes, tabs and line breaks stay in the cell, and a doubled quote stands for one
        // quote.
        QTest::newRow("quoted tab, line break and quote") << "\"x\ty\"\t\"l1\nl2\"\t\"say \"\"hi\"\"\"\n"
                                                          << CellBlock{{"x\ty", "l1\nl2", "say \"hi\""}};
        QTest::newRow("non-ASCII") << "caf\u00e9\t\u2014" << CellBlock{{"caf\u00e9", "\u2014"}};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(CellBlock, block);
        QCOMPARE(parseTabSeparated(text), block);
    }

    void formatQuotesOnlyWhereNeeded()
    {
        const CellBlock block{{"plain", "x\ty", "l1\nl2"}, {"say \"hi\"", "", "caf\u00e9"}};
        const QString text = formatTabSeparated(block);
        // The empty cell is written as nothing between two tabs, and every row, the last included,
        // ends with "\n".
        QCOMPARE(text, QString("plain\t\"x\ty\"\t\"l1\nl2\"\n\"say \"\"hi\"\"\"\t\tcaf\u00e9\n"));
        QCOMPARE(parseTabSeparated(text), block);
    }
};

QTEST_GUILESS_MAIN(TestTabSeparated)
#include "tst_tabseparated.moc"
