// Reading and checking the job file before anything is sent.
#include "JobFixture.h"
#include "core/common/ProjectLayout.h"
#include "updater/job/JobReader.h"
#include "updater/run/UpdateRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows that its
// namesake reads with QFETCH, and that test then runs once per row.
class TestUpdaterJob : public QObject {
    Q_OBJECT
private slots:
    void readsTheConfiguratorsJob();
    void resolvesRelativeFileNames();
    void refusesBadJobs_data();
    void refusesBadJobs();
    void refusesFilesThatDoNotFit_data();
    void refusesFilesThatDoNotFit();
    void refusesMissingJobFile();
    void refusesJobFileThatIsNotAFile_data();
    void refusesJobFileThatIsNotAFile();
    void ipv4Addresses_data();
    void ipv4Addresses();
    void leadingZerosAreDecimal();
    void runRefusesImageThatIsNotAFile_data();
    void runRefusesImageThatIsNotAFile();
};

namespace {
// Every callback discards what it is given, so a run can be checked only through UpdateRunner's
// error() and its counters.
class SilentObserver final : public RunObserver {
public:
    void log(const QString&) override {}
    void progress(int, int, int) override {}
    void operationFinished(int, bool) override {}
};
} // namespace

// Reads the fixture's job with firmware and configuration and checks every header field, all of
// the first operation, and only the fields that tell the other two operations apart.
void TestUpdaterJob::readsTheConfiguratorsJob()
{
    JobFixture f;
    f.writeJob(JobFixture::FirmwareAndConfiguration, true, QStringLiteral("192.168.2.205"));
    TransferJob job;
    const Status s = readTransferJob(f.jobPath(), job);
    QVERIFY2(s.ok, qPrintable(s.error));
    QCOMPARE(job.title, QStringLiteral("Tarvex - KX48R21 Ethernet Update"));
    QCOMPARE(job.ipAddress, QStringLiteral("192.168.2.205"));
    QCOMPARE(job.applicationPort, quint16(10000));
    QCOMPARE(job.bootPort, quint16(2008));
    QCOMPARE(job.bootPortSec, quint16(2007));
    QCOMPARE(job.addressProtection, 0x07800u);
    QCOMPARE(job.protection, 0x4B5u);
    QCOMPARE(job.operations.size(), 3);

    const TransferOperation& fw = job.operations[0];
    QVERIFY(fw.protectionEnabled); // empty element: the code is sent
    QVERIFY(!fw.goToBootBefore);
    QVERIFY(fw.ipAddress.isEmpty());
    QCOMPARE(fw.port, quint16(2008));
    QCOMPARE(fw.portSec, quint16(2007));
    // The paths are compared as QFileInfo rather than as strings, so two spellings of the same
    // file still match.
    QCOMPARE(QFileInfo(fw.fileName), QFileInfo(f.firmwarePath()));
    QCOMPARE(fw.startAddress, 0x8000u);
    QCOMPARE(fw.bankType, uint8_t(1));
    QVERIFY(fw.readBack);
    QVERIFY(fw.writeCss);
    QCOMPARE(fw.addressCss, 0x07A00u);
    QCOMPARE(fw.commandCss, uint8_t(2));
    QVERIFY(!fw.writeInternalData);
    QCOMPARE(fw.widAddress, 0x07810u);
    // The length is given because the literal holds zero bytes, and the text would otherwise end
    // at the first of them.
    QCOMPARE(fw.widData, QByteArray("\x00\x00\x00\x01", 4));
    QVERIFY(!fw.goToAppAfter);

    // The operations keep the file's order: the parameter block at 0x07000, then the tables at
    // 0x80000. Only the last of them returns to the application.
    QCOMPARE(job.operations[1].startAddress, 0x07000u);
    QCOMPARE(job.operations[2].startAddress, 0x80000u);
    QVERIFY(!job.operations[1].writeCss);
    QVERIFY(job.operations[2].goToAppAfter);
}

void TestUpdaterJob::resolvesRelativeFileNames()
{
    JobFixture f;
    QByteArray xml = f.jobXml(JobFixture::Firmware, false, QStringLiteral("10.0.0.1"));
    // The fixture's path is looked for in its native spelling. If it did not match, replace would
    // change nothing and the job would still name the file absolutely.
    xml.replace(QDir::toNativeSeparators(f.firmwarePath()).toUtf8(), ProjectLayout::firmwareFileName().toUtf8());
    f.writeJobText(xml);
    TransferJob job;
    const Status s = readTransferJob(f.jobPath(), job);
    QVERIFY2(s.ok, qPrintable(s.error));
    QCOMPARE(QFileInfo(job.operations[0].fileName), QFileInfo(f.firmwarePath()));
}

