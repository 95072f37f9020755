// Opening the LoRaWAN Access window on 1000 devices with 16 uplink and 4
// downlink rules each, and moving to another device row.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_rules_editor
#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
LoRaDeviceList fullConfiguration()
{
    LoRaDeviceList list;
    for (int i = 0; i < list.size(); ++i) {
        TDeviceLoRa& d = list[i];
        d.FDeviceEUI = QStringLiteral("%1").arg(i + 1, 16, 16, QLatin1Char('0')).toUpper();
        d.FJoinEUI = QStringLiteral("0102030405060708");
        d.FDeviceName = QStringLiteral("Device %1").arg(i + 1);
        d.FActMethod = QString::fromLatin1(i % 2 ? kActMethodOTAA : kActMethodABP);
        d.FNetSessKey = QString(32, QLatin1Char('A'));
        d.FAppSessKey = QString(32, QLatin1Char('B'));
        d.FAppKey = QString(32, QLatin1Char('C'));
        d.FDevAdd = QStringLiteral("%1").arg(i + 1, 8, 16, QLatin1Char('0'));
        d.FClassLoRa = QStringLiteral("A");
        d.FDiagTimeOut = QStringLiteral("60000");
        d.FRX2Datarate = QStringLiteral("SF9BW125");
        d.FMnemonic = QStringLiteral("bench");
        for (int k = 0; k < 16; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(k + 1);
            r.FStartTest = QStringLiteral("0");
            r.FLenTest = QStringLiteral("1");
            r.FValueTest = QStringLiteral("A");
            r.FStartBit = QStringLiteral("1");
            r.FNumBits = QStringLiteral("2");
            r.FPosBit = QString::number(k * 2);
            r.FMnemonic = QStringLiteral("up %1").arg(k + 1);
            d.UpLinkRules.append(r);
        }
        for (int k = 0; k < 4; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(k + 1);
            r.FStartBit = QStringLiteral("0");
            r.FNumBits = QStringLiteral("4");
            r.FOnTimer = true;
            r.FTime = QStringLiteral("1000");
            r.FPosBit = QString::number(100 + k * 4);
            r.FMnemonic = QStringLiteral("down %1").arg(k + 1);
            d.DownLinkRules.append(r);
        }
    }
    return list;
}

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
        if (dlg.editor().DeviceList[999].UpLinkRules.size() != 16)
            state.SkipWithError("configuration not loaded");
        dlg.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWindow)->Unit(benchmark::kMillisecond);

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
    if (dlg.editor().Uplink.grid().text(16, 2) != QLatin1String("16"))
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
    benchmark::RunSpecifiedBenchmarks();
    fixture().dialog.reset();
    benchmark::Shutdown();
    return 0;
}
