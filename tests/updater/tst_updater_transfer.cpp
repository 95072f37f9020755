// Ethernet_Update against the gateway emulator, both as separate programs on
// a loopback address: whole jobs, lossy links, a vanishing device, read-back
// faults and refused jobs.
#include "GatewaySimProcess.h"
#include "JobFixture.h"
#include "ScriptedDevice.h"
#include "UpdaterProcess.h"
#include "core/common/ProjectLayout.h"
#include "core/update/UpdateJob.h"
#include "protocol/Message.h"
#include "protocol/Payloads.h"

#include <QFile>
#include <QUdpSocket>
#include <QtTest>

namespace {
// Short time-outs keep the fault cases quick; loopback answers in microseconds.
const QStringList kFast{QStringLiteral("--timeout-ms"), QStringLiteral("40"), QStringLiteral("--attempts"),
                        QStringLiteral("20")};

// Builds "--job <path>" followed by the extra arguments, which default to kFast: a 40 ms time-out
// and 20 attempts.
QStringList jobArgs(const JobFixture& f, const QStringList& extra = kFast)
{
    return QStringList{QStringLiteral("--job"), f.jobPath()} + extra;
}

using Regions = QMap<QString, QByteArray>;

Regions expectedRegions(const JobFixture& f, JobFixture::Option option)
{
    Regions r;
    if (option != JobFixture::Configuration)
        r.insert(QStringLiteral("0x08000.bin"), f.firmware());
    if (option != JobFixture::Firmware) {
        r.insert(QStringLiteral("0x07000.bin"), f.bank1());
        r.insert(QStringLiteral("0x80000.bin"), f.bank2());
    }
    return r;
}

// The key lists are compared first so that a missing or extra region is reported; after that each
// region is compared byte for byte and named on failure.
void compareRegions(const Regions& got, const Regions& want)
{
    QCOMPARE(got.keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" differs")));
}
} // namespace

// The updater and the emulator run as separate processes, so every check uses exit codes, the two
// output streams and the emulator's memory and log.
class TestUpdaterTransfer : public QObject {
    Q_OBJECT
private slots:
    void writesEveryOption_data();
    void writesEveryOption();
    void survivesBadLinks_data();
    void survivesBadLinks();
    void fallsBackToSecondBootPort();
    void strayHelloCannotAbortARun();
    void vanishingDeviceFailsInBoundedTime();
    void unansweredRequestIsSentExactlyTheCap_data();
    void unansweredRequestIsSentExactlyTheCap();
    void deviceRefusals_data();
    void deviceRefusals();
    void refusesBadJobBeforeSending_data();
    void refusesBadJobBeforeSending();
};

// The mode decides how the updater is run: in its window, with --no-window, with --no-window plus
// an offscreen platform, or with every display variable removed.
void TestUpdaterTransfer::writesEveryOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<QString>("mode"); // window (offscreen), console, or no display at all
    QTest::newRow("firmware + configuration, window") << int(JobFixture::FirmwareAndConfiguration) << true << "window";
    QTest::newRow("firmware, console") << int(JobFixture::Firmware) << false << "console";
    QTest::newRow("configuration, no display") << int(JobFixture::Configuration) << true << "nodisplay";
    QTest::newRow("firmware, console with a platform") << int(JobFixture::Firmware) << true << "console-platform";
}

