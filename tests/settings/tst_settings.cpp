/*
 * Tests reading and writing of the program settings at three levels: parseSettings and
 * settingsToXml on bytes, readSettings and writeSettings on files, and Save_Setting and
 * Load_Setting on an AppState. Most cases are data-driven: a _data slot builds rows and the
 * matching slot compares whole Settings values, printed by the toString overload below when they
 * differ. Write-then-read round trips show which values survive, which names are refused, and that
 * rewriting unchanged settings gives the same bytes. Every file case works inside its own
 * temporary directory.
 */
#include "core/app/AppState.h"
#include "core/common/ProjectLayout.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Builds a Settings with the seven given fields set. Every other field, such as Window_Sizes and
// deviceFileFolder, keeps its default.
Settings make(const QString& project, const QString& ip, const QString& lang, bool internet, bool update, bool jump,
              bool autoSize)
{
    Settings s;
    s.Project_Name = project;
    s.Last_IP_Address = ip;
    s.Language = lang;
    s.Enable_Internet = internet;
    s.Enable_Update = update;
    s.Enable_Jump_Field_Tables = jump;
    s.Double_Click_Auto_Size = autoSize;
    return s;
}

// Every group with every leaf filled. The flags 1, 0, 1, 1 match fullValues in read_data.
const char* const kFull =
    "<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
    "<lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
    "</lastinternet></Conf_Settings>";
} // namespace

// Needed so that Settings can be a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Settings)

