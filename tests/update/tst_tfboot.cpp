#include "ui/update/TFBoot.h"

#include "core/app/AppState.h"
#include "core/common/XmlFile.h"
#include "core/net/EchoClient.h"
#include "core/update/UpdateJob.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

// A device on a script: each request answers, stays silent or cannot be sent;
// the last step repeats once the script has run out.
class ScriptedEcho final : public EchoClient {
public:
    enum Step { Reply, Silent, Fail };

    explicit ScriptedEcho(QList<int> steps)
        : m_steps(std::move(steps))
    {
    }

    int requests = 0;
    QStringList hosts;
    std::function<void()> duringRequest;

protected:
    Status echo(int& bytesReceived) override
    {
        const int step = m_steps.value(requests, m_steps.last());
        ++requests;
        hosts << host();
        if (duringRequest)
            duringRequest();
        bytesReceived = 0;
        switch (step) {
        case Reply:
            bytesReceived = 8 + packetSize();
            return Status::Ok();
        case Fail:
            return Status::Fail(QStringLiteral("cannot send"));
        }
        // Silent: the whole receive time-out passes, as with a real socket.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < receiveTimeout()) {
            QThread::msleep(10);
            waitTick();
        }
        return Status::Ok();
    }

private:
    QList<int> m_steps;
};

// A program folder with the stand-in updater, a recorder for the boxes and the dialog.
struct Fixture {
    TempProgramFolder folder;
    MessageRecorder boxes;
    TFBoot dialog;

    Fixture()
    {
        AppState& s = appState();
        s.Project_Path = QDir::toNativeSeparators(folder.path() + QStringLiteral("/PROJECTS/Site"));
        const QString updater = updaterProgramPath(s.Exe_Path);
        QFile::copy(QStringLiteral(KX_FAKE_UPDATER), updater);
        QFile::setPermissions(updater, QFile::permissions(QStringLiteral(KX_FAKE_UPDATER)));
    }

    template <typename W>
    W* find(const char* name) const
    {
        return dialog.findChild<W*>(QString::fromLatin1(name));
    }
    QLineEdit* ip(int i) const { return find<QLineEdit>(qPrintable(QStringLiteral("E_IP%1").arg(i))); }
    QStringList fields() const { return {ip(1)->text(), ip(2)->text(), ip(3)->text(), ip(4)->text()}; }
    void setFields(const QStringList& parts) const
    {
        for (int i = 0; i < 4; ++i)
            ip(i + 1)->setText(parts[i]);
    }
    QString jobFile() const { return updateJobFilePath(appState().Exe_Path); }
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
        return QTest::qWaitForWindowActive(&dialog);
    }
    void typeIntoFocus(const QString& keys) const
    {
        for (QChar c : keys)
            QTest::keyClick(dialog.focusWidget(), c.toLatin1());
    }
};

} // namespace

class TestTFBoot : public QObject {
    Q_OBJECT

private slots:
    void showsEthernetLayout();
    void textsFollowCatalogueAtEveryShow();
    void dotWalksTheFields();
    void dotStaysWhenNextFieldIsDisabled();
    void addressFieldsTakeDigitsOnly();
    void restoresLastChoices_data();
    void restoresLastChoices();
    void answeringDeviceStartsUpdater();
    void checkOutcomes_data();
    void checkOutcomes();
    void unusableAddressWithRealClient();
    void buttonsDisabledWhileChecking();
    void choicesShownAgainAtNextOpening();
};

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
    QVERIFY(f.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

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
    c.setText(1620, keep);
    QCOMPARE(f.find<QPushButton>("Btn_Update")->text(), QStringLiteral("Go"));
}

void TestTFBoot::dotWalksTheFields()
{
    Fixture f;
    appState().Last_IP_Address.clear();
    QVERIFY(f.open());
    QCOMPARE(f.dialog.focusWidget(), f.ip(1));
    f.typeIntoFocus(QStringLiteral("192.168.2.205"));
    QCOMPARE(f.fields(), (QStringList{"192", "168", "2", "205"}));
    QCOMPARE(f.dialog.focusWidget(), f.ip(4));
    // The last field has nowhere to go, and takes no dot either.
    f.typeIntoFocus(QStringLiteral("."));
    QCOMPARE(f.dialog.focusWidget(), f.ip(4));
    QCOMPARE(f.ip(4)->text(), QStringLiteral("205"));
}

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
    QCOMPARE(f.ip(2)->text(), QString());
}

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

void TestTFBoot::restoresLastChoices_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("shown");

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
    s.Update_Option = 2;
    s.Read_Back = false;
    QVERIFY(f.open());
    QCOMPARE(f.fields(), shown);
    QCOMPARE(f.find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
    QVERIFY(!f.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    QCOMPARE(f.dialog.focusWidget(), f.ip(1));
}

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
    QTest::mouseClick(f.find<QPushButton>("Btn_Update"), Qt::LeftButton);
    QVERIFY2(t.elapsed() < 4500, QByteArray::number(t.elapsed())); // two replies, not the full 5 s

    QVERIFY2(f.boxes.boxes.isEmpty(), qPrintable(f.boxes.lastText()));
    const AppState& s = appState();
    QCOMPARE(s.Last_IP_Address, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.Update_Option, 2);
    QCOMPARE(s.Read_Back, false);
    QCOMPARE(f.updaterStarts(), QStringList{"started job=yes args=[]"});

    pugi::xml_document job;
    QVERIFY(loadXmlFile(f.jobFile(), job));
    const pugi::xml_node root = job.child("Ethernet_Update");
    QCOMPARE(xmlText(root.child("IP_Address_Dev")), QStringLiteral("127.0.0.1"));
    const pugi::xml_node first = root.child("Operations").child("Operation");
    QVERIFY(xmlText(first.child("Ope_FileName")).endsWith(QDir::toNativeSeparators("/bin/bank1.bin")));
    QCOMPARE(xmlText(first.child("Ope_Read_Back")), QStringLiteral("0"));
    QVERIFY(f.dialog.isVisible());
}