// The job is written through writeUpdateJob, not the fixture's XML, so the updater reads the file
// format that the dialog produces.
void TestUpdaterTransfer::writesEveryOption()
{
    QFETCH(int, option);
    QFETCH(bool, readBack);
    QFETCH(QString, mode);
    JobFixture f;
    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // The job exactly as the update dialog writes it.
    UpdateJob job;
    job.IP_Address_Dev = sim.address();
    job.Update_Option = option;
    job.Read_Back = readBack;
    // Both paths point at the fixture folder, which is where the fixture keeps the firmware and
    // both banks.
    job.Master_Path = f.folder();
    job.Project_Path = f.folder();
    const Status written = writeUpdateJob(f.jobPath(), job);
    QVERIFY2(written.ok, qPrintable(written.error));

    // This starts as a copy of the test's own environment; only the "nodisplay" row changes it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args = jobArgs(f);
    if (mode == QLatin1String("console"))
        args << QStringLiteral("--no-window");
    if (mode == QLatin1String("console-platform"))
        args << QStringLiteral("--no-window") << QStringLiteral("-platform") << QStringLiteral("offscreen");
    // With QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY removed, the updater has no display to
    // use, and it must still finish with exit code 0.
    if (mode == QLatin1String("nodisplay")) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
    }
    // The second argument is the run's time limit in milliseconds; no output callback is needed
    // here.
    const UpdaterRun run = runUpdater(args, 30000, {}, env);
    QVERIFY(sim.stop());
    // Exit code 0 means success; on failure both output streams are printed.
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    compareRegions(sim.regions(), expectedRegions(f, JobFixture::Option(option)));

    // Progress reaches standard output in every mode; the last operation starts the application.
    QVERIFY(run.out.contains(QLatin1String("Operation 1: 100%")));
    QVERIFY(run.out.contains(QLatin1String("Update completed")));
    // The read-back line must appear exactly when read-back was requested.
    QCOMPARE(run.out.contains(QLatin1String("Read-back of")), readBack);
    // Read back once the last file is written: a file written over an earlier one fails the update.
    if (readBack)
        QVERIFY(run.out.indexOf(QLatin1String("Read-back of")) > run.out.indexOf(
                    QStringLiteral("Operation %1: ").arg(expectedRegions(f, JobFixture::Option(option)).size())));
    // The protection code is written at 0x07800 whatever the option.
    QVERIFY(sim.output().contains(
        QStringLiteral("protection code %1 at 0x07800").arg(QLatin1String(kUpdateProtectionCode))));
    // This command at 0x07A00 must appear only when firmware is written, that is, for every option
    // except Configuration.
    QCOMPARE(sim.output().contains(QLatin1String("command 0x02 at 0x07A00")), option != JobFixture::Configuration);
    // The application is started once, and only after the last "complete: ok".
    QCOMPARE(sim.output().count(QLatin1String("jump to application")), 1);
    QVERIFY(sim.output().indexOf(QLatin1String("jump to application"))
            > sim.output().lastIndexOf(QLatin1String("complete: ok")));
}

void TestUpdaterTransfer::survivesBadLinks_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("version"); // agreed with the device
    // The drop and duplicate values are fractions of datagrams that the emulator loses or repeats.
    QTest::newRow("20% lost, 5% repeated, both ways")
        << QStringList{QStringLiteral("--drop"), QStringLiteral("0.2"), QStringLiteral("--duplicate"),
                       QStringLiteral("0.05")}
        << 2;
    // Every answer comes after the first time-out: late and repeated answers must not be mixed up.
    QTest::newRow("answers later than the time-out")
        << QStringList{QStringLiteral("--delay-ms"), QStringLiteral("45")} << 2;
    // Small delays with up to 8 ms of jitter let answers overtake one another, with 5% lost on
    // top.
    QTest::newRow("reordered both ways, some lost")
        << QStringList{QStringLiteral("--delay-ms"), QStringLiteral("2"),      QStringLiteral("--jitter-ms"),
                       QStringLiteral("8"),          QStringLiteral("--drop"), QStringLiteral("0.05")}
        << 2;
    // With --protocol 1 the emulator speaks version 1, so the updater must settle on version 1 and
    // report it.
    QTest::newRow("device of version 1, 20% lost, 5% repeated")
        << QStringList{QStringLiteral("--protocol"), QStringLiteral("1"),           QStringLiteral("--drop"),
                       QStringLiteral("0.2"),        QStringLiteral("--duplicate"), QStringLiteral("0.05")}
        << 1;
}

void TestUpdaterTransfer::survivesBadLinks()
{
    QFETCH(QStringList, faults);
    QFETCH(int, version);
    // The firmware here is 20000 bytes, which is enough chunks for the faults to hit during the
    // transfer.
    JobFixture f(20000, 6000);
    GatewaySimProcess sim;
    // The fault options go straight to the emulator's command line.
    QVERIFY(sim.start(faults));
    f.writeJob(JobFixture::FirmwareAndConfiguration, true, sim.address());
    const UpdaterRun run = runUpdater(jobArgs(f));
    QVERIFY(sim.stop());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Protocol version %1").arg(version)), qPrintable(run.out));
    compareRegions(sim.regions(), expectedRegions(f, JobFixture::FirmwareAndConfiguration));
}

