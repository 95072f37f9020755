/*
 * Drives Step 4 through a real click on Btn_CreateBin in the main window. With a fresh project and
 * valid saved forms the click writes the bank1 and bank2 images into the project's bin folder and
 * then shows the TFBoot dialog switched to the Ethernet form with the last address in its fields.
 * With hand-edited values that the checks refuse, it shows exactly one error box, writes no images
 * and never shows the dialog. The dialog is inspected and closed from a zero-delay timer, which
 * runs once an event loop turns inside the click.
 */
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/update/TFBoot.h"

#include "MessageRecorder.h"
#include "TempProgramFolder.h"
#include "core/app/AppState.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/Projects.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Step 4 end to end: the images are written, then the update dialog opens for Ethernet.
class TestStepFour : public QObject {
    Q_OBJECT

private slots:
    void opensUpdateDialogAfterWritingImages();
    void refusedProjectIsNotBuilt_data();
    void refusedProjectIsNotBuilt();
};

void TestStepFour::opensUpdateDialogAfterWritingImages()
{
    TempProgramFolder folder;
    MessageRecorder boxes;
    TFTessaroneFirmWare window(folder.path());
    // The window owns the dialog as its parent and is told to use it for Step 4.
    auto* boot = new TFBoot(&window);
    window.setBootDialog(boot);

    AppState& s = appState();
    QCOMPARE(Create_Project(s, QStringLiteral("Site")).entry, -1);
    // Default parameters and an empty device list give the build valid inputs to write images
    // from.
    QVERIFY(ParGenFile::write(s.ParGen_File, ParGenForm()));
    QVERIFY(Save_Configuration(s.LoRaWAN_Gateway_File, LoRaDeviceList()));
    s.Last_IP_Address = QStringLiteral("10.0.0.30");
    // Set to 0 so that the later check for 1 shows the click chose the Ethernet form.
    boot->Form_Type = 0;

    const QDir bin(QDir(s.Project_Path).filePath(ProjectLayout::binFolderName()));
    bool shown = false;
    bool imagesWritten = false;
    int formType = -1;
    QString address;
    // Runs while the click is still in progress, so it sees the images and the dialog as they are
    // when the dialog is up; reject closes it so the click can return.
    QTimer::singleShot(0, boot, [&] {
        shown = boot->isVisible();
        imagesWritten = bin.exists(ProjectLayout::bank1FileName()) && bin.exists(ProjectLayout::bank2FileName());
        formType = boot->Form_Type;
        QStringList parts;
        // The four address fields joined with dots must give back Last_IP_Address.
        for (const char* name : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"})
            parts << boot->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        address = parts.join('.');
        boot->reject();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);

    // No box at all may appear; on failure the last box's text is printed.
    QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.lastText()));
    QVERIFY(shown);
    QVERIFY(imagesWritten);
    QCOMPARE(formType, 1);
    QCOMPARE(address, QStringLiteral("10.0.0.30"));
}

void TestStepFour::refusedProjectIsNotBuilt_data()
{
    QTest::addColumn<QString>("parGenField");
    QTest::addColumn<QString>("parGenValue");
    QTest::addColumn<QString>("deviceEUI");
    QTest::addColumn<QString>("message");

    // A port above 65535 in the saved parameter form must be refused with the check's text.
    QTest::newRow("server port of 70000") << "E_LoRaWAN_Server_Port_Up"
                                          << "70000"
                                          << "0011223344556677"
                                          << "Error LoRaWAN!! Port Up must be between 1 and 65535";
    // An empty field name leaves the parameter form at its defaults, so only the 14-character
    // Device EUI is at fault.
    QTest::newRow("Device EUI of 14 characters") << ""
                                                 << ""
                                                 << "00112233445566"
                                                 << "Error Device 1!! Device EUI must have 8 bytes (16 characters)";
}

// Hand-edited files that the editors would refuse: the checks' message, no images, no dialog.
void TestStepFour::refusedProjectIsNotBuilt()
{
    QFETCH(QString, parGenField);
    QFETCH(QString, parGenValue);
    QFETCH(QString, deviceEUI);
    QFETCH(QString, message);

    TempProgramFolder folder;
    MessageRecorder boxes;
    TFTessaroneFirmWare window(folder.path());
    auto* boot = new TFBoot(&window);
    window.setBootDialog(boot);

    AppState& s = appState();
    QCOMPARE(Create_Project(s, QStringLiteral("Site")).entry, -1);
    ParGenForm form;
    // The field is used without a null check, so a row must name a field the form has.
    if (!parGenField.isEmpty())
        form.find(parGenField)->text = parGenValue;
    QVERIFY(ParGenFile::write(s.ParGen_File, form));
    LoRaDeviceList list;
    // Only the first device is filled, with every other value valid, so the one bad field decides
    // the message.
    list[0].FDeviceEUI = deviceEUI;
    list[0].FJoinEUI = QStringLiteral("0000000000000000");
    list[0].FActMethod = QString::fromLatin1(kActMethodOTAA);
    list[0].FAppKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    list[0].FDevAdd = QStringLiteral("26011BDA");
    list[0].FDiagTimeOut = QStringLiteral("1000");
    QVERIFY(Save_Configuration(s.LoRaWAN_Gateway_File, list));

    bool shown = false;
    QTimer::singleShot(0, boot, [&] {
        shown = boot->isVisible();
        boot->reject();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);

    // Exactly one box, an error with the check's text, and the dialog never became visible.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].kind, MessageService::Kind::Error);
    QCOMPARE(boxes.boxes[0].text, message);
    QVERIFY(!shown);
    const QDir bin(QDir(s.Project_Path).filePath(ProjectLayout::binFolderName()));
    QVERIFY(!bin.exists(ProjectLayout::bank1FileName()));
    QVERIFY(!bin.exists(ProjectLayout::bank2FileName()));
}

// QTEST_MAIN, not the GUI-less main, since the window and dialog need a widget application.
QTEST_MAIN(TestStepFour)
#include "tst_step_four.moc"
