/*
 * Widget tests of TFBoot, the dialog that updates a device over Ethernet. Each test builds a
 * Fixture, which makes a temporary program folder with the updater program copied from
 * KX_FAKE_UPDATER, a firmware file in MASTER, a recorder for message boxes and the dialog, and
 * then drives the dialog through its widgets' object names. Tests that call use() send the
 * reachability check's requests to a ScriptedEcho and its clock, so the check ends without real
 * waiting; the others use the dialog's own client. An update runs on its own thread: startUpdate
 * returns at once, waitForEnd waits for updateEnded, and RequestGate holds the first echo request
 * so the dialog can be looked at mid-run. The updater's ending is set through
 * fake_updater_mode.txt and each start it makes is read back from updater_starts.txt.
 */
#include "ui/update/TFBoot.h"

#include "MessageRecorder.h"
#include "ScriptedEcho.h"
#include "TempProgramFolder.h"
#include "core/app/AppState.h"
#include "core/common/ProjectLayout.h"
#include "core/common/XmlFile.h"
#include "core/net/EchoClient.h"
#include "core/update/DeviceUpdate.h"
#include "core/update/UpdateJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {

// Holds the update's thread inside an echo request until the test lets it go.
struct RequestGate {
    // Counts requests entering the hook; atomic because the update's thread increments it while
    // the test polls it from the GUI thread.
    std::atomic<int> reached = 0;
    // Starts with no permits, so acquire blocks until the test calls release.release().
    QSemaphore release;

    void holdFirst(ScriptedEcho& device)
    {
        // Post-increment makes only the first request, which sees 0, block; every later one passes
        // straight through.
        device.duringRequest = [this] {
            if (reached++ == 0)
                release.acquire();
        };
    }
};

// A program folder with the stand-in updater, a recorder for the boxes and the dialog.
struct Fixture {
    TempProgramFolder folder;
    MessageRecorder boxes;
    TFBoot dialog;

    Fixture()
    {
        AppState& s = appState();
        // Project folder inside the temporary program folder, in native separators as the program
        // stores paths.
        s.Project_Path = QDir::toNativeSeparators(folder.path() + QStringLiteral("/PROJECTS/Site"));
        QDir().mkpath(s.Project_Path);
        // The updater goes where the program looks for it, derived from Exe_Path; the permissions
        // are copied too so the copy stays executable.
        const QString updater = updaterProgramPath(s.Exe_Path);
        QFile::copy(QStringLiteral(KX_FAKE_UPDATER), updater);
        QFile::setPermissions(updater, QFile::permissions(QStringLiteral(KX_FAKE_UPDATER)));
        // A non-empty firmware by default, so the options that send firmware are not refused
        // unless a test changes it.
        setFirmware("firmware");
    }