// The emulator is started with --boot-port 0, and the updater is expected to report the boot
// loader on port 2007 and still write the configuration.
void TestUpdaterTransfer::fallsBackToSecondBootPort()
{
    JobFixture f(5000, 3000);
    GatewaySimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--boot-port"), QStringLiteral("0")}));
    f.writeJob(JobFixture::Configuration, true, sim.address());
    const UpdaterRun run = runUpdater(jobArgs(f));
    QVERIFY(sim.stop());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(QLatin1String("Boot loader answers on port 2007")));
    compareRegions(sim.regions(), expectedRegions(f, JobFixture::Configuration));
}

// Once the boot loader has answered, a Hello from a different loopback address is sent to ports
// 2008, 2007 and 10000; the run must still succeed, and the emulator must count the 3 datagrams as
// foreign.
void TestUpdaterTransfer::strayHelloCannotAbortARun()
{
    JobFixture f(100000, 3000);
    GatewaySimProcess sim;
    // Slow answers keep the transfer going while the stray datagrams arrive.
    QVERIFY(sim.start({QStringLiteral("--delay-ms"), QStringLiteral("30")}));
    f.writeJob(JobFixture::Firmware, true, sim.address());
    QUdpSocket stray;
    // A random loopback address gives the stray datagrams a sender other than the updater; port 0
    // lets the system choose the port.
    QVERIFY(stray.bind(QHostAddress(randomLoopbackAddress()), 0));
    bool sent = false;
    // The callback sees the updater's output as it arrives; sent makes the three datagrams go out
    // only once.
    const UpdaterRun run = runUpdater(jobArgs(f), 30000, [&](const QString& out) {
        if (sent || !out.contains(QLatin1String("Boot loader answers")))
            return;
        sent = true;
        const QByteArray hello = encodeMessage({uint8_t(MsgType::Hello), MsgStatus::Ok, 0x5EED, 1, {}});
        for (quint16 port : {2008, 2007, 10000})
            stray.writeDatagram(hello, QHostAddress(sim.address()), port);
    });
    QVERIFY(sent);
    QVERIFY(sim.stop());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    compareRegions(sim.regions(), expectedRegions(f, JobFixture::Firmware));
    // Nothing comes back to the stray socket, so foreign datagrams are not answered.
    QVERIFY(!stray.hasPendingDatagrams());
    QVERIFY2(sim.output().contains(QLatin1String(" 3 foreign")), qPrintable(sim.output()));
}

void TestUpdaterTransfer::vanishingDeviceFailsInBoundedTime()
{
    // A 200000-byte firmware with 1 ms answers keeps operation 1 going long enough to kill the
    // emulator at 20%.
    JobFixture f(200000, 3000);
    GatewaySimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--delay-ms"), QStringLiteral("1")}));
    f.writeJob(JobFixture::Firmware, false, sim.address());
    bool killed = false;
    // 5 transmissions of 40 ms: the updater must give up well within the limit below.
    const UpdaterRun run = runUpdater(jobArgs(f, {QStringLiteral("--timeout-ms"), QStringLiteral("40"),
                                                  QStringLiteral("--attempts"), QStringLiteral("5")}),
                                      10000, [&](const QString& out) {
                                          // The emulator is killed at the first 20% report, and
                                          // killed keeps the kill to one.
                                          if (!killed && out.contains(QLatin1String("Operation 1: 20%"))) {
                                              sim.kill();
                                              killed = true;
                                          }
                                      });
    QVERIFY(killed);
    // finished shows that the updater ended within the 10000 ms limit; exit code 2 is the code
    // these tests expect when a transfer fails, while a refused job gives 1.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("No answer from the device")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("after 5 transmissions")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QLatin1String("Update completed")));
}

