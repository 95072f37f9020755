// The LoRaWAN Access window on the largest project the device holds (1000
// devices, 12 uplink and 2 downlink rules each): opening it, opening the Data
// Area window, and moving to another device row. Prints each action's wall time beside its budget.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_rules_editor
#include "Budget.h"
#include "NearFullProject.h"
#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "ui/lorawan/DataAreaWindow.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
LoRaDeviceList fullConfiguration() { return makeNearFullList(); }

// A program folder with one project holding the full configuration.
struct Fixture {
    QTemporaryDir dir;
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
                             {"BM_OpenDataArea", {"opening the Data Area window", kWindowBudgetMs}}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fixture().dialog.reset();
    benchmark::Shutdown();
    reporter.printBudgets();
    return 0;
}