    // The firmware file in MASTER; a null array removes it.
    void setFirmware(const QByteArray& bytes) const
    {
        const QString path = ProjectLayout::firmwareFile(appState().Master_Path);
        // Removed first, so a null array leaves it missing, while an empty non-null array writes a
        // zero-length file.
        QFile::remove(path);
        if (bytes.isNull())
            return;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // How the stand-in updater ends: "EXIT_CODE SLEEP_MS [STDERR LINE]".
    void setUpdaterMode(const QString& mode) const
    {
        // Overwritten, not appended, so only the latest mode counts.
        QFile f(QDir(folder.path()).filePath(QStringLiteral("fake_updater_mode.txt")));
        if (f.open(QIODevice::WriteOnly))
            f.write(mode.toUtf8());
    }
    // One entry per non-empty line of update.log; an empty list when the file cannot be opened.
    QStringList logLines() const
    {
        QFile f(ProjectLayout::updateLogFile(appState().Project_Path));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The check asks `device` and reads its clock.
    void use(ScriptedEcho& device)
    {
        dialog.setEchoClient(&device);
        dialog.setWaitClock(&device.clock);
    }

    template <typename W>
    W* find(const char* name) const
    {
        return dialog.findChild<W*>(QString::fromLatin1(name));
    }
    // Address fields are numbered 1 to 4, as in E_IP1 to E_IP4.
    QLineEdit* ip(int i) const { return find<QLineEdit>(qPrintable(QStringLiteral("E_IP%1").arg(i))); }
    QStringList fields() const { return {ip(1)->text(), ip(2)->text(), ip(3)->text(), ip(4)->text()}; }
    // parts must hold four entries, one per field.
    void setFields(const QStringList& parts) const
    {
        for (int i = 0; i < 4; ++i)
            ip(i + 1)->setText(parts[i]);
    }
    // The job file goes under Data_Path, not the project folder.
    QString jobFile() const { return updateJobFilePath(appState().Data_Path); }
    // One entry per updater start; empty when the updater never ran.
    QStringList updaterStarts() const
    {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("updater_starts.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool open()
    {
        dialog.show();
        dialog.activateWindow();
        // True only once the dialog has the active window, which the keyboard tests need for
        // focus.
        return QTest::qWaitForWindowActive(&dialog);
    }
    void typeIntoFocus(const QString& keys) const
    {
        // Each key goes to whatever widget holds focus at that moment, so the focus moves made by
        // a dot are followed.
        for (QChar c : keys)
            QTest::keyClick(dialog.focusWidget(), c.toLatin1());
    }
    // Starts an update with the button; the dialog returns at once.
    void startUpdate() const { QTest::mouseClick(find<QPushButton>("Btn_Update"), Qt::LeftButton); }
    // Waits for the update under way to end.
    bool waitForEnd(int ms = 20000)
    {
        // An update that never started, or has already ended, emits no updateEnded to wait for.
        if (!dialog.updateRunning())
            return true;
        QSignalSpy ended(&dialog, &TFBoot::updateEnded);
        return ended.wait(ms);
    }
    // True when the update ended within the default 20 s.
    bool runUpdate()
    {
        startUpdate();
        return waitForEnd();
    }
    QString status() const { return find<QLabel>("L_Update_Status")->text(); }
};

// An interrupted run: the dialog stays with the result in its status line and
// no box, the log has its one line, and the device's lock is free again.
void checkInterrupted(Fixture& f)
{
    // The dialog must stay open after an interrupted run.
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.status(), QStringLiteral("10.2.3.4: The update was interrupted."));
    QVERIFY2(f.boxes.boxes.isEmpty(), qPrintable(f.boxes.lastText()));
    QCOMPARE(f.logLines().size(), 1);
    QVERIFY2(f.logLines()[0].contains("\tresult=interrupted"), qPrintable(f.logLines()[0]));
    // tryLock(0) succeeds only if the run released the device's lock; it is let go again for later
    // tests.
    QLockFile lock(updateLockPath(QStringLiteral("10.2.3.4")));
    QVERIFY(lock.tryLock(0));
    lock.unlock();
}

} // namespace

class TestTFBoot : public QObject {
    Q_OBJECT

private slots:
    void showsEthernetLayout();
    void textsFollowCatalogueAtEveryShow();
    void longCaptionsWidenTheDialog();
    void dotWalksTheFields();
    void dotStaysWhenNextFieldIsDisabled();
    void addressFieldsTakeDigitsOnly();
    void restoresLastChoices_data();
    void restoresLastChoices();
    void answeringDeviceStartsUpdater();
    void showsCheckResult_data();
    void showsCheckResult();
    void unusableAddressWithRealClient();
    void onlyCancelWhileRunning();
    void stopDuringCheck_data();
    void stopDuringCheck();
    void stopWhileUpdaterRuns();
    void resultStaysWithUpdaterLines();
    void updaterFailureInItalian();
    void choicesShownAgainAtNextOpening();
    void firmwareChecked_data();
    void firmwareChecked();
    void firmwareThatDoesNotFitIsNotSent();
    void updaterResults_data();
    void updaterResults();
    void statusLineFollowsTheRun();
    void unwritableLogDoesNotFailTheUpdate();
    void captionFollowsTheOption_data();
    void captionFollowsTheOption();
    void firmwareLineFollowsMaster();
};

// 449 is the form's width; the height must equal the four shown panels' heights, so the hidden
// serial and search panels take no room.
void TestTFBoot::showsEthernetLayout()
{
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.dialog.width(), 449);
    for (const char* shown : {"P_Title", "P_IP_Address", "P_Options", "P_Button"})
        QVERIFY2(f.find<QWidget>(shown)->isVisible(), shown);
    for (const char* hidden : {"P_Serial", "P_Eth_Search"})
        QVERIFY2(!f.find<QWidget>(hidden)->isVisible(), hidden);
    int height = 0;
    for (const char* part : {"P_Title", "P_IP_Address", "P_Options", "P_Button"})
        height += f.find<QWidget>(part)->height();
    QCOMPARE(f.dialog.height(), height);
    // Read-back starts checked.
    QVERIFY(f.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

// Entry 1620 of the catalogue supplies the Btn_Update caption.
void TestTFBoot::textsFollowCatalogueAtEveryShow()
{
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
    auto* options = f.find<QComboBox>("CB_Update_Options");
    QCOMPARE(options->count(), 3);
    QCOMPARE(options->itemText(2), QStringLiteral("Configuration"));
    QCOMPARE(f.find<QPushButton>("Btn_Update")->text(), QStringLiteral("Execute Update Firmware"));

    f.dialog.hide();
    Catalogue& c = appState().catalogue;
    const QString keep = c.text(1620);
    c.setText(1620, QStringLiteral("Go"));
    QVERIFY(f.open());
    // Restored before the compare, so the caption shown proves the text was read at opening, not
    // afterwards.
    c.setText(1620, keep);
    QCOMPARE(f.find<QPushButton>("Btn_Update")->text(), QStringLiteral("Go"));
}

// The whole catalogue is copied and put back, with Set_Lang re-applying it, so later tests get the
// default texts.
void TestTFBoot::longCaptionsWidenTheDialog()
{
    Fixture f;
    QVERIFY(f.open());
    auto* update = f.find<QPushButton>("Btn_Update");
    Catalogue& c = appState().catalogue;
    const Catalogue keep = c;
    c.setText(1620, QStringLiteral("Esegui l'aggiornamento del firmware e della configurazione del dispositivo"));
    // A language change while the dialog is up re-fits it at once.
    f.dialog.Set_Lang();
    QVERIFY2(f.dialog.width() > 449, QByteArray::number(f.dialog.width()));
    QVERIFY(update->sizeHint().width() <= update->width());
    // And so does the next opening; short texts bring back the form's width.
    f.dialog.hide();
    QVERIFY(f.open());
    QVERIFY(update->sizeHint().width() <= update->width());
    c = keep;
    f.dialog.Set_Lang();
    QCOMPARE(f.dialog.width(), 449);
}

// With no last address the fields start from the dialog's own defaults, and the focus starts on
// E_IP1.
void TestTFBoot::dotWalksTheFields()
{
    Fixture f;
    appState().Last_IP_Address.clear();
    QVERIFY(f.open());
    QCOMPARE(f.dialog.focusWidget(), f.ip(1));
    // Each dot moves the focus to the next field instead of being typed.
    f.typeIntoFocus(QStringLiteral("192.168.2.205"));
    QCOMPARE(f.fields(), (QStringList{"192", "168", "2", "205"}));
    QCOMPARE(f.dialog.focusWidget(), f.ip(4));
    // The last field has nowhere to go, and takes no dot either.
    f.typeIntoFocus(QStringLiteral("."));
    QCOMPARE(f.dialog.focusWidget(), f.ip(4));
    QCOMPARE(f.ip(4)->text(), QStringLiteral("205"));
}

// Letters, dashes and blanks are dropped one keystroke at a time.
void TestTFBoot::addressFieldsTakeDigitsOnly()
{
    Fixture f;
    appState().Last_IP_Address.clear();
    QVERIFY(f.open());
    f.ip(1)->clear();
    f.typeIntoFocus(QStringLiteral("1a- 2x34"));
    QCOMPARE(f.ip(1)->text(), QStringLiteral("123"));
    // Pasted text is held to the same rule.
    f.ip(2)->clear();
    f.ip(2)->insert(QStringLiteral("9z"));
    // An insert with any bad character is refused whole: the field stays empty, not "9".
    QCOMPARE(f.ip(2)->text(), QString());
}

// With E_IP3 disabled the dot is dropped and the focus stays in E_IP2, so the "7" typed after it
// joins "1" there.
void TestTFBoot::dotStaysWhenNextFieldIsDisabled()
{
    Fixture f;
    appState().Last_IP_Address.clear();
    QVERIFY(f.open());
    f.ip(3)->setEnabled(false);
    f.typeIntoFocus(QStringLiteral("10.1.7"));
    QCOMPARE(f.dialog.focusWidget(), f.ip(2));
    QCOMPARE(f.fields(), (QStringList{"10", "17", "0", "0"}));
}

// Last_IP_Address is split as Split_IP_Address does; an address it refuses leaves the fields as
// they were before opening.
void TestTFBoot::restoresLastChoices_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("shown");

    // Set in the fields before opening, so a refused last address leaves these showing.
    const QStringList untouched{"1", "2", "3", "4"};
    QTest::newRow("valid address") << "10.0.0.30" << QStringList{"10", "0", "0", "30"};
    QTest::newRow("blanks around parts") << " 10 .0. 0.30 " << QStringList{"10", "0", "0", "30"};
    QTest::newRow("octet out of range") << "10.0.0.300" << untouched;
    QTest::newRow("too few parts") << "10.0.0" << untouched;
    QTest::newRow("empty") << "" << untouched;
}

void TestTFBoot::restoresLastChoices()
{
    QFETCH(QString, last);
    QFETCH(QStringList, shown);

    Fixture f;
    f.setFields({"1", "2", "3", "4"});
    AppState& s = appState();
    s.Last_IP_Address = last;
    // The saved option and read-back choice must also come back at opening.
    s.Update_Option = 2;
    s.Read_Back = false;
    QVERIFY(f.open());
    QCOMPARE(f.fields(), shown);
    QCOMPARE(f.find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
    QVERIFY(!f.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    QCOMPARE(f.dialog.focusWidget(), f.ip(1));
}

// Uses the dialog's real echo client against the local machine, so it needs that host to answer
// echo requests.
void TestTFBoot::answeringDeviceStartsUpdater()
{
#ifdef Q_OS_WIN
    QSKIP("no ICMP echo on this platform");
#endif
    Fixture f;
    QVERIFY(f.open());
    f.setFields({"127", "0", "0", "1"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);

    QElapsedTimer t;
    t.start();
    QVERIFY(f.runUpdate());
    // Two replies end the check well before its 5 s limit.
    QVERIFY2(t.elapsed() < 4500, QByteArray::number(t.elapsed())); // two replies, not the full 5 s

    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Information);
    // The success box names the address and what option 2 wrote.
    QCOMPARE(f.boxes.boxes[0].text, QStringLiteral("Update completed on 127.0.0.1: configuration written."));
    const AppState& s = appState();
    // The choices of a successful update become the saved ones.
    QCOMPARE(s.Last_IP_Address, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.Update_Option, 2);
    QCOMPARE(s.Read_Back, false);
    // It speaks our language, and its window goes to the middle of our screen.
    const QPoint centre = f.dialog.screen()->availableGeometry().center();
    // The start line records that a job file was found and the arguments: the catalogue's language
    // and the centre of the available area of the dialog's screen.
    QCOMPARE(f.updaterStarts(), QStringList{QStringLiteral("started job=yes args=[--language=English,--centre=%1,%2]")
                                                .arg(centre.x())
                                                .arg(centre.y())});

    // The job file's Ethernet_Update root carries the device address and the operations; the first
    // one names the bank1 image in the bin folder, in native separators.
    pugi::xml_document job;
    QVERIFY(loadXmlFile(f.jobFile(), job));
    const pugi::xml_node root = job.child("Ethernet_Update");
    QCOMPARE(xmlText(root.child("IP_Address_Dev")), QStringLiteral("127.0.0.1"));
    const pugi::xml_node first = root.child("Operations").child("Operation");
    const QString bank1 = QDir::toNativeSeparators(
        QStringLiteral("/%1/%2").arg(ProjectLayout::binFolderName(), ProjectLayout::bank1FileName()));
    QVERIFY(xmlText(first.child("Ope_FileName")).endsWith(bank1));
    // Read-back was unchecked, so the operation asks for none.
    QCOMPARE(xmlText(first.child("Ope_Read_Back")), QStringLiteral("0"));
    QVERIFY(f.dialog.isVisible());
}

// The request counts are those of the reachability check: two replies, 13 silent requests up to
// the time limit, or one failed send.
void TestTFBoot::showsCheckResult_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("boxText");

    const int info = int(MessageService::Kind::Information);
    const int warning = int(MessageService::Kind::Warning);
    const int error = int(MessageService::Kind::Error);
    using S = ScriptedEcho;
    QTest::newRow("answers") << QList<int>{S::Reply} << 2 << info
                             << "Update completed on 10.2.3.4: firmware and configuration written.";
    // Not found says what to look at.
    QTest::newRow("never answers") << QList<int>{S::Silent} << 13 << warning
                                   << "Device Not Found!\nCheck the address, the cable, that the device is powered "
                                      "and that this computer is in its network.";
    QTest::newRow("cannot send") << QList<int>{S::Fail} << 1 << error << "Error!!! Check the Ip Address";
}

void TestTFBoot::showsCheckResult()
{
    QFETCH(QList<int>, script);
    QFETCH(int, requests);
    QFETCH(int, boxKind);
    QFETCH(QString, boxText);

    Fixture f;
    ScriptedEcho device(script);
    f.use(device);
    // A different saved address shows whether the run replaced it; only a successful update does.
    appState().Last_IP_Address = QStringLiteral("10.1.1.1");
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    QVERIFY(f.runUpdate());

    // The check ran on the dialog's clock: as many requests as its limit allows.
    QCOMPARE(device.requests, requests);
    QCOMPARE(device.hosts.first(), QStringLiteral("10.2.3.4"));
    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(int(f.boxes.boxes[0].kind), boxKind);
    QCOMPARE(f.boxes.boxes[0].text, boxText);
    const bool updated = boxKind == int(MessageService::Kind::Information);
    QCOMPARE(appState().Last_IP_Address, updated ? QStringLiteral("10.2.3.4") : QStringLiteral("10.1.1.1"));
    QCOMPARE(QFile::exists(f.jobFile()), updated);
    QCOMPARE(f.updaterStarts().size(), updated ? 1 : 0);
}

// The fields take "300", so the address reaches the real client and fails there with the same box
// as a failed send.
void TestTFBoot::unusableAddressWithRealClient()
{
    Fixture f;
    appState().Last_IP_Address = QStringLiteral("10.1.1.1");
    QVERIFY(f.open());
    f.setFields({"127", "0", "0", "300"});
    QVERIFY(f.runUpdate());
    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(f.boxes.boxes[0].text, QStringLiteral("Error!!! Check the Ip Address"));
    // A refused address is neither saved nor written into a job.
    QCOMPARE(appState().Last_IP_Address, QStringLiteral("10.1.1.1"));
    QVERIFY(!QFile::exists(f.jobFile()));
}

// While the update runs only Cancel is there to press; a second Update does nothing.
void TestTFBoot::onlyCancelWhileRunning()
{
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Reply});
    RequestGate gate;
    gate.holdFirst(device);
    f.use(device);
    QVERIFY(f.open());
    auto* update = f.find<QPushButton>("Btn_Update");
    f.startUpdate();
    // Waits until the update's thread is inside its first request.
    QTRY_COMPARE(gate.reached.load(), 1);
    QVERIFY(f.dialog.updateRunning());
    QVERIFY(!update->isEnabled());
    QVERIFY(!f.find<QPushButton>("Btn_Compare")->isEnabled());
    QVERIFY(f.find<QPushButton>("Btn_Cancel")->isEnabled());
    // The click on the disabled button does nothing: after the release the run still makes only
    // its two requests and starts the updater once.
    update->click();
    gate.release.release();
    QVERIFY(f.waitForEnd());

    QCOMPARE(device.requests, 2);
    QCOMPARE(f.updaterStarts().size(), 1);
    QVERIFY(f.dialog.isVisible());
    // Both buttons come back once the run has ended, and the dialog stays open.
    QVERIFY(update->isEnabled());
    QVERIFY(f.find<QPushButton>("Btn_Cancel")->isEnabled());
}

// Every way of stopping must behave the same.
void TestTFBoot::stopDuringCheck_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("window closed") << "close";
}