// Shown by QCOMPARE when two settings differ.
char* toString(const Settings& s)
{
    return QTest::toString(QStringLiteral("[%1|%2|%3|%4%5%6%7]")
                               .arg(s.Project_Name, s.Last_IP_Address, s.Language)
                               .arg(int(s.Enable_Internet))
                               .arg(int(s.Enable_Update))
                               .arg(int(s.Enable_Jump_Field_Tables))
                               .arg(int(s.Double_Click_Auto_Size)));
}

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Settings>("expected");
        const QByteArray full(kFull);
        const Settings fullValues = make("Plant A", "10.0.0.7", "Italiano", true, false, true, true);
        const Settings defaults;

        QTest::newRow("every value") << full << fullValues;
        // This file names English and nothing else, and the row expects it to equal the default
        // Settings.
        QTest::newRow("only the language")
            << QByteArray("<Conf_Settings><lastlang><language>English</language></lastlang></Conf_Settings>")
            << defaults;
        // The root element's name is not checked, so every value is still read under "Other".
        QTest::newRow("root of another name") << QByteArray(kFull).replace("Conf_Settings", "Other") << fullValues;
        QTest::newRow("declaration before the root") << "<?xml version=\"1.0\"?>" + full << fullValues;
        QTest::newRow("comment before the root") << "<!-- kept by hand -->\n" + full << fullValues;
        // A file cut off inside its first group gives the defaults.
        QTest::newRow("not well-formed") << QByteArray("<Conf_Settings><lastproj>") << defaults;
        QTest::newRow("empty file") << QByteArray() << defaults;
        // Texts are kept exactly, spaces included, and the address is not validated, so "1.2.3"
        // stays. With no language given, the value is English.
        QTest::newRow("texts kept unchanged")
            << QByteArray("<C><lastproj><projectname> Spaced </projectname></lastproj>"
                          "<lastipadd><ipaddress>1.2.3</ipaddress></lastipadd></C>")
            << make(" Spaced ", "1.2.3", "English", false, false, false, false);
        // An address of two spaces is kept as two spaces, not treated as missing.
        QTest::newRow("blank-only text kept") << QByteArray("<C><lastipadd><ipaddress>  </ipaddress></lastipadd></C>")
                                              << make("", "  ", "English", false, false, false, false);
        // A group whose expected leaf is missing leaves that value at its default.
        QTest::newRow("leaf missing, group present")
            << QByteArray("<C><lastipadd><other>1.1.1.1</other></lastipadd></C>") << defaults;
        // Only the exact text 1 turns a flag on. "1 ", " 1", "true" and an empty leaf all leave it
        // false.
        QTest::newRow("flags need exactly 1")
            << QByteArray("<C><lastinternet><enable_internet>1 </enable_internet><enable_update>true</enable_update>"
                          "<enable_jump_field_tables> 1</enable_jump_field_tables>"
                          "<Double_Click_Auto_Size></Double_Click_Auto_Size></lastinternet></C>")
            << defaults;
        // Flag leaves count only inside lastinternet. The same names at the root or under lastlang
        // are ignored.
        QTest::newRow("flags outside their group") << QByteArray(
            "<C><enable_internet>1</enable_internet><lastlang><enable_update>1</enable_update></lastlang></C>")
                                                   << defaults;
    }
    void read()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Settings, expected);
        QCOMPARE(parseSettings(xml), expected);
    }

    // A name from the file becomes a path part; one that leaves its folder is not taken.
    void unsafeNames_data()
    {
        // Refused names read back as an empty project name and as English for the language. The
        // rows cover ".." and "." as whole names, any slash or backslash, and a tab or other
        // control character.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expectedProject");
        QTest::addColumn<QString>("expectedLanguage");
        QTest::newRow("plain names") << "Plant"
                                     << "Italiano"
                                     << "Plant"
                                     << "Italiano";
        QTest::newRow("parent folder") << ".."
                                       << ".."
                                       << ""
                                       << "English";
        QTest::newRow("current folder") << "."
                                        << "."
                                        << ""
                                        << "English";
        QTest::newRow("slash") << "../other"
                               << "../../etc/x"
                               << ""
                               << "English";
        QTest::newRow("backslash") << "a\\b"
                                   << "..\\x"
                                   << ""
                                   << "English";
        QTest::newRow("control character") << "a\tb"
                                           << "En\x01"
                                           << ""
                                           << "English";
    }
    void unsafeNames()
    {
        QFETCH(QString, project);
        QFETCH(QString, language);
        QFETCH(QString, expectedProject);
        QFETCH(QString, expectedLanguage);
        Settings in;
        in.Project_Name = project;
        in.Language = language;
        // The refusal is observed only after a write-then-parse round trip, so this test holds
        // whichever of the two applies it.
        const Settings out = parseSettings(settingsToXml(in));
        QCOMPARE(out.Project_Name, expectedProject);
        QCOMPARE(out.Language, expectedLanguage);
    }

    // Exact bytes: fixed element order, no declaration and no whitespace. &, < and > are escaped,
    // and false flags are written as 0.
    void writeLayout()
    {
        const Settings s = make("Plant <1> & 2", "192.168.2.10", "Italiano", true, false, false, true);
        QCOMPARE(settingsToXml(s),
                 QByteArray("<Conf_Settings><lastproj><projectname>Plant &lt;1&gt; &amp; 2</projectname></lastproj>"
                            "<lastipadd><ipaddress>192.168.2.10</ipaddress></lastipadd>"
                            "<lastlang><language>Italiano</language></lastlang>"
                            "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
                            "<enable_jump_field_tables>0</enable_jump_field_tables>"
                            "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
    }

    // Window sizes: written after the flags, read back; a damaged leaf is dropped alone.
    void windowSizes_data()
    {
        QTest::addColumn<QByteArray>("leaves");
        QTest::addColumn<QSize>("expected");
        // TFOpenConf's 400x300 is always present alongside the leaf under test. A leaf with no x,
        // a negative part, a part too large or letters gives QSize(), the default value() returns,
        // which means it is absent.
        QTest::newRow("kept") << QByteArray("<TFLoRaWAN_Gateway>950x600</TFLoRaWAN_Gateway>") << QSize(950, 600);
        QTest::newRow("no x") << QByteArray("<TFLoRaWAN_Gateway>950</TFLoRaWAN_Gateway>") << QSize();
        QTest::newRow("negative") << QByteArray("<TFLoRaWAN_Gateway>-5x600</TFLoRaWAN_Gateway>") << QSize();
        QTest::newRow("huge") << QByteArray("<TFLoRaWAN_Gateway>950x99999999</TFLoRaWAN_Gateway>") << QSize();
        QTest::newRow("not a number") << QByteArray("<TFLoRaWAN_Gateway>axb</TFLoRaWAN_Gateway>") << QSize();
    }
    void windowSizes()
    {
        QFETCH(QByteArray, leaves);
        QFETCH(QSize, expected);
        const Settings read = parseSettings("<Conf_Settings><windowsizes><TFOpenConf>400x300</TFOpenConf>" + leaves
                                            + "</windowsizes></Conf_Settings>");
        QCOMPARE(read.Window_Sizes.value(QStringLiteral("TFOpenConf")), QSize(400, 300));
        QCOMPARE(read.Window_Sizes.value(QStringLiteral("TFLoRaWAN_Gateway")), expected);
        // Writing what was read and parsing it again must give the same Settings, so a dropped
        // leaf stays dropped and the good one survives.
        QCOMPARE(parseSettings(settingsToXml(read)), read);
    }

    // The folder of the last device file: written only once there is one, after the rest.
    void deviceFileFolder()
    {
        Settings s = make("P", "10.0.0.1", "English", false, false, false, false);
        const QByteArray without = settingsToXml(s);
        // With deviceFileFolder empty, no lastdevicefolder element is written at all.
        QVERIFY(!without.contains("lastdevicefolder"));
        s.deviceFileFolder = QString::fromUtf8("/home/tecnico/Liste & impianti \xC3\xA8");
        const QByteArray with = settingsToXml(s);
        // Once set, the folder comes last, after lastinternet. & is escaped and the non-ASCII
        // UTF-8 bytes come out unchanged.
        QVERIFY(with.endsWith("</lastinternet><lastdevicefolder><folder>/home/tecnico/Liste &amp; impianti "
                              "\xC3\xA8</folder></lastdevicefolder></Conf_Settings>"));
        QCOMPARE(parseSettings(with), s);
        QCOMPARE(parseSettings(without).deviceFileFolder, QString());
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::settingsFileName());
        // No file yet, so reading gives the default Settings.
        QCOMPARE(readSettings(path), Settings());

        const Settings s = make(QString::fromUtf8("Impianto \xC3\xA8"), "10.1.1.1", "Italiano", false, true, true,
                                false);
        QVERIFY(writeSettings(path, s).ok);
        QCOMPARE(readSettings(path), s);

        // Nothing changed: the file is rewritten with the same bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        f.close();
        // Writing back exactly what was read must reproduce the file byte for byte.
        QVERIFY(writeSettings(path, readSettings(path)).ok);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first);
    }

    // A folder, a FIFO or a file too large in the file's place: the
    // defaults, and an error that names it.
    void unreadableFileGivesDefaultsAndAnError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("fifo") << "fifo"
                              << "it is a FIFO, not a file";
        QTest::newRow("too large") << "large"
                                   << QStringLiteral("it has %1 bytes, more than the %2 allowed")
                                          .arg(kMaxSettingsFileBytes + 1)
                                          .arg(kMaxSettingsFileBytes);
    }
    void unreadableFileGivesDefaultsAndAnError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::settingsFileName());
        if (kind == QLatin1String("fifo")) {
            // A POSIX FIFO with mode 0600. Opening it for reading would wait for a writer, so this
            // case can only finish if the FIFO is refused without waiting on it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile f(path);
            // resize makes a file one byte past kMaxSettingsFileBytes. One byte over the limit is
            // enough to be refused.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(kMaxSettingsFileBytes + 1));
        }
        Status st;
        QCOMPARE(readSettings(path, &st), Settings());
        // The error names both the path and the reason, in the form "Cannot read <path>: <why>".
        QCOMPARE(st.error, QStringLiteral("Cannot read %1: %2").arg(path, why));
        // The status starts out failed, so the check after the call shows that reading a missing
        // file resets it to ok rather than leaving it alone.
        Status missing = Status::Fail(QStringLiteral("not reset"));
        QCOMPARE(readSettings(dir.filePath(QStringLiteral("none.xml")), &missing), Settings());
        QVERIFY(missing.ok);
    }

    void writeFailureIsReported()
    {
        QTemporaryDir dir;
        // The folder "missing" does not exist, so the write fails. Only a non-empty error text is
        // required.
        const Status st = writeSettings(dir.filePath(QStringLiteral("missing/") + ProjectLayout::settingsFileName()),
                                        Settings());
        QVERIFY(!st.ok);
        QVERIFY(!st.error.isEmpty());
    }

    void stateRoundTrip()
    {
        QTemporaryDir dir;
        AppState state;
        // The settings file goes into the program folder set here, as the QFile::exists check
        // afterwards confirms.
        state.setProgramFolder(dir.path());
        state.Project_Name = QStringLiteral("P1");
        // Project_Path is set, but it is never compared after loading.
        state.Project_Path = QStringLiteral("ignored");
        state.Last_IP_Address = QStringLiteral("172.16.0.1");
        state.Enable_Update = true;
        QVERIFY(Save_Setting(state).ok);
        QVERIFY(QFile::exists(dir.filePath(ProjectLayout::settingsFileName())));

        AppState back;
        back.setProgramFolder(dir.path());
        QVERIFY(Load_Setting(back).ok);
        QCOMPARE(back.Project_Name, QStringLiteral("P1"));
        QCOMPARE(back.Last_IP_Address, QStringLiteral("172.16.0.1"));
        // Language was never set, so it loads as English, and Enable_Internet stays false.
        QCOMPARE(back.Language, QStringLiteral("English"));
        QVERIFY(back.Enable_Update);
        QVERIFY(!back.Enable_Internet);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
