/*
 * Tests the writer of the update job XML. Each case builds an UpdateJob from a device address, an
 * update option, a read-back flag and the master and project folders, then either writes it to the
 * job file beside the program or builds it in memory. The result is parsed back and every element
 * text is compared in document order. childTexts flattens one level of a node into name/text
 * pairs, and expectedOperation supplies the pairs one operation must carry. The appState() paths
 * are read only after a TempProgramFolder has been created.
 */
#include "core/common/ProjectLayout.h"
#include "core/update/UpdateJob.h"

#include "TempProgramFolder.h"
#include "core/common/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using Texts = QList<QPair<QString, QString>>;

// Element names and texts of `parent`'s children in document order; fails the
// comparison on a child that is not a plain text element.
Texts childTexts(pugi::xml_node parent)
{
    Texts out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        // A child holding an element rather than text is reduced to the "<element>" marker, so
        // this level only checks that it is present and in place; its contents are compared by a
        // separate call.
        if (c.first_child() && c.first_child().type() != pugi::node_pcdata)
            out.append({QString::fromUtf8(c.name()), QStringLiteral("<element>")});
        else
            out.append({QString::fromUtf8(c.name()), xmlText(c)});
    }
    return out;
}

// The enumerator values index the start and bank arrays in expectedOperation and the files array
// in writesEveryElement, so all three must keep this order.
enum Kind { Firmware, Bank1, Bank2 };

// Ope_Write_CSS is "1" only for Firmware, and Ope_GoToApp_After is "1" only when last marks the
// final operation of the job.
Texts expectedOperation(Kind kind, const QString& file, bool readBack, bool last)
{
    // Indexed by kind; for example, Bank2 expects start "0x80000" and bank "2".
    const char* start[] = {"0x8000", "0x07000", "0x80000"};
    const char* bank[] = {"1", "2", "2"};
    return {
        {"Ope_Protection_Enabled", ""},
        {"Ope_GoToBoot_Before", "0"},
        {"Ope_GoToApp_Before", "0"},
        {"Ope_IP_Address", ""},
        {"Ope_Port", "2008"},
        {"Ope_Port_Sec", "2007"},
        {"Ope_Erase_Memory", "0"},
        {"Ope_FileName", file},
        {"Ope_Start_Address", start[kind]},
        {"Ope_Memory_Type", "0"},
        {"Ope_Bank_Type", bank[kind]},
        {"Ope_Read_Back", readBack ? "1" : "0"},
        {"Ope_Write_CSS", kind == Firmware ? "1" : "0"},
        {"Ope_Address_CSS", "0x07A00"},
        {"Ope_Command_CSS", "0x02"},
        {"Ope_Write_Internal_Data", "0"},
        {"Ope_WID_Address", "0x07810"},
        {"Ope_WID_Command", "0x02"},
        {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
        {"Ope_GoToApp_After", last ? "1" : "0"},
    };
}

} // namespace

class TestUpdateJob : public QObject {
    Q_OBJECT

private slots:
    void writesEveryElement_data();
    void writesEveryElement();
    void emptyElementsCarryNoText();
    void secondJobReplacesFirst();
    void updaterBesideProgram();
};

// Option 0 expects Firmware, Bank1 and Bank2 operations in that order, option 1 expects Firmware
// alone and option 2 expects the two banks; each option is run with read back on and off.
void TestUpdateJob::writesEveryElement_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<QList<int>>("kinds");

    const QList<int> all{Firmware, Bank1, Bank2};
    const QList<int> firmware{Firmware};
    const QList<int> configuration{Bank1, Bank2};
    QTest::newRow("firmware+configuration, read back") << 0 << true << all;
    QTest::newRow("firmware+configuration, no read back") << 0 << false << all;
    QTest::newRow("firmware, read back") << 1 << true << firmware;
    QTest::newRow("firmware, no read back") << 1 << false << firmware;
    QTest::newRow("configuration, read back") << 2 << true << configuration;
    QTest::newRow("configuration, no read back") << 2 << false << configuration;
}