// Stopping during the reachability check: nothing is started or written but
// the log line, the lock is free again, and the dialog stays to say so.
void TestTFBoot::stopDuringCheck()
{
    QFETCH(QString, how);
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Silent});
    RequestGate gate;
    gate.holdFirst(device);
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    f.startUpdate();
    QTRY_COMPARE(gate.reached.load(), 1);
    // The status line names the address being checked.
    QCOMPARE(f.status(), QStringLiteral("Checking 10.2.3.4…"));
    if (how == QLatin1String("button"))
        QTest::mouseClick(f.find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&f.dialog, Qt::Key_Escape);
    else
        f.dialog.close();
    // The stop shows at once in the status line; Cancel is disabled until the run ends, so a
    // second press cannot close the dialog mid-run.
    QCOMPARE(f.status(), QStringLiteral("Stopping the update…"));
    QVERIFY(!f.find<QPushButton>("Btn_Cancel")->isEnabled());
    // Released only after the stop, so the held first request is the only one.
    gate.release.release();
    QVERIFY(f.waitForEnd());

    QCOMPARE(device.requests, 1);
    checkInterrupted(f);
    // The checks below assume the interrupted state, so a failure above ends the test here.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(f.updaterStarts().isEmpty());
    QVERIFY(!QFile::exists(f.jobFile()));
    // Now Cancel closes the dialog.
    QTest::mouseClick(f.find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    QVERIFY(!f.dialog.isVisible());
}