void TestUpdaterTransfer::unansweredRequestIsSentExactlyTheCap_data()
{
    QTest::addColumn<int>("attempts");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

// Each row sets the attempt cap, and the count of Unlock requests received must equal it exactly,
// neither one short nor one extra.
void TestUpdaterTransfer::unansweredRequestIsSentExactlyTheCap()
{
    QFETCH(int, attempts);
    // A boot loader that answers HELLO and never the protection code.
    std::atomic<int> unlocks = 0;
    // The scripted device listens on 10000, 2008 and 2007, ignores datagrams that do not decode,
    // counts each Unlock and answers Hello only off port 10000.
    ScriptedDevice device({10000, 2008, 2007}, [&unlocks](QUdpSocket& socket, const QNetworkDatagram& in) {
        Message req;
        if (decodeMessage(in.data(), req) != DecodeError::None)
            return;
        if (req.baseType() == MsgType::Unlock)
            ++unlocks;
        else if (req.baseType() == MsgType::Hello && socket.localPort() != 10000)
            socket.writeDatagram(encodeMessage(req.reply(MsgStatus::Ok, HelloReply{DeviceMode::Boot, 1024}.encode())),
                                 in.senderAddress(), in.senderPort());
    });
    QVERIFY(device.listening());
    JobFixture f(3000, 3000);
    f.writeJob(JobFixture::Firmware, false, device.address());
    const UpdaterRun run = runUpdater(jobArgs(f, {QStringLiteral("--timeout-ms"), QStringLiteral("20"),
                                                  QStringLiteral("--attempts"), QString::number(attempts)}));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("to the protection code after %1 transmissions").arg(attempts)),
             qPrintable(run.err));
    // The pause lets any late retransmission arrive before the count is read.
    QTest::qWait(100);
    QCOMPARE(unlocks.load(), attempts);
}

void TestUpdaterTransfer::deviceRefusals_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("badChecksum");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("language");
    QTest::newRow("read-back differs") << QStringList{QStringLiteral("--corrupt-readback")} << int(JobFixture::Firmware)
                                       << false << "Read-back mismatch at 0x08000" << QString();
    // The firmware is 8000 bytes from 0x08000: its first chunk ends at 0x083FF, the file at 0x09F3F.
    QTest::newRow("read-back differs in a chunk's last byte")
        << QStringList{QStringLiteral("--corrupt-at"), QStringLiteral("0x083FF")} << int(JobFixture::Firmware) << false
        << "Read-back mismatch at 0x083FF" << QString();
    // 8000 bytes is 0x1F40, so the file's last byte is at 0x08000 + 0x1F3F = 0x09F3F.
    QTest::newRow("read-back differs in the file's last byte")
        << QStringList{QStringLiteral("--corrupt-at"), QStringLiteral("0x09F3F")} << int(JobFixture::Firmware) << false
        << "Read-back mismatch at 0x09F3F" << QString();
    // No emulator option is needed here; the fixture breaks bank 1's checksum before the job is
    // written.
    QTest::newRow("parameter block checksum")
        << QStringList{} << int(JobFixture::Configuration) << true << "parameter block checksum wrong" << QString();
    // The emulator is started with another protection code, so it refuses the one the updater
    // sends.
    QTest::newRow("other protection code")
        << QStringList{QStringLiteral("--protection"), QStringLiteral("0x123")} << int(JobFixture::Firmware) << false
        << "protection code refused" << QString();
    // The configurator's language reaches the reasons too, and the status words.
    QTest::newRow("protection code refused, in Italian")
        << QStringList{QStringLiteral("--protection"), QStringLiteral("0x123")} << int(JobFixture::Firmware) << false
        << "Aggiornamento non riuscito: Il dispositivo ha rifiutato il codice di protezione: codice di protezione rifiutato."
        << "Italiano";
    // The Italian row expects the translated read-back reason, with the address kept in the same
    // form.
    QTest::newRow("read-back differs, in Italian")
        << QStringList{QStringLiteral("--corrupt-readback")} << int(JobFixture::Firmware) << false
        << "Rilettura diversa a 0x08000"
        << "Italiano";
}

