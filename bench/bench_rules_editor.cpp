// The LoRaWAN Access window on the largest project the device holds (1000
// devices, 12 uplink and 2 downlink rules each): opening it, its OK with the
// checks, the import preview of a 1000-row device file, opening the Data Area
// window, and moving to another device row. Prints each action's wall time beside its budget.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_rules_editor
#include "Budget.h"
#include "NearFullProject.h"
#include "core/app/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceListFile.h"
#include "ui/common/MessageService.h"
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/lorawan/TFDeviceImport.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
LoRaDeviceList fullConfiguration() { return makeNearFullList(); }

// Answers every question Yes at once: the time measured is the program's, not the user's.
class YesToEverything final : public MessageService {
public:
    YesToEverything() { setMessageService(this); }
    ~YesToEverything() override { setMessageService(nullptr); }
    void show(QWidget*, Kind, const QString& text) override { lastMessage = text; }
    Answer ask(QWidget*, const QString&, bool) override { return Answer::Yes; }
    bool askText(QWidget*, const QString&, QString&) override { return false; }
    QString lastMessage;
};

// A program folder with one project holding the full configuration, and the
// same devices in a device file to import.
struct Fixture {
    QTemporaryDir dir;
    QString deviceFile;
    std::unique_ptr<TFLoRaWAN_Gateway> dialog;

    Fixture()
    {
        AppState& s = appState();
        s.setProgramFolder(dir.path());
        s.catalogue.Fill_Default_Texts();
        s.SW_Code = QString::fromLatin1(kSwCode);
        s.Project_Name = QStringLiteral("Bench");
        s.Project_Path = joinPath(s.Projects_Path, s.Project_Name);
        QDir().mkpath(s.Project_Path);
        s.Set_Files();
        const Status saved = Save_Configuration(s.LoRaWAN_Gateway_File, fullConfiguration());
        if (!saved)
            qFatal("cannot write the benchmark file: %s", qPrintable(saved.error));
        ExportSettings keys;
        keys.withKeys = true;
        QByteArray csv;
        deviceFile = joinPath(dir.path(), QStringLiteral("devices.csv"));
        const Status exported = exportDeviceList(fullConfiguration(), DeviceListFormat::Csv, keys, csv);
        const Status written = exported ? writeFileAtomically(deviceFile, csv) : exported;
        if (!written)
            qFatal("cannot write the device file: %s", qPrintable(written.error));
        dialog = std::make_unique<TFLoRaWAN_Gateway>();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ShowWindow(benchmark::State& state)
{
    TFLoRaWAN_Gateway& dlg = *fixture().dialog;
    for (auto _ : state) {
        dlg.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (dlg.editor().DeviceList[999].UpLinkRules.size() != 12)
            state.SkipWithError("configuration not loaded");
        dlg.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// From OK to the window closed: the checks, the overlap question answered
// at once, and the file written.
void BM_OkWithChecks(benchmark::State& state)
{
    TFLoRaWAN_Gateway& dlg = *fixture().dialog;
    YesToEverything answers;
    for (auto _ : state) {
        state.PauseTiming();
        dlg.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        dlg.Btn_OKClick();
        QCoreApplication::processEvents();
        state.PauseTiming();
        const bool saved = !dlg.isVisible() && dlg.result() == QDialog::Accepted;
        dlg.hide();
        QCoreApplication::processEvents();
        if (!saved) {
            state.SkipWithError(("OK did not save: " + answers.lastMessage).toStdString().c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OkWithChecks)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the device file chosen to its preview shown: reading the file and
// matching its 1000 rows against the 1000 devices of the table.
void BM_ImportPreview(benchmark::State& state)
{
    TFLoRaWAN_Gateway& dlg = *fixture().dialog;
    YesToEverything answers;
    const QString file = fixture().deviceFile;
    dlg.setFileChooser([file](bool, const QStringList&, int& filter) {
        filter = 0;
        return file;
    });
    dlg.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The preview is modal: its first turn of the event loop is when the user sees it.
        int rows = -1;
        QObject iteration; // a timer that never fired ends with it
        QTimer::singleShot(0, &iteration, [&state, &dlg, &rows] {
            state.PauseTiming();
            rows = 0;
            if (auto* preview = dlg.findChild<TFDeviceImport*>()) {
                if (auto* grid = preview->findChild<QTableWidget*>(QStringLiteral("Grid_Preview")))
                    rows = grid->rowCount();
                preview->reject();
            }
        });
        dlg.Btn_ImportClick();
        if (rows != 1000) {
            state.SkipWithError(rows < 0 ? ("no preview: " + answers.lastMessage).toStdString().c_str()
                                         : "the preview does not show 1000 rows");
            break;
        }
        state.ResumeTiming();
    }
    dlg.hide();
}
BENCHMARK(BM_ImportPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDataArea(benchmark::State& state)
{
    TFLoRaWAN_Gateway& dlg = *fixture().dialog;
    dlg.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dlg.Btn_Data_AreaClick();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!dlg.dataAreaWindow() || !dlg.dataAreaWindow()->isVisible())
            state.SkipWithError("the Data Area window is not shown");
        else
            dlg.dataAreaWindow()->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    dlg.hide();
}
BENCHMARK(BM_OpenDataArea)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickDeviceRow(benchmark::State& state)
{
    TFLoRaWAN_Gateway& dlg = *fixture().dialog;
    dlg.show();
    QCoreApplication::processEvents();
    auto* devices = dlg.findChild<QTableView*>(QStringLiteral("ASG_LoRaWAN_Device_List"));
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % 1000;
        devices->setCurrentIndex(devices->model()->index(row, 2));
        QCoreApplication::processEvents();
    }
    if (dlg.editor().Uplink.grid().text(12, 2) != QLatin1String("12"))
        state.SkipWithError("rules not shown");
    dlg.hide();
}
BENCHMARK(BM_ClickDeviceRow)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter({{"BM_ShowWindow", {"opening LoRaWAN Access", kWindowBudgetMs}},
                             {"BM_OkWithChecks", {"its OK with the checks", kWindowBudgetMs}},
                             {"BM_ImportPreview", {"the import preview of 1000 rows", kWindowBudgetMs}},
                             {"BM_OpenDataArea", {"opening the Data Area window", kWindowBudgetMs}}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fixture().dialog.reset();
    benchmark::Shutdown();
    reporter.printBudgets();
    return 0;
}