// Stopping while the updater runs ends it at once, not when it would have ended.
void TestTFBoot::stopWhileUpdaterRuns()
{
    Fixture f;
    // The updater would exit with 0 only after 30000 ms; ending well under 15 s shows it was
    // stopped.
    f.setUpdaterMode(QStringLiteral("0 30000"));
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    QElapsedTimer t;
    t.start();
    f.startUpdate();
    // Waits until the updater has recorded its start.
    QTRY_COMPARE(f.updaterStarts().size(), 1);
    // The status line moves to updating while the updater runs, and Cancel stays usable.
    QCOMPARE(f.status(), QStringLiteral("Updating…"));
    QVERIFY(f.find<QPushButton>("Btn_Cancel")->isEnabled());
    QTest::mouseClick(f.find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    QVERIFY(f.waitForEnd());
    QVERIFY2(t.elapsed() < 15000, QByteArray::number(t.elapsed()));

    checkInterrupted(f);
}

// The result and the updater's last lines stay in the dialog until it is closed.
void TestTFBoot::resultStaysWithUpdaterLines()
{
    Fixture f;
    // The updater exits with code 2 at once and writes that line to its error output.
    f.setUpdaterMode(QStringLiteral("2 0 Update failed: no answer from 10.2.3.4"));
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    auto* lines = f.find<QPlainTextEdit>("M_Updater_Output");
    QVERIFY(!lines->isVisible());
    QVERIFY(f.runUpdate());

    const QString result = QStringLiteral(
        "Update failed on 10.2.3.4.\nThe device did not take the update.\nExit code of the updater: 2");
    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].text, result);
    // Gives queued updates to the status label time to arrive before it is compared.
    QTest::qWait(200);
    QCOMPARE(f.status(), result);
    QVERIFY(lines->isVisible());
    QVERIFY(f.find<QLabel>("L_Updater_Output")->isVisible());
    // The output box holds the updater's own "starting" line followed by its error line.
    QCOMPARE(lines->toPlainText(), QStringLiteral("starting\nUpdate failed: no answer from 10.2.3.4"));
    // Fitted to show it all, not cut.
    QVERIFY(f.find<QLabel>("L_Update_Status")->height() >= f.find<QLabel>("L_Update_Status")->sizeHint().height());

    // The next opening starts clean.
    f.dialog.hide();
    QVERIFY(f.open());
    QCOMPARE(f.status(), QString());
    QVERIFY(!lines->isVisible());
}