void TestUpdateJob::writesEveryElement()
{
    QFETCH(int, option);
    QFETCH(bool, readBack);
    QFETCH(QList<int>, kinds);

    TempProgramFolder folder;
    const QString master = appState().Master_Path;
    const QString project = QDir::toNativeSeparators(
        joinPath(folder.path(), ProjectLayout::projectsFolderName() + QStringLiteral("/Plant 7")));
    // The project path is made native so that the expected file paths, which are joined with
    // QDir::separator(), compare equal to what the job writes.
    UpdateJob job{QStringLiteral("192.168.2.205"), option, readBack, master, project};
    const QString path = updateJobFilePath(appState().Exe_Path);
    // The job file must sit directly inside the Exe_Path folder.
    QCOMPARE(path, appState().Exe_Path + QDir::separator() + ProjectLayout::jobFileName());
    QVERIFY(writeUpdateJob(path, job));

    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The raw bytes must open with the root tag, so no declaration, byte order mark or whitespace
    // may precede it.
    QVERIFY2(raw.readAll().startsWith("<Ethernet_Update>"), "the root element is the first node");

    pugi::xml_document doc;
    QVERIFY(loadXmlFile(path, doc));
    const pugi::xml_node root = doc.first_child();
    QCOMPARE(QString::fromUtf8(root.name()), QStringLiteral("Ethernet_Update"));
    // The root must be the only top-level node.
    QVERIFY(!root.next_sibling());

    const Texts head{
        {"Version", "1000"},
        {"Title", "Tarvex - KX48R21 Ethernet Update"},
        {"IP_Address_Dev", "192.168.2.205"},
        {"Application_Port", "10000"},
        {"Boot_Port", "2008"},
        {"Boot_Port_Sec", "2007"},
        {"Address_Protection", "0x07800"},
        {"Protections", "<element>"},
        {"Operations", "<element>"},
    };
    QCOMPARE(childTexts(root), head);

    const Texts protections = childTexts(root.child("Protections"));
    QCOMPARE(protections.size(), 1);
    QCOMPARE(protections[0].first, QStringLiteral("Protection"));
    // Only the form is fixed: "0x" and exactly three hex digits. The failure message prints the
    // actual text.
    QVERIFY2(QRegularExpression(QStringLiteral("^0x[0-9A-Fa-f]{3}$")).match(protections[0].second).hasMatch(),
             qPrintable(protections[0].second));

    const QString sep = QDir::separator();
    // Indexed by Kind. The firmware image comes from the master folder, and the bank images come
    // from the project's bin folder.
    const QString files[] = {master + sep + ProjectLayout::firmwareFileName(),
                             project + sep + ProjectLayout::binFolderName() + sep + ProjectLayout::bank1FileName(),
                             project + sep + ProjectLayout::binFolderName() + sep + ProjectLayout::bank2FileName()};
    QList<Texts> expected;
    // Only the final entry of kinds gets last = true; for option 2, Bank1 expects
    // Ope_GoToApp_After "0" and Bank2 expects "1".
    for (int i = 0; i < kinds.size(); ++i)
        expected.append(expectedOperation(Kind(kinds[i]), files[kinds[i]], readBack, i == kinds.size() - 1));
    QList<Texts> actual;
    for (pugi::xml_node op = root.child("Operations").first_child(); op; op = op.next_sibling()) {
        QCOMPARE(QString::fromUtf8(op.name()), QStringLiteral("Operation"));
        actual.append(childTexts(op));
    }
    // Sizes are compared first so that the loop below never indexes past the end of expected.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual[i], expected[i]);
}

void TestUpdateJob::emptyElementsCarryNoText()
{
    pugi::xml_document doc;
    // buildUpdateJob fills the document in memory, so no file or program folder is needed.
    buildUpdateJob(UpdateJob{QStringLiteral("10.0.0.1"), 1, true, QStringLiteral("m"), QStringLiteral("p")}, doc);
    const pugi::xml_node op = doc.child("Ethernet_Update").child("Operations").child("Operation");
    for (const char* name : {"Ope_Protection_Enabled", "Ope_IP_Address"}) {
        QVERIFY(op.child(name));
        // An empty element must have no child node at all, not even an empty text node.
        QVERIFY2(!op.child(name).first_child(), name);
    }
}

// The second write must replace the file rather than add to it. The address is the second one, and
// option 1 yields a single operation with read back "0".
void TestUpdateJob::secondJobReplacesFirst()
{
    TempProgramFolder folder;
    const QString path = updateJobFilePath(appState().Exe_Path);
    QVERIFY(
        writeUpdateJob(path, UpdateJob{QStringLiteral("10.0.0.1"), 0, true, QStringLiteral("m"), QStringLiteral("p")}));
    QVERIFY(writeUpdateJob(path,
                           UpdateJob{QStringLiteral("10.0.0.2"), 1, false, QStringLiteral("m"), QStringLiteral("p")}));

    pugi::xml_document doc;
    QVERIFY(loadXmlFile(path, doc));
    const pugi::xml_node root = doc.child("Ethernet_Update");
    QCOMPARE(xmlText(root.child("IP_Address_Dev")), QStringLiteral("10.0.0.2"));
    int operations = 0;
    for (pugi::xml_node op = root.child("Operations").first_child(); op; op = op.next_sibling())
        ++operations;
    QCOMPARE(operations, 1);
    QCOMPARE(xmlText(root.child("Operations").child("Operation").child("Ope_Read_Back")), QStringLiteral("0"));
}

void TestUpdateJob::updaterBesideProgram()
{
#ifdef Q_OS_WIN
    const QString name = ProjectLayout::updaterBaseName() + QStringLiteral(".exe");
#else
    const QString name = ProjectLayout::updaterBaseName();
#endif
    const QString exe = QDir::toNativeSeparators(QStringLiteral("/opt/kx"));
    // The updater is expected directly in the given folder, joined with the native separator, and
    // carries ".exe" only on Windows.
    QCOMPARE(updaterProgramPath(exe), exe + QDir::separator() + name);
}

QTEST_GUILESS_MAIN(TestUpdateJob)
#include "tst_update_job.moc"