// Each row turns a valid job into a bad one by replacing every occurrence of from with to, where
// an empty to deletes the text. message is a piece of the error that must be reported.
void TestUpdaterJob::refusesBadJobs_data()
{
    const QByteArray firmware = ProjectLayout::firmwareFileName().toUtf8();
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    // Dropping the closing bracket of the root's start tag breaks the document itself.
    QTest::newRow("not XML") << QByteArray("<Ethernet_Update>") << QByteArray("<Ethernet_Update") << "not well-formed";
    // Both the start and end tags contain this text, so both are renamed: the document stays
    // well-formed and only its root changes.
    QTest::newRow("other root") << QByteArray("Ethernet_Update>") << QByteArray("Update>") << "root element";
    QTest::newRow("other version") << QByteArray("<Version>1000") << QByteArray("<Version>2000")
                                   << "Version holds \"2000\"";
    QTest::newRow("title missing") << QByteArray("<Title>Tarvex - KX48R21 Ethernet Update</Title>") << QByteArray()
                                   << "element Title is missing";
    QTest::newRow("three-part address") << QByteArray("<IP_Address_Dev>192.168.2.205")
                                        << QByteArray("<IP_Address_Dev>192.168.2")
                                        << "IP_Address_Dev is not a valid IPv4";
    QTest::newRow("named address") << QByteArray("<IP_Address_Dev>192.168.2.205")
                                   << QByteArray("<IP_Address_Dev>gateway.local")
                                   << "IP_Address_Dev is not a valid IPv4";
    QTest::newRow("port zero") << QByteArray("<Boot_Port>2008") << QByteArray("<Boot_Port>0")
                               << "Boot_Port is not a valid port";
    // 70000 does not fit in a 16-bit port, so it fails as a number. Port 0, by contrast, parses
    // but is refused as a port.
    QTest::newRow("port too big") << QByteArray("<Application_Port>10000") << QByteArray("<Application_Port>70000")
                                  << "Application_Port is not a valid number";
    QTest::newRow("protection missing") << QByteArray("<Protection>0x4B5</Protection>") << QByteArray()
                                        << "Protections: element Protection is missing";
    QTest::newRow("no operation") << QByteArray("<Operations>") << QByteArray("<Operations><x>")
                                  << "Operations holds no Operation"; // the test empties Operations
    QTest::newRow("operation element missing") << QByteArray("<Ope_WID_Command>0x02</Ope_WID_Command>") << QByteArray()
                                               << "operation 1: element Ope_WID_Command is missing";
    QTest::newRow("bad operation address") << QByteArray("<Ope_IP_Address>") << QByteArray("<Ope_IP_Address>10.0.0.256")
                                           << "Ope_IP_Address is not a valid IPv4";
    QTest::newRow("start not a number") << QByteArray("<Ope_Start_Address>0x8000")
                                        << QByteArray("<Ope_Start_Address>0x80g0")
                                        << "Ope_Start_Address is not a valid number";
    QTest::newRow("negative start") << QByteArray("<Ope_Start_Address>0x8000") << QByteArray("<Ope_Start_Address>-1")
                                    << "Ope_Start_Address is not a valid number";
    // 0x102 is 258, one more than a byte holds with 2 to spare, so the value is refused.
    QTest::newRow("command over a byte") << QByteArray("<Ope_Command_CSS>0x02") << QByteArray("<Ope_Command_CSS>0x102")
                                         << "Ope_Command_CSS is not a valid number";
    QTest::newRow("flag neither 0 nor 1")
        << QByteArray("<Ope_Read_Back>1") << QByteArray("<Ope_Read_Back>yes") << "Ope_Read_Back must be";
    QTest::newRow("data not bytes") << QByteArray("0x00, 0x00, 0x00, 0x01") << QByteArray("0x00, 0x100")
                                    << "Ope_WID_Data is not a list of byte values";
    // One replace switches internal data on and empties its list. The address and command between
    // the two are kept unchanged.
    QTest::newRow("internal data without data")
        << QByteArray(
               "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address><Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>0x00, 0x00, 0x00, 0x01")
        << QByteArray(
               "<Ope_Write_Internal_Data>1</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address><Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>")
        << "Ope_WID_Data is empty";
    // Only the firmware name is removed, which leaves an empty Ope_FileName element.
    QTest::newRow("no file name") << firmware + "</Ope_FileName>" << QByteArray("</Ope_FileName>")
                                  << "Ope_FileName names";
    QTest::newRow("file missing") << firmware << QByteArray("Missing.sim") << "does not exist";
    QTest::newRow("file empty") << firmware << QByteArray("empty.sim") << "names an empty file";
    QTest::newRow("folder, not a file") << firmware << ProjectLayout::binFolderName().toUtf8() << "not a file";
    // 0xFFFFFF00 leaves 256 bytes below 4 GiB, far fewer than the firmware holds.
    QTest::newRow("beyond 4 GiB") << QByteArray("<Ope_Start_Address>0x8000")
                                  << QByteArray("<Ope_Start_Address>0xFFFFFF00") << "does not fit";
}

