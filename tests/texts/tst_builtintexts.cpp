/*
 * Checks the built-in English catalogue: selected entries word for word, unused slots holding one
 * blank, the table's size and replaceable bound, and how format fills %d placeholders. It also
 * checks that refilling discards changes and that the shipped English.lng sets the non-blank
 * replaceable entries to their built-in texts. Each test fills its own Catalogue, so none depends
 * on another.
 */
#include "core/texts/BuiltinTexts.h"
#include "core/texts/Catalogue.h"

#include <QSet>
#include <QTest>

class TestBuiltinTexts : public QObject {
    Q_OBJECT
private slots:
    void quotedEntries_data()
    {
        // Rows pick entries at block edges, plus texts with trailing blanks, placeholders and
        // spelling as it stands, since any change alters what users see.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("first entry") << 0 << "Begin";
        QTest::newRow("step label") << 8 << "Step 8";
        QTest::newRow("trailing blank") << 9 << "None Configuration Opened ";
        QTest::newRow("ends in colon blank") << 11 << "Opened Configuration of the Converter : ";
        QTest::newRow("no project") << 18 << "Error! Project not Valid";
        QTest::newRow("new name error") << 106 << "Error! Name project is not valid because directory already exists";
        QTest::newRow("open list typo kept") << 202 << "List of Avaliable Configurations";
        QTest::newRow("page separator") << 306 << " / ";
        QTest::newRow("joined question part") << 317 << " to ";
        QTest::newRow("question mark") << 318 << "?";
        QTest::newRow("octet hint derived") << 434 << "Insert Third byte of SubNet Mask";
        QTest::newRow("gateway hint derived") << 441 << "Insert Fourth byte of Default Gateway";
        QTest::newRow("dns check derived") << 1057 << "Error Secondary DNS!! DNS 3 must be between 0 and 255";
        QTest::newRow("gateway check") << 1153 << "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255";
        QTest::newRow("format text") << 1408 << "Error LoRaWAN!! Diagnostic Position must be between 0 and %d";
        QTest::newRow("typo kept") << 1412 << "Select the Frequency Sub-Band og LoRaWAN";
        QTest::newRow("paste error") << 1502 << "Error!!! Copy a valid row before Paste it";
        QTest::newRow("update title") << 1602 << "Update Device by Ethernet (UDP)";
        QTest::newRow("device not found") << 1636 << "Device Not Found!";
        QTest::newRow("delete question") << 3348 << "Are you sure to delete the Row number %d in Downlink Grid?";
        QTest::newRow("editor title") << 5400 << "LoRaWAN Gateway Access";
        QTest::newRow("downlink time heading") << 5472 << "Time (ms)";
        QTest::newRow("last replaceable")
            << 5499 << "Error Device %d, UpLink Rule %d!! Start Test must be a valid numeric value";
        QTest::newRow("first fixed") << 5500
                                     << "Error Device %d, UpLink Rule %d!! Len Test must be a valid numeric value";
        QTest::newRow("four placeholders")
            << 5501 << "Error Device %d, UpLink Rule %d!! Value Test must have %d bytes (%d characters)";
        QTest::newRow("address chars")
            << 5514 << "Error Device %d!! Device Address must have only valid chatacter (0..9 and A..F)";
        QTest::newRow("rx2 heading") << 5515 << "RX2 Datarate";
    }
    void quotedEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        // Compared exactly, so a lost trailing blank fails the row.
        QCOMPARE(catalogue.text(index), text);
    }

    void unusedSlotsHoldOneBlank_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("hidden step button") << 27;
        QTest::newRow("end of main block") << 99;
        QTest::newRow("after new dialog") << 111;
        QTest::newRow("connection kind") << 1347;
        QTest::newRow("hidden search panel") << 1609;
        QTest::newRow("before row questions") << 3345;
        QTest::newRow("free own entry") << 5539;
        QTest::newRow("last") << 5599;
    }
    void unusedSlotsHoldOneBlank()
    {
        QFETCH(int, index);
        // Read from builtinEnglishTexts rather than through a Catalogue, so the raw table itself
        // is checked.
        QCOMPARE(builtinEnglishTexts().at(index), QStringLiteral(" "));
    }

    void tableShape()
    {
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        // 5600 entries, of which indexes 0 to 5499 can be replaced by a language file.
        QCOMPARE(catalogue.size(), 5600);
        QCOMPARE(catalogue.replaceableBound(), 5500);
        // Indexes outside the table on either side give an empty string.
        QCOMPARE(catalogue.text(5600), QString());
        QCOMPARE(catalogue.text(-1), QString());
        // No entry in the table is empty, since unused ones hold a blank; an empty text therefore
        // marks an index outside the table.
        for (int i = 0; i < catalogue.size(); ++i)
            QVERIFY2(!catalogue.text(i).isEmpty(), qPrintable(QString::number(i)));
    }

    void formatFillsPlaceholdersInOrder_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<qint64>>("args");
        QTest::addColumn<QString>("expected");
        // Placeholders are filled left to right from args. Entry 5501 with {3, 2, 2, 4} gives
        // device 3, rule 2, 2 bytes and 4 characters. A missing value leaves %d in place, and
        // extra values are dropped.
        QTest::newRow("one value") << 1408 << QList<qint64>{1536}
                                   << "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536";
        QTest::newRow("four values") << 5501 << QList<qint64>{3, 2, 2, 4}
                                     << "Error Device 3, UpLink Rule 2!! Value Test must have 2 bytes (4 characters)";
        QTest::newRow("missing value left as is")
            << 3346 << QList<qint64>{} << "Are you sure to delete the Row number %d in Devices List Grid?";
        QTest::newRow("extra values ignored")
            << 3347 << QList<qint64>{7, 8} << "Are you sure to delete the Row number 7 in Uplink Grid?";
        QTest::newRow("negative value") << 5498 << QList<qint64>{-1, 10}
                                        << "Error Device -1, UpLink Rule 10!! Port must be between 0 and 65535";
        QTest::newRow("no placeholder") << 18 << QList<qint64>{1} << "Error! Project not Valid";
    }
    void formatFillsPlaceholdersInOrder()
    {
        QFETCH(int, entry);
        QFETCH(QList<qint64>, args);
        QFETCH(QString, expected);
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        // CheckFailure carries the entry index and its values.
        QCOMPARE(catalogue.format(CheckFailure{entry, args}), expected);
    }

    void fillStartsOver()
    {
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        // Entry 12 is changed between two fills; the second fill must bring back the built-in
        // Information.
        catalogue.setText(12, QStringLiteral("changed"));
        catalogue.Fill_Default_Texts();
        QCOMPARE(catalogue.text(12), QStringLiteral("Information"));
    }

    // The shipped English file must give back the built-in texts exactly and
    // cover every entry that a language file may set.
    void shippedEnglishReproducesBuiltins()
    {
        const QStringList builtin = builtinEnglishTexts();
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        for (int i = 0; i < catalogue.size(); ++i)
            catalogue.setText(i, QStringLiteral("\x01unset"));
        QList<int> set;
        // set receives the indexes the file sets.
        const Status status = catalogue.Load_Language_File(QStringLiteral(KX_SHIPPED_LANGUAGE_DIR "/English.lng"),
                                                           &set);
        QVERIFY2(status.ok, qPrintable(status.error));
        const QSet<int> setIndexes(set.cbegin(), set.cend());
        // Only replaceable entries are checked: each set one must equal its built-in text, and
        // each unset one must be a blank slot.
        for (int i = 0; i < catalogue.replaceableBound(); ++i) {
            if (setIndexes.contains(i))
                QCOMPARE(catalogue.text(i), builtin.at(i));
            else
                QVERIFY2(builtin.at(i) == QStringLiteral(" "),
                         qPrintable(QStringLiteral("English.lng lacks entry %1").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestBuiltinTexts)
#include "tst_builtintexts.moc"
