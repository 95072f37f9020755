/*
 * Checks how Catalogue reads language files. Each test writes a small file into a QTemporaryDir,
 * puts the built-in English texts in place and calls Load_Language_File or Load_Language, then
 * reads entries back with text(index). Data-driven rows cover how single "STRn = text" lines are
 * parsed, the byte encodings and line ends, files refused by kind or size, and the rules by which
 * a language name picks its file or falls back to English. Expected texts such as "Begin", "Step
 * 3" or "Information" show that an entry the file does not set keeps its built-in English.
 */
#include "core/common/ProjectLayout.h"
#include "core/texts/BuiltinTexts.h"
#include "core/texts/Catalogue.h"
#include "core/texts/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Pilcrow character. In a language line, a text enclosed by two of these keeps the blanks at its
// ends, as the pilcrow rows in lineRules show.
const QString kPilcrow = QString(QChar(0x00B6));

// Writes the bytes to dir/name and returns the full path. A failed open or a short write stops the
// whole run through qFatal, since every later check would otherwise read the wrong file.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }
} // namespace

class TestLanguageFile : public QObject {
    Q_OBJECT
private slots:
    // One line applied over the built-in texts; `index` is the entry looked at.
    void lineRules_data()
    {
        // The rows show that a line sets an entry only when, after any leading blanks, it starts
        // with upper-case STR and has a plain non-negative index inside the catalogue. Its text,
        // after cutting at a /#/ comment and trimming, must also not be empty. Otherwise the entry
        // keeps its built-in text.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const QString p = kPilcrow;
        QTest::newRow("plain") << "STR12 = Hello" << 12 << "Hello";
        // The character just before "=" is dropped from the index, so "STR12=" parses as index 1
        // and sets entry 1, while entry 12 keeps "Information" (next row). Likewise "STR1=" below
        // is left with no digits and sets nothing.
        QTest::newRow("char before = not index: sets 1") << "STR12= Hello" << 1 << "Hello";
        QTest::newRow("char before = not index: 12 kept") << "STR12= Hello" << 12 << "Information";
        QTest::newRow("blanks before =") << "STR12   = Hello" << 12 << "Hello";
        QTest::newRow("tab before =") << "STR12\t= Hello" << 12 << "Hello";
        QTest::newRow("blank after STR") << "STR 12 = Hello" << 12 << "Hello";
        QTest::newRow("comment and leading blanks") << "   STR3 = Step three /#/ translated" << 3 << "Step three";
        QTest::newRow("first index") << "STR0 = Zero" << 0 << "Zero";
        // 5499 is the last index below the fixed block. Entries 5500 to 5515 keep their built-in
        // text whatever the file says, and 5516 to 5599 can be set again.
        QTest::newRow("last replaceable") << "STR5499 = x" << 5499 << "x";
        QTest::newRow("5500 fixed") << "STR5500 = x" << 5500
                                    << "Error Device %d, UpLink Rule %d!! Len Test must be a valid numeric value";
        QTest::newRow("5510 fixed") << "STR5510 = x" << 5510
                                    << "Error Device %d, DownLink Rule %d!! Number Bytes must be between 1 and %d";
        QTest::newRow("5515 fixed") << "STR5515 = x" << 5515 << builtinEnglishTexts().at(5515);
        QTest::newRow("own entry 5516") << "STR5516 = x" << 5516 << "x";
        QTest::newRow("own entry 5599") << "STR5599 = x" << 5599 << "x";
        // The catalogue has 5600 entries (see loadLanguage), so index 5600 is ignored and entry
        // 5599 keeps its built-in text.
        QTest::newRow("past the catalogue") << "STR5600 = x" << 5599 << builtinEnglishTexts().at(5599);
        // Each malformed line from here on is skipped without failing the load, and the row reads
        // back an entry to show it kept its built-in text.
        QTest::newRow("negative index") << "STR-1 = x" << 1 << "Step 1";
        QTest::newRow("huge index") << "STR99999999999 = x" << 9 << "None Configuration Opened ";
        QTest::newRow("lower-case str") << "str3 = x" << 3 << "Step 3";
        QTest::newRow("text before STR") << "xSTR3 = x" << 3 << "Step 3";
        QTest::newRow("no =") << "STR3 x" << 3 << "Step 3";
        QTest::newRow("no index") << "STR = x" << 3 << "Step 3";
        QTest::newRow("= right after STR") << "STR=12 = x" << 12 << "Information";
        QTest::newRow("one digit then =") << "STR1= x" << 1 << "Step 1";
        QTest::newRow("index not a number") << "STR3a4 = x" << 3 << "Step 3";
        // A text left empty after trimming, or after cutting the comment, counts as no text, so
        // the line is skipped rather than blanking the entry.
        QTest::newRow("nothing after =") << "STR7 =" << 7 << "Step 7";
        QTest::newRow("only blanks after =") << "STR7 =    " << 7 << "Step 7";
        QTest::newRow("only a comment") << "STR7 = /#/ later" << 7 << "Step 7";
        // Only the first "=" separates index from text; later ones belong to the text.
        QTest::newRow("text with =") << "STR7 = a = b" << 7 << "a = b";
        // Between two pilcrows the text is taken as it stands, blanks included, and anything after
        // the closing pilcrow is dropped. Two pilcrows with nothing between give an empty text,
        // unlike a bare empty text, which is skipped.
        QTest::newRow("pilcrow keeps trailing blank")
            << "STR11 = " + p + "Configuration : " + p << 11 << "Configuration : ";
        QTest::newRow("pilcrow keeps inner blanks") << "STR7 = " + p + " a  b " + p + " tail" << 7 << " a  b ";
        QTest::newRow("two pilcrows: empty") << "STR7 = " + p + p << 7 << "";
        // Without a closing pilcrow the rest is trimmed, giving "open". A pilcrow after other text
        // ends the text there, so "abc¶def" gives "abc".
        QTest::newRow("unclosed pilcrow") << "STR7 = " + p + "open " << 7 << "open";
        QTest::newRow("pilcrow inside cuts") << "STR7 = abc" + p + "def" << 7 << "abc";
        QTest::newRow("three pilcrows, leading") << "STR1 = " + p + "a" + p + "b" + p << 1 << "a";
        QTest::newRow("two pilcrows inside") << "STR2 = a" + p + "b" + p + "c" << 2 << "a";
        // The /#/ comment is cut before the pilcrows are looked at, so the closing pilcrow is lost
        // and "a " is trimmed to "a".
        QTest::newRow("comment before pilcrow end") << "STR7 = " + p + "a /#/ b" + p << 7 << "a";
        // Placeholders such as %d pass through unchanged.
        QTest::newRow("percent d kept") << "STR1408 = max %d" << 1408 << "max %d";
    }
    void lineRules()
    {
        QFETCH(QString, line);
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Each row starts from fresh built-in texts, so only the row's one line can change
        // anything.
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        const Status status = catalogue.Load_Language_File(writeFile(dir.path(), "t.lng", utf8(line + "\n")));
        QVERIFY(status.ok);
        QCOMPARE(catalogue.text(index), expected);
    }