void TestTFBoot::checkOutcomes_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("minRequests");
    QTest::addColumn<int>("maxRequests");

    const int none = -1;
    const int warning = int(MessageService::Kind::Warning);
    const int error = int(MessageService::Kind::Error);
    using S = ScriptedEcho;
    QTest::newRow("answers twice") << QList<int>{S::Reply} << true << none << "" << 2 << 2;
    QTest::newRow("silent once, then answers") << QList<int>{S::Silent, S::Reply} << true << none << "" << 3 << 3;
    QTest::newRow("never answers") << QList<int>{S::Silent} << false << warning << "Device Not Found!" << 10 << 14;
    QTest::newRow("answers once, then stops")
        << QList<int>{S::Reply, S::Silent} << false << warning << "Device Not Found!" << 10 << 14;
    QTest::newRow("cannot send") << QList<int>{S::Fail} << false << error << "Error!!! Check the Ip Address" << 1 << 1;
    QTest::newRow("silent, then cannot send")
        << QList<int>{S::Silent, S::Fail} << false << warning << "Device Not Found!" << 2 << 2;
}

void TestTFBoot::checkOutcomes()
{
    QFETCH(QList<int>, script);
    QFETCH(bool, updated);
    QFETCH(int, boxKind);
    QFETCH(QString, boxText);
    QFETCH(int, minRequests);
    QFETCH(int, maxRequests);

    Fixture f;
    ScriptedEcho device(script);
    f.dialog.setEchoClient(&device);
    appState().Last_IP_Address = QStringLiteral("10.1.1.1");
    QVERIFY(f.open());
    f.setFields({"10", "2", "3", "4"});

    QElapsedTimer t;
    t.start();
    QTest::mouseClick(f.find<QPushButton>("Btn_Update"), Qt::LeftButton);
    const qint64 took = t.elapsed();

    QVERIFY2(device.requests >= minRequests && device.requests <= maxRequests, QByteArray::number(device.requests));
    QCOMPARE(device.hosts.first(), QStringLiteral("10.2.3.4"));
    QCOMPARE(device.receiveTimeout(), 400);
    QCOMPARE(device.packetSize(), 1024);
    if (minRequests > 3) // silent to the end: the whole 5 s pass
        QVERIFY2(took >= 5000 && took < 7000, QByteArray::number(took));
    if (updated) {
        QVERIFY(f.boxes.boxes.isEmpty());
        QCOMPARE(appState().Last_IP_Address, QStringLiteral("10.2.3.4"));
        QVERIFY(QFile::exists(f.jobFile()));
        QCOMPARE(f.updaterStarts().size(), 1);
    } else {
        QCOMPARE(f.boxes.boxes.size(), 1);
        QCOMPARE(int(f.boxes.boxes[0].kind), boxKind);
        QCOMPARE(f.boxes.boxes[0].text, boxText);
        QCOMPARE(appState().Last_IP_Address, QStringLiteral("10.1.1.1"));
        QVERIFY(!QFile::exists(f.jobFile()));
        QVERIFY(f.updaterStarts().isEmpty());
    }
}

void TestTFBoot::unusableAddressWithRealClient()
{
    Fixture f;
    appState().Last_IP_Address = QStringLiteral("10.1.1.1");
    QVERIFY(f.open());
    f.setFields({"127", "0", "0", "300"});
    QTest::mouseClick(f.find<QPushButton>("Btn_Update"), Qt::LeftButton);
    QCOMPARE(f.boxes.boxes.size(), 1);
    QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(f.boxes.boxes[0].text, QStringLiteral("Error!!! Check the Ip Address"));
    QCOMPARE(appState().Last_IP_Address, QStringLiteral("10.1.1.1"));
    QVERIFY(!QFile::exists(f.jobFile()));
}

void TestTFBoot::buttonsDisabledWhileChecking()
{
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Reply});
    f.dialog.setEchoClient(&device);
    QVERIFY(f.open());
    auto* update = f.find<QPushButton>("Btn_Update");
    auto* cancel = f.find<QPushButton>("Btn_Cancel");
    QList<bool> enabledDuringCheck;
    device.duringRequest = [&] {
        enabledDuringCheck << update->isEnabled() << cancel->isEnabled();
        QTest::mouseClick(update, Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    QTest::mouseClick(update, Qt::LeftButton);

    QCOMPARE(enabledDuringCheck, QList<bool>(4, false));
    QCOMPARE(device.requests, 2);
    QCOMPARE(f.updaterStarts().size(), 1);
    QVERIFY(f.dialog.isVisible());
    QVERIFY(update->isEnabled());
    QVERIFY(cancel->isEnabled());
}

void TestTFBoot::choicesShownAgainAtNextOpening()
{
    Fixture f;
    ScriptedEcho device({ScriptedEcho::Reply});
    f.dialog.setEchoClient(&device);
    QVERIFY(f.open());
    f.setFields({"127", "0", "0", "5"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    QTest::mouseClick(f.find<QPushButton>("Btn_Update"), Qt::LeftButton);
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

QTEST_MAIN(TestTFBoot)
#include "tst_tfboot.moc"