// In Italian the box is the catalogue's; the updater's English stays in its lines.
void TestTFBoot::updaterFailureInItalian()
{
    Fixture f;
    Catalogue& c = appState().catalogue;
    QString language = QStringLiteral("Italiano");
    // Puts back the default English texts at scope exit, even when a QVERIFY returns early.
    const auto english = qScopeGuard([&c] { c.Fill_Default_Texts(); });
    // The language name is passed in and out; the check makes sure Italiano was the one loaded.
    QVERIFY(c.Load_Language(QStringLiteral(KX_SHIPPED_LANGUAGE_DIR), language));
    QCOMPARE(language, QStringLiteral("Italiano"));
    f.setUpdaterMode(QStringLiteral("2 0 Update failed: no answer from 10.2.3.4"));
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    QVERIFY(f.runUpdate());

    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(f.boxes.boxes[0].text, QStringLiteral("Aggiornamento non riuscito su 10.2.3.4.\n"
                                                   "Il dispositivo non ha accettato l'aggiornamento.\n"
                                                   "Codice di uscita del programma di aggiornamento: 2"));
    // The caption above the updater's lines comes from the catalogue too.
    QCOMPARE(f.find<QLabel>("L_Updater_Output")->text(),
             QStringLiteral("Ultime righe del programma di aggiornamento:"));
    QVERIFY(f.find<QPlainTextEdit>("M_Updater_Output")->toPlainText().contains("Update failed: no answer"));
}

