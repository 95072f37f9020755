// Step 4 end to end against the gateway emulator on a loopback address: the
// main window builds the images, the update dialog checks the device with
// ICMP, writes the job and starts the real Ethernet_Update beside the
// program, which writes the images into the emulator's memory.
#include "GatewaySimProcess.h"
#include "JobFixture.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"
#include "core/app/AppState.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/projects/Projects.h"
#include "core/update/UpdateJob.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/update/TFBoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// QVERIFY and QCOMPARE return only from this helper, so a failed open or short write is recorded
// as a failure while the calling test carries on to its next step.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}
// What the success message says was written for each option.
QString written(int option)
{
    // The option is the index set on CB_Update_Options and must be 0, 1 or 2; for example, option
    // 1 gives "firmware written".
    return QStringList{"firmware and configuration written", "firmware written", "configuration written"}.at(option);
}
} // namespace

// Two data-driven tests that write real images into the emulator: one drives the update dialog
// alone, the other starts from the main window.
class TestUpdaterStep4 : public QObject {
    Q_OBJECT
private slots:
    void updatesTheEmulator_data();
    void updatesTheEmulator();
    void mainWindowBuildsAndUpdates_data();
    void mainWindowBuildsAndUpdates();
};

// The same index chooses the combo box entry, the expected success text and the expected regions:
// 0 writes all three images, 1 only the firmware, 2 only the two banks.
void TestUpdaterStep4::updatesTheEmulator_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("firmware + configuration") << 0;
    QTest::newRow("firmware") << 1;
    QTest::newRow("configuration") << 2;
}

// The images are placed by hand, so only the dialog, the updater it starts and the emulator take
// part; the result is judged from the message box, the stored address and the emulator's memory.
void TestUpdaterStep4::updatesTheEmulator()
{
    QFETCH(int, option);
    TempProgramFolder folder;
    MessageRecorder boxes;
    AppState& s = appState();

    // The program folder as delivered: the updater beside the program, the firmware in MASTER.
    const QString updater = updaterProgramPath(s.Exe_Path);
    // KX_UPDATER_EXE is the built updater; copying it to updaterProgramPath(s.Exe_Path) puts it
    // where the dialog starts it, and giving the copy the source's permissions keeps it
    // executable.
    QVERIFY(QFile::copy(QStringLiteral(KX_UPDATER_EXE), updater));
    QFile::setPermissions(updater, QFile::permissions(QStringLiteral(KX_UPDATER_EXE)));
    // The same array is later compared byte for byte with the emulator's 0x08000.bin region.
    const QByteArray firmware = testBytes(30000, 11);
    writeFile(ProjectLayout::firmwareFile(s.Master_Path), firmware);

    // The open configuration with the images step 4 has just written.
    s.Project_Name = QStringLiteral("Site");
    s.Project_Path = QDir(s.Projects_Path).filePath(QStringLiteral("Site"));
    QVERIFY(QDir().mkpath(ProjectLayout::binFolder(s.Project_Path)));
    // Both banks are kept in memory so that they can be compared with the 0x07000.bin and
    // 0x80000.bin regions.
    const QByteArray bank1 = sealedParameterBlock(12);
    const QByteArray bank2 = testBytes(9700, 13);
    writeFile(ProjectLayout::bank1File(s.Project_Path), bank1);
    writeFile(ProjectLayout::bank2File(s.Project_Path), bank2);

    // The emulator is started first because its address is needed to fill the dialog.
    GatewaySimProcess sim;
    QVERIFY(sim.start());

    TFBoot dialog;
    dialog.show();
    const QStringList parts = sim.address().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        dialog.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))->setText(parts[i]);
    dialog.findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(option);
    dialog.findChild<QCheckBox*>(QStringLiteral("CB_Update_Option_Read_Back"))->setChecked(true);
    // The spy is made before the click so updateEnded cannot be missed; wait() runs the event loop
    // for up to 60 s while the updater works.
    QSignalSpy ended(&dialog, &TFBoot::updateEnded);
    dialog.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->click();
    QVERIFY(ended.wait(60000));

    // When the last box is catalogue text 1637, the test is skipped rather than failed; boxes is
    // checked for emptiness first so lastText() is never asked of an empty list.
    if (!boxes.boxes.isEmpty() && boxes.lastText() == s.catalogue.text(1637))
        QSKIP("ICMP echo is not permitted here");
    // Exactly one box of kind Information is expected: a warning, or a second box, fails the test.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Information);
    QCOMPARE(boxes.lastText(), QStringLiteral("Update completed on %1: %2.").arg(sim.address(), written(option)));
    QCOMPARE(s.Last_IP_Address, sim.address());
    // The emulator is stopped and checked before its regions and output are read.
    QVERIFY(sim.stop());

    // QMap keeps its keys sorted, so keys() of the expected and written regions compare in the
    // same order.
    QMap<QString, QByteArray> want;
    if (option != 2)
        want.insert(QStringLiteral("0x08000.bin"), firmware);
    if (option != 1) {
        want.insert(QStringLiteral("0x07000.bin"), bank1);
        want.insert(QStringLiteral("0x80000.bin"), bank2);
    }
    // Comparing key lists first catches an extra region, such as firmware written for option 2,
    // which the per-region loop alone would miss.
    QCOMPARE(sim.regions().keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(sim.regions().value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" differs")));
    // A single "jump to application" means the device was started once, after the writes.
    QCOMPARE(sim.output().count(QLatin1String("jump to application")), 1);
}