    void laterLineWinsAndIndexesAreReported()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        QList<int> set;
        const QString file = writeFile(dir.path(), "t.lng",
                                       "heading line\nSTR4 = first\n\nSTR6 = six\nSTR4 = second\nSTR5500 = fixed\n");
        QVERIFY(catalogue.Load_Language_File(file, &set).ok);
        QCOMPARE(catalogue.text(4), QStringLiteral("second"));
        // The list records every entry set, in file order with duplicates, and the later STR4 line
        // overwrites the earlier one.
        QCOMPARE(set, (QList<int>{4, 6, 4}));
    }

    void unreadableFileChangesNothing()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        // A missing file and a directory both fail, and the folder case must still give an error
        // text. Entry 0 keeping "Begin" shows that a failed load leaves the texts untouched.
        QVERIFY(!catalogue.Load_Language_File(QDir(dir.path()).filePath("missing.lng")).ok);
        const Status onFolder = catalogue.Load_Language_File(dir.path());
        QVERIFY(!onFolder.ok);
        QVERIFY(!onFolder.error.isEmpty());
        QCOMPARE(catalogue.text(0), QStringLiteral("Begin"));
    }

    // What is not a language file is refused before anything is read, and a
    // language whose file is refused keeps its name and the built-in texts.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The size row's figures are kMaxLanguageFileBytes, 4194304, and one more. A file exactly
        // at the limit is accepted in fileAtTheSizeBoundIsRead.
        QTest::newRow("FIFO") << "fifo"
                              << "it is a FIFO, not a file";
        QTest::newRow("link to a device") << "zero"
                                          << "it is a device, not a file";
        QTest::newRow("over 4 MB") << "big"
                                   << "it has 4194305 bytes, more than the 4194304 allowed";
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("Big.lng");
        // A FIFO with no writer blocks a reader, and /dev/zero behind a symlink never ends, so
        // both must be refused by their kind before any read.
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize pads the file with zero bytes to one past the limit, so only the size check
            // can refuse it.
            QVERIFY(f.write("STR0 = big\n") > 0 && f.resize(Catalogue::kMaxLanguageFileBytes + 1));
        }
        Catalogue catalogue;
        QString language = "Big";
        // Load_Language looks for the language name plus .lng in the folder, here Big.lng, and the
        // expected error quotes that full path.
        const Status st = catalogue.Load_Language(dir.path(), language);
        QVERIFY(!st.ok);
        QCOMPARE(st.error, QStringLiteral("Cannot read %1: %2").arg(path, error));
        QCOMPARE(language, QStringLiteral("Big"));
        // No Fill_Default_Texts call is made here, yet entry 0 reads "Begin", and it stays so when
        // the file is refused.
        QCOMPARE(catalogue.text(0), QStringLiteral("Begin"));
    }

    void fileAtTheSizeBoundIsRead()
    {
        QTemporaryDir dir;
        QByteArray text = "STR0 = full\n";
        // Pads with newlines to exactly kMaxLanguageFileBytes bytes. The extra empty lines are
        // skipped, so only the first line sets anything.
        text += QByteArray(Catalogue::kMaxLanguageFileBytes - text.size(), '\n');
        const QString file = writeFile(dir.path(), "Full.lng", text);
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        QVERIFY(catalogue.Load_Language_File(file).ok);
        QCOMPARE(catalogue.text(0), QStringLiteral("full"));
    }

    // Entry 3 is set to "Città €" (or entry 3 and 4 for the line-end cases).
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("entry3");
        QTest::addColumn<QString>("entry4");
        // The same text appears in every encoding. The decoder must recognise UTF-8 with or
        // without a byte-order mark and UTF-16 of either byte order from its mark, and fall back
        // to Windows-1252 for bytes that are not valid UTF-8.
        const QString text = QStringLiteral("STR3 = Citt\u00E0 \u20AC\r\nSTR4 = four\r\n");
        const QString expected3 = QStringLiteral("Citt\u00E0 \u20AC");
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << expected3 << "four";
        QTest::newRow("utf-8 without bom") << text.toUtf8() << expected3 << "four";
        QStringEncoder le(QStringConverter::Utf16LE);
        QStringEncoder be(QStringConverter::Utf16BE);
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") + QByteArray(le.encode(text)) << expected3 << "four";
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") + QByteArray(be.encode(text)) << expected3 << "four";
        QTest::newRow("windows-1252") << QByteArray("STR3 = Citt\xE0 \x80\r\nSTR4 = four\r\n") << expected3 << "four";
        // In this Windows-1252 row, the byte that decodes to the pilcrow still encloses text, so
        // the trailing blank of entry 3 is kept.
        QTest::newRow("1252 quotes and pilcrow") << QByteArray("STR3 = \xB6\x93x\x94 \xB6\nSTR4 = \x9C\n")
                                                 << QStringLiteral("\u201Cx\u201D ") << QStringLiteral("\u0153");
        // Bytes that Windows-1252 leaves undefined come through as the code point of the same
        // value, as the expected string shows. No line sets entry 4, so it keeps "Step 4".
        QTest::newRow("1252 holes") << QByteArray("STR3 = a\x81\x8D\x8F\x90\x9D\n")
                                    << QStringLiteral("a\u0081\u008D\u008F\u0090\u009D") << "Step 4";
        // Line-end rows: LF without a final newline, bare CR, and a mix where "\r\n\r" yields one
        // empty line between the two entries.
        QTest::newRow("lf") << QByteArray("STR3 = three\nSTR4 = four") << "three"
                            << "four";
        QTest::newRow("cr") << QByteArray("STR3 = three\rSTR4 = four\r") << "three"
                            << "four";
        QTest::newRow("mixed") << QByteArray("STR3 = three\r\n\rSTR4 = four\n") << "three"
                               << "four";
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, entry3);
        QFETCH(QString, entry4);
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        QVERIFY(catalogue.Load_Language_File(writeFile(dir.path(), "t.lng", bytes)).ok);
        QCOMPARE(catalogue.text(3), entry3);
        QCOMPARE(catalogue.text(4), entry4);
    }

    void splitLines()
    {
        // CRLF counts as one break. A trailing break adds no empty last item, while an inner empty
        // line is kept, and empty input gives an empty list.
        QCOMPARE(splitTextLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(splitTextLines("a\n\nb\n"), (QStringList{"a", "", "b"}));
        QCOMPARE(splitTextLines(""), QStringList());
    }

    // Folder holds Italiano.lng (entry 0 "Inizio") and, per row, English.lng
    // (entry 0 "Start"); the outer folder holds Evil.lng, which must never load.
    void loadLanguage_data()
    {
        // A name is used only as a plain file name. A path separator of either kind, "..", an
        // empty name or a control character falls back to English, and the name itself is changed
        // to "English". English then loads English.lng when it exists, else keeps the built-in
        // texts.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withEnglishFile");
        QTest::addColumn<QString>("expectedLanguage");
        QTest::addColumn<QString>("entry0");
        QTest::addColumn<bool>("refused"); // the load reports the file it could not use
        QTest::newRow("file exists") << "Italiano" << true << "Italiano"
                                     << "Inizio" << false;
        // A missing file is not an error: the load succeeds and falls back to English.
        QTest::newRow("file missing: English file") << "Deutsch" << true << "English"
                                                    << "Start" << false;
        QTest::newRow("nothing: built-in") << "Deutsch" << false << "English"
                                           << "Begin" << false;
        QTest::newRow("English itself") << "English" << true << "English"
                                        << "Start" << false;
        QTest::newRow("English missing") << "English" << false << "English"
                                         << "Begin" << false;
        QTest::newRow("parent path") << "../Evil" << true << "English"
                                     << "Start" << false;
        QTest::newRow("sub path") << "sub/Italiano" << true << "English"
                                  << "Start" << false;
        QTest::newRow("backslash path") << "..\\Evil" << true << "English"
                                        << "Start" << false;
        QTest::newRow("absolute path") << "/tmp/Evil" << true << "English"
                                       << "Start" << false;
        QTest::newRow("dot dot") << ".." << true << "English"
                                 << "Start" << false;
        QTest::newRow("empty") << "" << true << "English"
                               << "Start" << false;
        QTest::newRow("control character") << "Ital\niano" << true << "English"
                                           << "Start" << false;
        // Something that is there but is not a file is refused like an unreadable file.
        QTest::newRow("folder named like a file") << "Folder" << true << "Folder"
                                                  << "Begin" << true;
    }
    void loadLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, withEnglishFile);
        QFETCH(QString, expectedLanguage);
        QFETCH(QString, entry0);
        QFETCH(bool, refused);
        QTemporaryDir root;
        const QString langDir = QDir(root.path()).filePath(ProjectLayout::languageFolderName());
        // Folder.lng is made a directory, and sub/Italiano.lng and the outer Evil.lng both hold
        // "Evil", so a row that loaded through a path would show it in entry 0.
        QVERIFY(QDir().mkpath(langDir + "/Folder.lng"));
        QVERIFY(QDir().mkpath(langDir + "/sub"));
        writeFile(root.path(), "Evil.lng", "STR0 = Evil\n");
        writeFile(langDir, "Italiano.lng", "STR0 = Inizio\n");
        writeFile(langDir + "/sub", "Italiano.lng", "STR0 = Evil\n");
        if (withEnglishFile)
            writeFile(langDir, "English.lng", "STR0 = Start\n");
        Catalogue catalogue;
        const Status loaded = catalogue.Load_Language(langDir, language);
        // !loaded is true for a failed load, which only the folder row expects.
        QCOMPARE(!loaded, refused);
        QCOMPARE(language, expectedLanguage);
        QCOMPARE(catalogue.text(0), entry0);
        // The size stays 5600 whatever file, if any, was read, so a file never adds or drops
        // entries.
        QCOMPARE(catalogue.size(), 5600);
    }

    void reloadStartsFromBuiltins()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "A.lng", "STR0 = a0\nSTR1 = a1\n");
        writeFile(dir.path(), "B.lng", "STR1 = b1\n");
        Catalogue catalogue;
        QString language = "A";
        QVERIFY(catalogue.Load_Language(dir.path(), language));
        QCOMPARE(catalogue.text(0), QStringLiteral("a0"));
        language = "B";
        // Loading B starts again from the built-in texts, so entry 0 goes from A's "a0" back to
        // "Begin" while B's own line sets entry 1.
        QVERIFY(catalogue.Load_Language(dir.path(), language));
        QCOMPARE(catalogue.text(0), QStringLiteral("Begin"));
        QCOMPARE(catalogue.text(1), QStringLiteral("b1"));
    }

    void unreadableLanguageKeepsNameAndBuiltins()
    {
        QTemporaryDir dir;
        const QString file = writeFile(dir.path(), "Locked.lng", "STR0 = locked\n");
        writeFile(dir.path(), "English.lng", "STR0 = Start\n");
        // Clearing every permission makes the file unreadable for an ordinary user. A process that
        // can still open it skips the test, since the case cannot be shown.
        QFile::setPermissions(file, QFileDevice::Permissions());
        QFile probe(file);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("files cannot be made unreadable here");
        Catalogue catalogue;
        QString language = "Locked";
        // A file that exists but cannot be read makes the load fail without falling back to
        // English.lng: the name stays "Locked" and the built-in texts remain.
        QVERIFY(!catalogue.Load_Language(dir.path(), language));
        QCOMPARE(language, QStringLiteral("Locked"));
        QCOMPARE(catalogue.text(0), QStringLiteral("Begin"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
