// The update dialog's "Compare with device" against the emulator.
#include "ui/update/TFBoot.h"

#include "GatewaySimProcess.h"
#include "GeneratedProject.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"
#include "core/app/AppState.h"
#include "core/comm/ParGenFields.h"
#include "core/image/ImageBuilder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Returns true only when the file opened and every byte was written. Truncate leaves no bytes from
// an earlier, longer file.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Each test builds its own Fixture: a temporary program folder, a recorder of message boxes, one
// generated project (seed 21, band 0, three devices) and the emulator process.
struct Fixture {
    TempProgramFolder folder;
    MessageRecorder boxes;
    GeneratedProject project = GeneratedProject::make(21, 0, 3);
    GatewaySimProcess sim;

    // The device holds the project's images as they were before `change`.
    bool start(const std::function<void(GeneratedProject&)>& change)
    {
        // The open project is placed at PROJECTS/Site inside the temporary program folder.
        AppState& s = appState();
        s.Project_Path = QDir(folder.path()).filePath(QStringLiteral("PROJECTS/Site"));
        ImageBuilder builder;
        if (!project.write(s.Project_Path) || !builder.Build(s.Project_Path))
            return false;
        // The banks are saved for the emulator before change runs. The changed project is then
        // written over the same path, so the device and the configuration differ only by what
        // change did.
        const QString memory = QDir(folder.path()).filePath(QStringLiteral("memory"));
        if (!QDir().mkpath(memory) || !writeAll(QDir(memory).filePath(QStringLiteral("0x07000.bin")), builder.bank1())
            || !writeAll(QDir(memory).filePath(QStringLiteral("0x80000.bin")), builder.bank2()))
            return false;
        change(project);
        // The emulator starts last, loading the memory folder that holds the two bank files.
        return project.write(s.Project_Path) && sim.start({QStringLiteral("--load"), memory});
    }

    void compare(TFBoot& dialog) const
    {
        // The emulator's dotted address fills E_IP1 to E_IP4 in order, and only then is the
        // compare button clicked.
        const QStringList octets = sim.address().split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            dialog.findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i + 1))->setText(octets[i]);
        dialog.findChild<QPushButton*>(QStringLiteral("Btn_Compare"))->click();
    }
};
} // namespace

class TestTFBootCompare : public QObject {
    Q_OBJECT
private slots:
    // With the project unchanged, there must be exactly one information box showing catalogue text
    // 2003, and the update button must stay enabled.
    void same()
    {
        Fixture f;
        QVERIFY(f.start([](GeneratedProject&) {}));
        TFBoot dialog;
        f.compare(dialog);
        QCOMPARE(f.boxes.boxes.size(), 1);
        QCOMPARE(f.boxes.boxes[0].kind, MessageService::Kind::Information);
        QCOMPARE(f.boxes.lastText(), appState().catalogue.text(2003));
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->isEnabled());
    }

    void differs()
    {
        Fixture f;
        // Only index 3 of pg::Ethernet_IP is set to 77. The single message must start with
        // catalogue text 2004, list the address and contain the new value as ".77".
        QVERIFY(f.start([](GeneratedProject& p) { p.parGen.field(pg::Ethernet_IP[3]).text = QStringLiteral("77"); }));
        TFBoot dialog;
        f.compare(dialog);
        QCOMPARE(f.boxes.boxes.size(), 1);
        QVERIFY2(f.boxes.lastText().startsWith(appState().catalogue.text(2004)), qPrintable(f.boxes.lastText()));
        QVERIFY2(f.boxes.lastText().contains(QLatin1String("device IP address, first octet first: ")),
                 qPrintable(f.boxes.lastText()));
        QVERIFY(f.boxes.lastText().contains(QLatin1String(".77")));
    }
};

QTEST_MAIN(TestTFBootCompare)
#include "tst_tfboot_compare.moc"