void TestUpdaterStep4::mainWindowBuildsAndUpdates_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("firmware + configuration") << 0;
    QTest::newRow("firmware") << 1;
    QTest::newRow("configuration") << 2;
}

// The whole road from the step 4 button: build, ICMP, job, updater, emulator.
void TestUpdaterStep4::mainWindowBuildsAndUpdates()
{
    QFETCH(int, option);
    TempProgramFolder folder;
    MessageRecorder boxes;
    TFTessaroneFirmWare window(folder.path());
    TFBoot boot;
    window.setBootDialog(&boot);
    AppState& s = appState();

    const QString updater = updaterProgramPath(s.Exe_Path);
    QVERIFY(QFile::copy(QStringLiteral(KX_UPDATER_EXE), updater));
    QFile::setPermissions(updater, QFile::permissions(QStringLiteral(KX_UPDATER_EXE)));
    const QByteArray firmware = testBytes(25000, 21);
    writeFile(ProjectLayout::firmwareFile(s.Master_Path), firmware);

    // A configuration with the communication settings as the dialog saves them.
    QCOMPARE(Create_Project(s, QStringLiteral("Site")).entry, -1);
    // A default ParGenForm is written to s.ParGen_File; if the write fails, the Status error text
    // is shown.
    const Status saved = ParGenFile::write(s.ParGen_File, ParGenForm());
    QVERIFY2(saved.ok, qPrintable(saved.error));

    GatewaySimProcess sim;
    QVERIFY(sim.start());
    // This flag shows that the timer lambda really ran inside the modal dialog; if Update_Device
    // returned without showing it, the QVERIFY below fails.
    bool clicked = false;
    // Update_Device shows the dialog modally: act inside it, then close it.
    QTimer::singleShot(0, &boot, [&] {
        const QStringList parts = sim.address().split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            boot.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))->setText(parts[i]);
        boot.findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(option);
        boot.findChild<QCheckBox*>(QStringLiteral("CB_Update_Option_Read_Back"))->setChecked(true);
        // The update runs aside; the dialog is closed once it has ended.
        QObject::connect(&boot, &TFBoot::updateEnded, &boot, &TFBoot::reject);
        boot.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->click();
        clicked = true;
    });
    // Blocks until the dialog is rejected after updateEnded.
    window.Update_Device();
    QVERIFY(clicked);
    if (!boxes.boxes.isEmpty() && boxes.lastText() == s.catalogue.text(1637))
        QSKIP("ICMP echo is not permitted here");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.lastText(), QStringLiteral("Update completed on %1: %2.").arg(sim.address(), written(option)));
    QVERIFY(sim.stop());

    // A file that cannot be opened reads as an empty array, so a missing bank shows up as a failed
    // size check rather than an error.
    auto readFile = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The banks are read only after the run, so the comparison uses exactly what the window built
    // and the updater sent.
    const QByteArray bank1 = readFile(ProjectLayout::bank1File(s.Project_Path));
    const QByteArray bank2 = readFile(ProjectLayout::bank2File(s.Project_Path));
    // The test expects bank 1 to be 2048 bytes; for bank 2 it checks only that it is not empty.
    QCOMPARE(bank1.size(), 2048);
    QVERIFY(!bank2.isEmpty());
    QMap<QString, QByteArray> want;
    if (option != 2)
        want.insert(QStringLiteral("0x08000.bin"), firmware);
    if (option != 1) {
        want.insert(QStringLiteral("0x07000.bin"), bank1);
        want.insert(QStringLiteral("0x80000.bin"), bank2);
    }
    QCOMPARE(sim.regions().keys(), want.keys());
    for (auto it = want.begin(); it != want.end(); ++it)
        QVERIFY2(sim.regions().value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" differs")));

    // The attempt is on record with what was written.
    const QStringList log = QString::fromUtf8(readFile(ProjectLayout::updateLogFile(s.Project_Path)))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops the trailing newline, so exactly one logged line means one attempt.
    QCOMPARE(log.size(), 1);
    QStringList images;
    // The digest is written as lowercase hex, matching the form expected in the log.
    const auto sha = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    };
    // The images follow the fixed fields in the order firmware, bank1, bank2, and only those
    // written for the option appear.
    if (option != 2)
        images << QStringLiteral("Duz48E21.sim=sha256:") + sha(firmware);
    if (option != 1)
        images << QStringLiteral("bank1.bin=sha256:") + sha(bank1) << QStringLiteral("bank2.bin=sha256:") + sha(bank2);
    // Fields are tab-separated, and mid(1) leaves the first field unchecked; for option 1 the rest
    // is address, "option=firmware", "read-back=yes", "result=ok" and one Duz48E21.sim entry.
    QCOMPARE(log[0].split(QLatin1Char('\t')).mid(1),
             QStringList({QStringLiteral("address=") + sim.address(),
                          QStringLiteral("option=") + QStringList{"both", "firmware", "configuration"}.at(option),
                          QStringLiteral("read-back=yes"), QStringLiteral("result=ok")})
                 + images);
}

// QTEST_MAIN is used because both tests create widgets.
QTEST_MAIN(TestUpdaterStep4)
#include "tst_updater_step4.moc"
