/*
 * Drives the main window's Btn_CreateBin button and its Update_Device method against a temporary
 * program folder. It checks which message boxes appear, whether the two bank image files are
 * written, and whether the update dialog opens. MessageRecorder collects every box the window
 * shows, and FakeBoot replaces the update dialog through setBootDialog so that each opening is
 * only counted. Every test first creates the project "Plant", because the bank paths and the
 * settings files are read from the app state that this creation fills in.
 */
#include "ProjectFixture.h"

#include "MessageRecorder.h"
#include "TempProgramFolder.h"
#include "core/app/AppState.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/Projects.h"
#include "ui/app/TFTessaroneFirmWare.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {
// Stands in for the update dialog: counts how often it is shown.
class FakeBoot : public QDialog {
public:
    // Number of exec calls; it is never reset, so within one test it counts every opening since
    // setBootDialog.
    int shown = 0;
    // Returns Rejected at once instead of running a modal event loop, so a click on the button
    // never blocks the test.
    int exec() override
    {
        ++shown;
        return QDialog::Rejected;
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, which is why the absence of a file is
    // checked with QFile::exists instead.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name)
{
    // Reference files are looked up under golden/ inside the folder named by the KX_TEST_DATA
    // environment variable.
    return QDir(QString::fromLocal8Bit(qgetenv("KX_TEST_DATA"))).filePath(QStringLiteral("golden/") + name);
}
} // namespace

// Step 4 of the main window builds and writes both images before the update dialog.
class TestUpdateDevice : public QObject {
    Q_OBJECT
private slots:
    void stepFour()
    {
        TempProgramFolder folder;
        MessageRecorder boxes;
        TFTessaroneFirmWare window(folder.path());
        FakeBoot boot;
        window.setBootDialog(&boot);
        // The later steps take ParGen_File, LoRaWAN_Gateway_File and Project_Path from the app
        // state that this call fills in.
        QCOMPARE(Create_Project(appState(), QStringLiteral("Plant")).entry, -1);
        const AppState& s = appState();
        QVERIFY(QFile::copy(golden(ProjectLayout::parGenFileName()), s.ParGen_File));
        QVERIFY(QFile::copy(golden(ProjectLayout::loRaWANGatewayFileName()), s.LoRaWAN_Gateway_File));
        const QString bank1 = ProjectLayout::bank1File(s.Project_Path);
        const QString bank2 = ProjectLayout::bank2File(s.Project_Path);
        // bank1 is given stale content so the test can tell whether a refused build overwrote it.
        ProjectFixture::write(bank1, QStringLiteral("old"));

        // The golden files hold values their editors refuse: the check's message, nothing built.
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("Error Serial!! Two Stop Bits can be selected only with None Parity"));
        QCOMPARE(boot.shown, 0);
        QCOMPARE(readAll(bank1), QByteArray("old"));
        QVERIFY(!QFile::exists(bank2));

        // Settings the dialog accepts: both images, then the update dialog.
        boxes.clear();
        // The dialog's default settings replace the golden ones, and the gateway file is removed,
        // so the build has nothing left to refuse.
        QVERIFY(ParGenFile::write(s.ParGen_File, ParGenForm()));
        QVERIFY(QFile::remove(s.LoRaWAN_Gateway_File));
        // The reference images are built from the same project files before the click, so the
        // window's output must equal them byte for byte.
        ImageBuilder expected;
        QVERIFY(expected.Build(s.Project_Path));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(boot.shown, 1);
        QCOMPARE(readAll(bank1), expected.bank1());
        QCOMPARE(readAll(bank2), expected.bank2());

        // A broken project file: the error's text, no file touched, no update dialog.
        ProjectFixture::write(s.LoRaWAN_Gateway_File,
                              QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable=\"Y\"/>"
                                             "</LoRaWAN_Devices_List></LoRaWAN_Gateway>"));
        // bank2 now holds the image from the previous click; overwriting it with a marker shows
        // whether this failed attempt writes anything.
        ProjectFixture::write(bank2, QStringLiteral("previous"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().kind, MessageService::Kind::Error);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("DeviceEUI")), qPrintable(boxes.lastText()));
        // This is still 1, the opening from the successful click, because the counter carries over
        // between the steps.
        QCOMPARE(boot.shown, 1);
        // bank1 keeps the image from the successful click, so a refused attempt leaves both banks
        // exactly as they were.
        QCOMPARE(readAll(bank1), expected.bank1());
        QCOMPARE(readAll(bank2), QByteArray("previous"));
    }

    // A new configuration whose Set Communication was never saved: told what
    // to do, nothing built, no update dialog.
    void incompleteConfigurationRefused_data()
    {
        // Each row pairs a project state with the catalogue entry whose text must be shown for it.
        QTest::addColumn<bool>("withDevices");
        QTest::addColumn<int>("entry");
        QTest::newRow("new configuration") << false << 1701;
        QTest::newRow("devices but no settings") << true << 1700;
    }
    void incompleteConfigurationRefused()
    {
        QFETCH(bool, withDevices);
        QFETCH(int, entry);
        TempProgramFolder folder;
        MessageRecorder boxes;
        TFTessaroneFirmWare window(folder.path());
        FakeBoot boot;
        window.setBootDialog(&boot);
        QCOMPARE(Create_Project(appState(), QStringLiteral("Plant")).entry, -1);
        // Saving an empty device list creates the gateway file while Set Communication stays
        // unsaved, which is the second row's state.
        if (withDevices)
            QVERIFY(Save_Configuration(appState().LoRaWAN_Gateway_File, LoRaDeviceList()));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().kind, MessageService::Kind::Error);
        // The message must equal the catalogue text for the row's entry exactly, not merely
        // contain it.
        QCOMPARE(boxes.lastText(), appState().catalogue.text(entry));
        QCOMPARE(boot.shown, 0);
        QVERIFY(!QFile::exists(ProjectLayout::bank1File(appState().Project_Path)));
        QVERIFY(!QFile::exists(ProjectLayout::bank2File(appState().Project_Path)));
    }

    void unwritableFile()
    {
        TempProgramFolder folder;
        MessageRecorder boxes;
        TFTessaroneFirmWare window(folder.path());
        FakeBoot boot;
        window.setBootDialog(&boot);
        QCOMPARE(Create_Project(appState(), QStringLiteral("Plant")).entry, -1);
        QVERIFY(ParGenFile::write(appState().ParGen_File, ParGenForm()));
        // A directory created where bank1's file should go makes writing that file fail, while the
        // settings themselves are acceptable.
        QVERIFY(QDir().mkpath(ProjectLayout::bank1File(appState().Project_Path)));
        // Called directly rather than through the button; the single message must name the file
        // that could not be written.
        window.Update_Device();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.lastText().contains(ProjectLayout::bank1FileName()), qPrintable(boxes.lastText()));
        QCOMPARE(boot.shown, 0);
    }
};

QTEST_MAIN(TestUpdateDevice)
#include "tst_update_device.moc"