// The dialog shows the choices of the last update on the next opening.
void TestTFBoot::choicesShownAgainAtNextOpening()
{
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"127", "0", "0", "5"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    QVERIFY(f.runUpdate());
    // With no update running, Cancel closes the dialog.
    QTest::mouseClick(f.find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    QVERIFY(!f.dialog.isVisible());

    // Edits left behind without an update are not what the next opening shows.
    f.setFields({"9", "9", "9", "9"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(0);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(true);
    QVERIFY(f.open());
    QCOMPARE(f.fields(), (QStringList{"127", "0", "0", "5"}));
    QCOMPARE(f.find<QComboBox>("CB_Update_Options")->currentIndex(), 1);
    QVERIFY(!f.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

void TestTFBoot::captionFollowsTheOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("caption");
    // Both options that send firmware share the firmware caption; only Configuration gets its own.
    QTest::newRow("firmware and configuration") << 0 << "Execute Update Firmware";
    QTest::newRow("firmware") << 1 << "Execute Update Firmware";
    QTest::newRow("configuration") << 2 << "Execute Update Configuration";
}

void TestTFBoot::captionFollowsTheOption()
{
    QFETCH(int, option);
    QFETCH(QString, caption);
    Fixture f;
    QVERIFY(f.open());
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(option);
    QCOMPARE(f.find<QPushButton>("Btn_Update")->text(), caption);
}

// The firmware copied into MASTER while the dialog is open shows at once.
void TestTFBoot::firmwareLineFollowsMaster()
{
    Fixture f;
    f.setFirmware(QByteArray());
    QVERIFY(f.open());
    auto* line = f.find<QLabel>("L_Firmware_File");
    // QTRY_COMPARE polls because the line changes some time after the file does, without any
    // action on the dialog.
    QCOMPARE(line->text(), QStringLiteral("Firmware file Duz48E21.sim: missing"));
    f.setFirmware("fw");
    QTRY_COMPARE(line->text(), QStringLiteral("Firmware file Duz48E21.sim: present"));
    f.setFirmware(QByteArray());
    QTRY_COMPARE(line->text(), QStringLiteral("Firmware file Duz48E21.sim: missing"));
}

void TestTFBoot::firmwareChecked_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");

    // A null array removes the firmware file; an empty one leaves a zero-length file, which counts
    // as missing too.
    const QByteArray missing;
    const QByteArray empty("");
    QTest::newRow("both, missing") << 0 << missing << true << "Firmware file Duz48E21.sim: missing";
    QTest::newRow("firmware, missing") << 1 << missing << true << "Firmware file Duz48E21.sim: missing";
    QTest::newRow("both, empty") << 0 << empty << true << "Firmware file Duz48E21.sim: missing";
    // A configuration-only update needs no firmware, so a missing file does not stop it.
    QTest::newRow("configuration, missing") << 2 << missing << false << "Firmware file Duz48E21.sim: missing";
    QTest::newRow("both, present") << 0 << QByteArray("fw") << false << "Firmware file Duz48E21.sim: present";
}

void TestTFBoot::firmwareChecked()
{
    QFETCH(int, option);
    QFETCH(QByteArray, firmware);
    QFETCH(bool, refused);
    QFETCH(QString, shown);

    Fixture f;
    f.setFirmware(firmware);
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    QCOMPARE(f.find<QLabel>("L_Firmware_File")->text(), shown);
    f.setFields({"10", "2", "3", "4"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(option);
    QVERIFY(f.runUpdate());

    QCOMPARE(f.boxes.boxes.size(), 1);
    if (refused) {
        const QString firmwarePath = QDir::toNativeSeparators(ProjectLayout::firmwareFile(appState().Master_Path));
        QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Error);
        QCOMPARE(f.boxes.boxes[0].text,
                 QStringLiteral("The firmware file for the update is missing or empty:\n%1\nPut the firmware delivered "
                                "for the gateway there, or choose \"Configuration\" to update the configuration only.")
                     .arg(firmwarePath));
        // The refusal comes before the check, so no request, no updater start and no job file, but
        // one log line with the path.
        QCOMPARE(device.requests, 0);
        QVERIFY(f.updaterStarts().isEmpty());
        QVERIFY(!QFile::exists(f.jobFile()));
        QCOMPARE(f.logLines().size(), 1);
        QVERIFY2(f.logLines()[0].contains("\tresult=firmware file missing or empty: " + firmwarePath),
                 qPrintable(f.logLines()[0]));
    } else {
        QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Information);
        QCOMPARE(f.updaterStarts().size(), 1);
    }
}

void TestTFBoot::firmwareThatDoesNotFitIsNotSent()
{
    Fixture f;
    // 0x78001 = 491521 bytes, one more than the 491520 that fit from 0x08000 up to the tables at
    // 0x80000.
    f.setFirmware(QByteArray(0x78001, 'f'));
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(0);
    QVERIFY(f.runUpdate());

    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(f.boxes.boxes[0].text,
             QStringLiteral("The update was not started: the firmware file does not fit in the device; it would "
                            "overwrite the LoRaWAN tables at 0x80000.\nDuz48E21.sim: 491521 bytes at "
                            "0x08000-0x80000\nAt most 491520 bytes fit."));
    // A firmware that does not fit is refused before the reachability check, with one log line and
    // nothing sent.
    QCOMPARE(device.requests, 0);
    QVERIFY(f.updaterStarts().isEmpty());
    QVERIFY(!QFile::exists(f.jobFile()));
    QCOMPARE(f.logLines().size(), 1);
    QVERIFY2(f.logLines()[0].contains("\tresult=not sent: Duz48E21.sim: 491521 bytes"), qPrintable(f.logLines()[0]));
}

void TestTFBoot::updaterResults_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("logResult");

    const int info = int(MessageService::Kind::Information);
    const int warning = int(MessageService::Kind::Warning);
    const int error = int(MessageService::Kind::Error);
    // Mode strings follow the fixture's format: exit code, sleep in ms, then an optional error
    // line.
    QTest::newRow("success") << "0 0" << info << "Update completed on 10.2.3.4: firmware and configuration written."
                             << "result=ok";
    QTest::newRow("transfer failed") << "2 0 Update failed: no answer from 10.2.3.4" << error
                                     << "Update failed on 10.2.3.4.\nThe device did not take the update.\n"
                                        "Exit code of the updater: 2"
                                     << "result=updater exit code 2: Update failed: no answer from 10.2.3.4";
    // Exit code 1 gets its own explanation, that nothing was sent to the device.
    QTest::newRow("job refused") << "1 0 Job file: no operations" << error
                                 << "Update failed on 10.2.3.4.\nThe updater refused the job file; nothing was sent "
                                    "to the device.\nExit code of the updater: 1"
                                 << "result=updater exit code 1: Job file: no operations";
    QTest::newRow("failed without a word")
        << "3 0" << error << "Update failed on 10.2.3.4.\nExit code of the updater: 3"
        << "result=updater exit code 3";
    // The updater sleeps 4000 ms against the 1000 ms wait limit set below, so the dialog stops
    // waiting and warns; 1000 ms reads as 1 second.
    QTest::newRow("still running") << "0 4000" << warning
                                   << "10.2.3.4: the updater is still running after 1 seconds; its window shows the "
                                      "result"
                                   << "result=updater still running after 1 s";
}

void TestTFBoot::updaterResults()
{
    QFETCH(QString, mode);
    QFETCH(int, boxKind);
    QFETCH(QString, boxText);
    QFETCH(QString, logResult);

    Fixture f;
    f.setUpdaterMode(mode);
    // Limits how long the dialog waits for the updater to end.
    f.dialog.setUpdaterWaitLimit(1000);
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});
    QVERIFY(f.runUpdate());

    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(int(f.boxes.boxes[0].kind), boxKind);
    QCOMPARE(f.boxes.boxes[0].text, boxText);
    // The status line repeats the box's text.
    QCOMPARE(f.status(), boxText);
    const QStringList log = f.logLines();
    QCOMPARE(log.size(), 1);
    // A log line has eight tab-separated fields: the first is not checked, then address, option,
    // read-back, result, the firmware's hash and the two images' hashes.
    const QStringList fields = log[0].split('\t');
    QVERIFY2(fields.size() == 8, qPrintable(log[0]));
    QCOMPARE(fields.mid(1, 4), (QStringList{"address=10.2.3.4", "option=both", "read-back=yes", logResult}));
    // Fixed because the Fixture always writes the same firmware bytes.
    QCOMPARE(fields[5],
             QStringLiteral("Duz48E21.sim=sha256:c3bf47ea1f4a4a605470313cacb3a44f4a461f68c6faeab07e737610cb5ac835"));
    // The fixture has no images: the job names them all the same.
    QCOMPARE(fields.mid(6), (QStringList{"bank1.bin=sha256:unreadable", "bank2.bin=sha256:unreadable"}));
}

