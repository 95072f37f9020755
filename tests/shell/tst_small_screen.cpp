/*
 * Checks that the program's windows fit a 1024×700 screen. main gives Qt's offscreen platform a
 * file describing that single screen before the QApplication exists, so every test sees only that
 * screen. One data-driven test builds each dialog from a factory and pins it at the top-left
 * corner. It then requires the window's frame, and each visible button outside a scrolling area,
 * to lie inside both the screen and the window. Another test checks that a stored size larger than
 * the screen is shrunk when shown, and that a size set by resizing is stored, reused and survives
 * the settings XML round trip.
 */
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/lorawan/bulk/CsvSheet.h"
#include "core/settings/Settings.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/comm/TFParGen.h"
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/lorawan/TFDeviceImport.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"
#include "ui/options/TFAbout.h"
#include "ui/options/TFSoftOptions.h"
#include "ui/projects/TFNew_Project.h"
#include "ui/projects/TFOpenConf.h"
#include "ui/update/TFBoot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Every window on a 1024×700 screen, as a small laptop or a projector gives it.
namespace {
// The one size is used three ways: written into the screen file, compared with what the platform
// reports, and used as the bounds every window must fit.
constexpr QSize kScreen(1024, 700);

using Maker = std::function<QWidget*()>;

// The widget's rectangle in screen coordinates.
QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// True when some ancestor of w below window is the viewport of a QAbstractScrollArea; such a
// widget may lie outside the visible part and still be reached by scrolling.
bool insideScrollArea(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    return false;
}
} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    // Fails early when the screen file was not applied, since the other tests would then run on a
    // different screen.
    void screenIsSmall() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen); }

    void everyButtonOnScreen_data()
    {
        // Each row gives a factory, so every window is built inside the test after its project and
        // message recorder exist.
        QTest::addColumn<Maker>("make");
        QTest::newRow("new configuration") << Maker([] { return new TFNew_Project; });
        QTest::newRow("open configuration") << Maker([] { return new TFOpenConf; });
        QTest::newRow("communication") << Maker([] { return new TFParGen; });
        QTest::newRow("gateway editor") << Maker([] { return new TFLoRaWAN_Gateway; });
        QTest::newRow("data area") << Maker([] { return new DataAreaWindow; });
        QTest::newRow("update") << Maker([] { return new TFBoot; });
        QTest::newRow("options") << Maker([] { return new TFSoftOptions; });
        QTest::newRow("about") << Maker([] { return new TFAbout; });
        QTest::newRow("import") << Maker([] {
            DeviceSheet sheet;
            const QByteArray csv = "Device EUI,Device Name,AppKey,Activation\n"
                                   "0000000000000001,first,00000000000000000000000000000001,OTAA\n";
            // A null widget fails the row at QVERIFY(window) instead of building an import window
            // from a sheet that did not parse.
            if (!readCsvSheet(csv, sheet))
                return static_cast<QWidget*>(nullptr);
            return static_cast<QWidget*>(new TFDeviceImport(LoRaDeviceList(), sheet));
        });
    }
    void everyButtonOnScreen()
    {
        QFETCH(Maker, make);
        // Declared before the window so the window finds configuration P1 and its message boxes
        // are recorded; locals are destroyed in reverse order, so both outlive the window.
        GatewayProject project;
        MessageRecorder boxes;
        std::unique_ptr<QWidget> window(make());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Moved only after it is exposed; the frame, which includes any decorations, must then fit
        // from the origin.
        window->move(0, 0);
        const QRect screen(QPoint(0, 0), kScreen);
        QVERIFY2(screen.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("window %1x%2").arg(window->width()).arg(window->height())));
        // Each button is checked twice: its global rectangle against the screen, and its rectangle
        // in window coordinates against the window. A button clipped by its own window therefore
        // fails even when the window fits the screen.
        for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // What lies in a scrolling area is reached by scrolling.
            if (!b->isVisibleTo(window.get()) || insideScrollArea(b, window.get()))
                continue;
            QVERIFY2(screen.contains(onScreen(b)), qPrintable(b->objectName() + QLatin1Char(' ') + b->text()));
            QVERIFY2(window->rect().contains(QRect(b->mapTo(window.get(), QPoint(0, 0)), b->size())),
                     qPrintable(b->objectName() + QLatin1Char(' ') + b->text()));
        }
    }

    // A size kept from a larger screen is no larger than this one; the size
    // the user gave is kept for the next showing and the next run.
    void sizesKeptWithinTheScreen()
    {
        GatewayProject project;
        MessageRecorder boxes;
        // 1800×1100 exceeds the 1024×700 screen in both directions, as if saved on a larger
        // display.
        appState().Window_Sizes.insert(QStringLiteral("TFLoRaWAN_Gateway"), QSize(1800, 1100));
        {
            TFLoRaWAN_Gateway dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(dlg.width() <= kScreen.width() && dlg.height() <= kScreen.height());
            // Hiding stores the size; the block ends before the check, so the dialog is gone and
            // only the stored value is read.
            dlg.resize(950, 600);
            dlg.hide();
        }
        QCOMPARE(appState().Window_Sizes.value(QStringLiteral("TFLoRaWAN_Gateway")), QSize(950, 600));
        TFLoRaWAN_Gateway again;
        again.show();
        QCOMPARE(again.size(), QSize(950, 600));
        // Window_Sizes must come back unchanged after going from state to settings to XML and
        // back.
        QCOMPARE(parseSettings(settingsToXml(Settings::fromState(appState()))).Window_Sizes, appState().Window_Sizes);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform takes its screens from a file.
    QTemporaryDir dir;
    // The file lives in dir until main returns, so it exists whenever the platform reads it.
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    // Exit code 2 ends the run before any test when the screen file cannot be written.
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(QStringLiteral("{\"screens\":[{\"name\":\"small\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                           "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                .arg(kScreen.width())
                .arg(kScreen.height())
                .toUtf8());
    f.close();
    // Set before QApplication is built, because the platform plugin is chosen then; configfile
    // points it at the screen file.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screen.moc"