void TestUpdaterJob::refusesBadJobs()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    JobFixture f;
    // Creates the zero-byte file for the "file empty" row. The QFile is a temporary, so it closes
    // at the end of the statement.
    QFile(QDir(f.folder()).filePath(QStringLiteral("empty.sim"))).open(QIODevice::WriteOnly);
    QByteArray xml = f.jobXml(JobFixture::Firmware, true, QStringLiteral("192.168.2.205"));
    // This row has no text to replace: everything from Operations on is cut and replaced by an
    // empty Operations element and the closing root tag.
    if (QByteArray(QTest::currentDataTag()) == "no operation") {
        xml = xml.left(xml.indexOf("<Operations>")) + "<Operations></Operations></Ethernet_Update>";
    } else {
        // If a row's from no longer matched the fixture, the job would stay valid and the row
        // would fail for the wrong reason, so the match is checked first.
        QVERIFY(xml.contains(from));
        xml.replace(from, to);
    }
    f.writeJobText(xml);
    TransferJob job;
    // A sentinel value: if the reader changed the job before refusing it, the sentinel would be
    // gone.
    job.title = QStringLiteral("untouched");
    const Status s = readTransferJob(f.jobPath(), job);
    QVERIFY(!s.ok);
    QVERIFY2(s.error.contains(message), qPrintable(s.error));
    QVERIFY2(s.error.contains(QLatin1String("Ethernet_Update.xml refused")), qPrintable(s.error));
    QCOMPARE(job.title, QStringLiteral("untouched")); // nothing of a refused job is kept
}

void TestUpdaterJob::refusesFilesThatDoNotFit_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    // 40000 bytes is 0x9C40, so the firmware runs from 0x7F000 to 0x7F000 + 0x9C40 - 1 = 0x88C3F,
    // past the tables at 0x80000.
    QTest::newRow("firmware reaches the tables")
        << QByteArray("<Ope_Start_Address>0x8000<") << QByteArray("<Ope_Start_Address>0x7F000<")
        << "Duz48E21.sim: 40000 bytes at 0x7F000-0x88C3F would reach the LoRaWAN tables at 0x80000";
    // Tables moved to 0x08100 would start inside the firmware, which covers 0x08000 to 0x11C3F.
    QTest::newRow("tables over the firmware")
        << QByteArray("<Ope_Start_Address>0x80000<") << QByteArray("<Ope_Start_Address>0x08100<")
        << "Duz48E21.sim: 40000 bytes at 0x08000-0x11C3F and ";
    // The parameter block moved to 0x80010 lands 16 bytes into the tables.
    QTest::newRow("parameter block over the tables")
        << QByteArray("<Ope_Start_Address>0x07000<") << QByteArray("<Ope_Start_Address>0x80010<")
        << "overlap in the device's memory";
}

void TestUpdaterJob::refusesFilesThatDoNotFit()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    JobFixture f;
    QByteArray xml = f.jobXml(JobFixture::FirmwareAndConfiguration, true, QStringLiteral("192.168.2.205"));
    QVERIFY(xml.contains(from));
    f.writeJobText(xml.replace(from, to));
    TransferJob job;
    const Status s = readTransferJob(f.jobPath(), job);
    QVERIFY(!s.ok);
    QVERIFY2(s.error.contains(message), qPrintable(s.error));
    // A refused job leaves the operation list empty, so no partial list is kept.
    QVERIFY(job.operations.isEmpty());
}

