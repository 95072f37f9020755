/*
 * Checks that a configuration folder without saved communication settings is refused. The refusal
 * is checked first through the two check functions and then through the check, build and update
 * commands run as a separate program. fill builds the three folder states, and each expectation is
 * a catalogue entry number, with -1 meaning no fault. For the commands, the folder's file list is
 * taken before and after the run to show that a refusal writes nothing.
 */
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/ProjectChecks.h"
#include "core/texts/Catalogue.h"

#include "CliRun.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Nothing leaves the folder empty, OnlyDevices writes only the gateway device file, and
// OnlySettings writes only the ParGen file.
enum class Holds { Nothing, OnlyDevices, OnlySettings };

void fill(const QString& project, Holds holds)
{
    if (holds == Holds::OnlyDevices) {
        LoRaDeviceList list;
        // Even an empty list is saved to the file. The expected entries show that its presence
        // changes the refusal from kErrNotAConfiguration to kErrSetCommunicationNotSaved.
        QVERIFY(Save_Configuration(ProjectLayout::loRaWANGatewayFile(project), list).ok);
    }
    if (holds == Holds::OnlySettings)
        QVERIFY(ParGenFile::write(ProjectLayout::parGenFile(project), ParGenForm()).ok);
}

// Every file under the folder, so that a refusal can be seen to write nothing.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are included so that a dot-file written by a command would still appear in the
    // comparison. The list is sorted so that iteration order cannot make two equal trees differ.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// A fresh catalogue with the default texts gives the message the command is expected to print,
// independent of any state in this process.
QString text(int entry)
{
    Catalogue texts;
    texts.Fill_Default_Texts();
    return texts.text(entry);
}
} // namespace

// A configuration is built and sent only once Set Communication has been
// saved: the defaults of a missing ParGen.xml cannot work on a gateway.
class TestProjectGate : public QObject {
    Q_OBJECT
private slots:
    void incompleteConfigurations_data()
    {
        QTest::addColumn<Holds>("holds");
        QTest::addColumn<int>("entry");
        // The -1 in the last row means no fault at all, matching the branch below that maps an
        // absent fault to -1.
        QTest::newRow("empty folder") << Holds::Nothing << kErrNotAConfiguration;
        QTest::newRow("devices but no settings") << Holds::OnlyDevices << kErrSetCommunicationNotSaved;
        QTest::newRow("settings saved") << Holds::OnlySettings << -1;
    }
    void incompleteConfigurations()
    {
        QFETCH(Holds, holds);
        QFETCH(int, entry);
        QTemporaryDir project;
        fill(project.path(), holds);

        const auto fault = checkProjectComplete(project.path());
        // checkProjectComplete returns nothing when the folder is complete. checkProjectFiles can
        // return a result without a failed check, hence the extra test of full->check.
        QCOMPARE(fault ? fault->check->entry : -1, entry);
        // The full check refuses the same way before anything else.
        const auto full = checkProjectFiles(project.path());
        QCOMPARE(full && full->check ? full->check->entry : -1, entry);
    }

    void commandsRefuseAndWriteNothing_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<Holds>("holds");
        QTest::addColumn<int>("entry");
        // update gets the loopback address, so even a run that got past the gate would only reach
        // this machine.
        const QList<QStringList> commands{{QStringLiteral("check")},
                                          {QStringLiteral("build")},
                                          {QStringLiteral("update"), QStringLiteral("--address=127.0.0.1")}};
        for (const QStringList& c : commands) {
            // There are two rows per command, six in all. The settings-saved state has no row here
            // because the checks find no fault in it.
            QTest::addRow("%s, empty folder", qPrintable(c.first())) << c << Holds::Nothing << kErrNotAConfiguration;
            QTest::addRow("%s, no settings", qPrintable(c.first()))
                << c << Holds::OnlyDevices << kErrSetCommunicationNotSaved;
        }
    }
    void commandsRefuseAndWriteNothing()
    {
        QFETCH(QStringList, command);
        QFETCH(Holds, holds);
        QFETCH(int, entry);
        QTemporaryDir project;
        fill(project.path(), holds);
        // The bin folder is made beforehand so that any build output would have a place to land
        // and would show up in the second file list.
        QVERIFY(QDir().mkpath(ProjectLayout::binFolder(project.path())));
        const QStringList before = filesUnder(project.path());

        // The folder path is appended after the command's own arguments, so for update it follows
        // --address.
        const ProcessRun r = runCli(command + QStringList{project.path()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errText(), text(entry) + QLatin1Char('\n'));
        QCOMPARE(r.out, QByteArray());
        // No images, no update log: nothing built and nothing sent.
        QCOMPARE(filesUnder(project.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestProjectGate)
#include "tst_project_gate.moc"
