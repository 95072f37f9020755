// kx48r21-cli rules apply on a site of 200 sensors: device 1's three uplink
// rules copied to the other 199 and the file written, the whole process timed
// on the wall clock as the user waits for it. Prints the time and its budget.

#include "GeneratedDevice.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Only printed beside the median; a slower run fails nothing.
constexpr double kBudgetMs = 200;
constexpr int kDevices = 200;

QString g_project;
// One wall time per timed iteration, filled by BM_ApplyToSite and read by main once the benchmarks
// end.
std::vector<double> g_wallMs;

// Only device 0 gets rules: ports 1 to 3, start bits 0, 2, 4, two bits each, at positions 200, 202
// and 204.
LoRaDeviceList site()
{
    LoRaDeviceList list;
    for (int i = 0; i < kDevices; ++i)
        fillGeneratedDevice(list[i], i);
    for (int k = 0; k < 3; ++k) {
        TRuleLoRa r;
        r.FPort = QString::number(k + 1);
        r.FStartBit = QString::number(2 * k);
        r.FNumBits = QStringLiteral("2");
        r.FPosBit = QString::number(kDevices + 2 * k); // after the diagnostic block
        list[0].UpLinkRules << r;
    }
    return list;
}

void BM_ApplyToSite(benchmark::State& state)
{
    const QString gatewayFile = ProjectLayout::loRaWANGatewayFile(g_project);
    const LoRaDeviceList list = site();
    for (auto _ : state) {
        // The file is rewritten untimed before each run, so every apply starts from the same list
        // with rules only on device 0 rather than from the previous run's output.
        state.PauseTiming();
        if (!Save_Configuration(gatewayFile, list).ok) {
            state.SkipWithError("cannot write the project");
            return;
        }
        state.ResumeTiming();
        // A clock of its own, for the median printed by main; it spans the process from start to
        // exit.
        QElapsedTimer clock;
        clock.start();
        QProcess proc;
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.start(QStringLiteral(KX_CLI), {QStringLiteral("rules"), QStringLiteral("apply"), g_project,
                                            QStringLiteral("--from"), list[0].FDeviceEUI, QStringLiteral("--to-all")});
        // A run longer than 60 seconds counts as a failure, and the benchmark stops at the first
        // failure.
        if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
            state.SkipWithError("rules apply failed");
            return;
        }
        g_wallMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
}
// Ten iterations, so the median below is the sixth of ten sorted times (index 5).
BENCHMARK(BM_ApplyToSite)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_project = dir.path();
    ParGenForm form;
    ParGenFile::applyDefaults(form);
    if (!ParGenFile::write(ProjectLayout::parGenFile(g_project), form).ok)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Empty when every iteration failed or a filter left the benchmark out.
    if (g_wallMs.empty())
        return 1;
    std::sort(g_wallMs.begin(), g_wallMs.end());
    const double median = g_wallMs[g_wallMs.size() / 2];
    std::printf("rules apply, 3 rules to %d devices, file written: median %.1f ms wall (budget %.0f ms)\n",
                kDevices - 1, median, kBudgetMs);
    return 0;
}