void TestUpdaterJob::refusesMissingJobFile()
{
    TransferJob job;
    // The folder does not exist either, so the reader must report a missing file rather than fail
    // some other way.
    const Status s = readTransferJob(QDir::temp().filePath(QStringLiteral("no-such-folder/Ethernet_Update.xml")), job);
    QVERIFY(!s.ok);
    QVERIFY(s.error.contains(QLatin1String("does not exist")));
}

void TestUpdaterJob::refusesJobFileThatIsNotAFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO") << true; // must not wait for a writer
}

// Opening a FIFO for reading blocks until a writer opens it, so the reader has to see that the
// path is not a regular file before it opens anything.
void TestUpdaterJob::refusesJobFileThatIsNotAFile()
{
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    const QString path = dir.filePath(ProjectLayout::jobFileName());
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    TransferJob job;
    const Status s = readTransferJob(path, job);
    QVERIFY(!s.ok);
    // %1 is used twice, so the path appears both in the refusal and in the reason.
    QCOMPARE(s.error, QStringLiteral("Job file %1 refused: Cannot read %1: it is a %2, not a file")
                          .arg(path, fifo ? QStringLiteral("FIFO") : QStringLiteral("folder")));
}

void TestUpdaterJob::ipv4Addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("usual") << "192.168.2.205" << true;
    // 0 and 255 are the two ends of an octet's range.
    QTest::newRow("edges") << "0.0.0.255" << true;
    // Blanks are trimmed only around the whole address. The rows below show that a blank inside, a
    // sign or a hex octet makes it invalid.
    QTest::newRow("blanks around") << " 127.0.0.1 " << true;
    QTest::newRow("256") << "10.0.0.256" << false;
    QTest::newRow("three parts") << "10.0.0" << false;
    QTest::newRow("five parts") << "10.0.0.1.2" << false;
    QTest::newRow("empty part") << "10..0.1" << false;
    QTest::newRow("sign") << "10.+1.0.1" << false;
    QTest::newRow("hex") << "0x0A.0.0.1" << false;
    QTest::newRow("blank inside") << "10. 0.0.1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpdaterJob::ipv4Addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidIPv4(text), valid);
}

// Each octet is read as decimal and rewritten without its zeros: 010 becomes 10, 000 becomes 0,
// and 002 becomes 2.
void TestUpdaterJob::leadingZerosAreDecimal()
{
    // A socket library would read 010 as octal 8.
    QCOMPARE(canonicalIPv4(QStringLiteral(" 010.000.002.205 ")), QStringLiteral("10.0.2.205"));
    JobFixture f;
    QByteArray xml = f.jobXml(JobFixture::Firmware, false, QStringLiteral("192.168.002.010"));
    // The fixture leaves the operation's address empty; this fills it in so that an operation
    // address is also made canonical.
    xml.replace("<Ope_IP_Address></Ope_IP_Address>", "<Ope_IP_Address>127.0.0.010</Ope_IP_Address>");
    f.writeJobText(xml);
    TransferJob job;
    const Status s = readTransferJob(f.jobPath(), job);
    QVERIFY2(s.ok, qPrintable(s.error));
    QCOMPARE(job.ipAddress, QStringLiteral("192.168.2.10"));
    QCOMPARE(job.operations[0].ipAddress, QStringLiteral("127.0.0.10"));
}

void TestUpdaterJob::runRefusesImageThatIsNotAFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO") << true; // must not wait for a writer
}

// The job was checked when read; its image was replaced before the run reached it.
void TestUpdaterJob::runRefusesImageThatIsNotAFile()
{
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    // The job is built in memory, so no reading of a job file checks the image; only the run
    // itself can find that it is not a file.
    const QString path = dir.filePath(ProjectLayout::bank1FileName());
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    TransferJob job;
    job.ipAddress = QStringLiteral("127.0.0.1");
    TransferOperation op;
    op.fileName = path;
    op.port = 2008;
    op.portSec = 2007;
    job.operations << op;
    SilentObserver observer;
    UpdateRunner runner(job, HostLink::Options{}, observer);
    // The run must fail when it reaches the image. The count of zero datagrams below shows that
    // this happens before anything is sent.
    QVERIFY(!runner.run());
    QCOMPARE(runner.error(), QStringLiteral("Cannot read %1: it is a %2, not a file")
                                 .arg(path, fifo ? QStringLiteral("FIFO") : QStringLiteral("folder")));
    QCOMPARE(runner.datagramsSent(), 0);
}

// Builds main with a QCoreApplication, since none of the tests needs a GUI.
QTEST_GUILESS_MAIN(TestUpdaterJob)
#include "tst_updater_job.moc"