void TestTFBoot::statusLineFollowsTheRun()
{
    Fixture f;
    // The updater takes 600 ms, long enough for the updating status to be seen.
    f.setUpdaterMode(QStringLiteral("0 600"));
    ScriptedEcho device({ScriptedEcho::Reply});
    RequestGate gate;
    gate.holdFirst(device);
    f.use(device);
    QVERIFY(f.open());
    f.setFields({"192", "168", "2", "205"});
    // The status line is empty before any run.
    QCOMPARE(f.status(), QString());

    f.startUpdate();
    QTRY_COMPARE(gate.reached.load(), 1);
    QTRY_COMPARE(f.status(), QStringLiteral("Checking 192.168.2.205…"));
    gate.release.release();
    QTRY_COMPARE(f.status(), QStringLiteral("Updating…"));
    QVERIFY(f.waitForEnd());
    QCOMPARE(f.status(), QStringLiteral("Update completed on 192.168.2.205: firmware and configuration written."));
}

void TestTFBoot::unwritableLogDoesNotFailTheUpdate()
{
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Reply});
    f.use(device);
    // update.log is a folder here: it cannot be appended to.
    QVERIFY(QDir().mkpath(ProjectLayout::updateLogFile(appState().Project_Path)));
    QVERIFY(f.open());
    QVERIFY(f.runUpdate());

    // The update itself succeeds; a warning about the log follows its success box.
    QCOMPARE(f.boxes.boxes.size(), 2);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Information);
    QCOMPARE(f.boxes.boxes[1].kind, MessageService::Kind::Warning);
    QVERIFY2(f.boxes.boxes[1].text.startsWith(QStringLiteral("The update log could not be written:\n")),
             qPrintable(f.boxes.boxes[1].text));
    // The updater still ran once.
    QCOMPARE(f.updaterStarts().size(), 1);
}

// QTEST_MAIN, since the dialog needs a widget application.
QTEST_MAIN(TestTFBoot)
#include "tst_tfboot.moc"