// Every refusal must end with exit code 2 and the expected reason on standard error, with no
// "Update completed" and no start of the application.
void TestUpdaterTransfer::deviceRefusals()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, option);
    QFETCH(bool, badChecksum);
    QFETCH(QString, message);
    QFETCH(QString, language);
    JobFixture f(8000, 3000);
    if (badChecksum)
        f.breakBank1Checksum();
    GatewaySimProcess sim;
    QVERIFY(sim.start(simArgs));
    f.writeJob(JobFixture::Option(option), true, sim.address());
    QStringList args = jobArgs(f);
    // An empty language passes no --language, so the reason is expected in English.
    if (!language.isEmpty())
        args << QStringLiteral("--language") << language;
    const UpdaterRun run = runUpdater(args);
    QVERIFY(sim.stop());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!run.out.contains(QLatin1String("Update completed")));
    QVERIFY(!sim.output().contains(QLatin1String("jump to application")));
}

// Each row replaces the first occurrence of from in the fixture's job XML with to; an empty to
// deletes it, for example removing "</Operations>" leaves the XML not well-formed.
void TestUpdaterTransfer::refusesBadJobBeforeSending_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("not well-formed") << QByteArray("</Operations>") << QByteArray("") << "not well-formed";
    QTest::newRow("element missing") << QByteArray("<Boot_Port_Sec>2007</Boot_Port_Sec>") << QByteArray("")
                                     << "Boot_Port_Sec is missing";
    QTest::newRow("operation element missing") << QByteArray("<Ope_Bank_Type>1</Ope_Bank_Type>") << QByteArray("")
                                               << "operation 1: element Ope_Bank_Type is missing";
    // Putting a 1 before the address turns a first octet such as 127 into 1127, which is not a
    // valid IPv4 address.
    QTest::newRow("address out of range")
        << QByteArray("<IP_Address_Dev>") << QByteArray("<IP_Address_Dev>1") << "not a valid IPv4 address";
    const QByteArray firmware = ProjectLayout::firmwareFileName().toUtf8();
    // The firmware file name is swapped for a file that is absent, or for empty.sim, which the
    // test creates with no content.
    QTest::newRow("file missing") << firmware << QByteArray("Nothing.sim") << "does not exist";
    QTest::newRow("file empty") << firmware << QByteArray("empty.sim") << "names an empty file";
    // From 0x7F000 only 0x1000 bytes remain before 0x80000, so the fixture's firmware would run
    // into the tables at 0x80000.
    QTest::newRow("firmware reaches the tables")
        << QByteArray("<Ope_Start_Address>0x8000<") << QByteArray("<Ope_Start_Address>0x7F000<")
        << "would reach the LoRaWAN tables at 0x80000";
}

// Sockets bound on all three ports at the address named in the job stand in for the device; a job
// refused with exit code 1 must leave every one of them with no datagram.
void TestUpdaterTransfer::refusesBadJobBeforeSending()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    JobFixture f;
    // Opening the file for writing creates it empty; the temporary QFile closes it at the end of
    // the statement.
    QFile(f.folder() + QStringLiteral("/empty.sim")).open(QIODevice::WriteOnly);

    // Stand in for the device on all three ports: nothing may arrive.
    const QString address = randomLoopbackAddress();
    QList<QUdpSocket*> ports;
    for (quint16 port : {10000, 2008, 2007}) {
        // Each socket is parented to the test object, so one left behind by an early QVERIFY
        // return is freed with that object.
        auto* s = new QUdpSocket(this);
        QVERIFY(s->bind(QHostAddress(address), port));
        ports.append(s);
    }
    QByteArray xml = f.jobXml(JobFixture::Firmware, true, address);
    QVERIFY(xml.contains(from));
    // Only the first occurrence is replaced, and the QVERIFY above makes sure there is one.
    xml.replace(xml.indexOf(from), from.size(), to);
    f.writeJobText(xml);

    const UpdaterRun run = runUpdater(jobArgs(f));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QTest::qWait(100);
    for (QUdpSocket* s : ports) {
        QVERIFY(!s->hasPendingDatagrams());
        delete s;
    }
}

// No widgets are created here, because the updater and the emulator run as their own processes.
QTEST_GUILESS_MAIN(TestUpdaterTransfer)
#include "tst_updater_transfer.moc"
