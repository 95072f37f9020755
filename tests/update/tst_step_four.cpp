#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/update/TFBoot.h"

#include "core/app/AppState.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/Projects.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"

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
};

void TestStepFour::opensUpdateDialogAfterWritingImages()
{
    TempProgramFolder folder;
    MessageRecorder boxes;
    TFTessaroneFirmWare window(folder.path());
    auto* boot = new TFBoot(&window);
    window.setBootDialog(boot);

    AppState& s = appState();
    QCOMPARE(Create_Project(s, QStringLiteral("Site")).entry, -1);
    QVERIFY(ParGenFile::write(s.ParGen_File, ParGenForm()));
    QVERIFY(Save_Configuration(s.LoRaWAN_Gateway_File, LoRaDeviceList()));
    s.Last_IP_Address = QStringLiteral("10.0.0.30");
    boot->Form_Type = 0;

    const QDir bin(QDir(s.Project_Path).filePath(QStringLiteral("bin")));
    bool shown = false;
    bool imagesWritten = false;
    int formType = -1;
    QString address;
    QTimer::singleShot(0, boot, [&] {
        shown = boot->isVisible();
        imagesWritten = bin.exists(QStringLiteral("bank1.bin")) && bin.exists(QStringLiteral("bank2.bin"));
        formType = boot->Form_Type;
        QStringList parts;
        for (const char* name : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"})
            parts << boot->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        address = parts.join('.');
        boot->reject();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);

    QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.lastText()));
    QVERIFY(shown);
    QVERIFY(imagesWritten);
    QCOMPARE(formType, 1);
    QCOMPARE(address, QStringLiteral("10.0.0.30"));
}

QTEST_MAIN(TestStepFour)
#include "tst_step_four.moc"
