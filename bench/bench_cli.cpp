// The command-line commands a user waits for, each run as the program the way
// a user runs it, on a project that nearly fills the 524288 bytes of
// bank2.bin: 1000 devices, each with 12 uplink rules carrying 6 test bytes and
// 2 downlink rules. Prints each command's wall time beside its budget.

#include "Budget.h"
#include "NearFullProject.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
QString g_project; // the full project
QString g_imports; // a project of its own that the import replaces the devices of
QString g_list;    // the project's devices as a CSV list

// Runs the program to its end; what it prints goes to the null device, as
// the outputs differ in size by megabytes.
bool runCli(const QStringList& args)
{
    QProcess proc;
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.start(QStringLiteral(KX_CLI), args);
    if (!proc.waitForFinished(120000))
        return false;
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

void runBench(benchmark::State& state, const QStringList& args)
{
    for (auto _ : state)
        if (!runCli(args))
            state.SkipWithError("the command failed");
}

QString bin(const QString& name) { return QDir(ProjectLayout::binFolder(g_project)).filePath(name); }

void BM_Check(benchmark::State& state) { runBench(state, {QStringLiteral("check"), g_project}); }
void BM_Build(benchmark::State& state) { runBench(state, {QStringLiteral("build"), g_project}); }
void BM_Map(benchmark::State& state) { runBench(state, {QStringLiteral("map"), g_project}); }
void BM_MapJson(benchmark::State& state)
{
    runBench(state, {QStringLiteral("map"), g_project, QStringLiteral("--json")});
}
void BM_Inspect(benchmark::State& state)
{
    runBench(state,
             {QStringLiteral("inspect"), bin(ProjectLayout::bank1FileName()), bin(ProjectLayout::bank2FileName())});
}
void BM_InspectJson(benchmark::State& state)
{
    runBench(state, {QStringLiteral("inspect"), bin(ProjectLayout::bank1FileName()),
                     bin(ProjectLayout::bank2FileName()), QStringLiteral("--json")});
}
void BM_DevicesImport(benchmark::State& state)
{
    runBench(state, {QStringLiteral("devices"), QStringLiteral("import"), g_imports, g_list, QStringLiteral("--mode"),
                     QStringLiteral("replace")});
}

BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Map)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Inspect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InspectJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DevicesImport)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writeProject(const QString& folder, const LoRaDeviceList& list)
{
    return QDir().mkpath(folder) && ParGenFile::write(ProjectLayout::parGenFile(folder), ParGenForm())
           && Save_Configuration(ProjectLayout::loRaWANGatewayFile(folder), list);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_project = dir.filePath(QStringLiteral("full"));
    g_imports = dir.filePath(QStringLiteral("imports"));
    g_list = dir.filePath(QStringLiteral("devices.csv"));
    const LoRaDeviceList list = makeNearFullList();
    ImageBuilder builder;
    QFile csv(g_list);
    ExportSettings withKeys;
    withKeys.withKeys = true;
    QByteArray listBytes;
    if (!writeProject(g_project, list) || !writeProject(g_imports, list) || !builder.Build(g_project)
        || !builder.Write_Files(g_project) || !exportDeviceList(list, DeviceListFormat::Csv, withKeys, listBytes)
        || !csv.open(QIODevice::WriteOnly) || csv.write(listBytes) < 0) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    csv.close();
    std::printf("bank2.bin %lld bytes\n", static_cast<long long>(builder.bank2().size()));

    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter({{"BM_Check", {"check", kCommandBudgetMs}},
                             {"BM_Build", {"build", kCommandBudgetMs}},
                             {"BM_Map", {"map", kCommandBudgetMs}},
                             {"BM_MapJson", {"map --json", kCommandBudgetMs}},
                             {"BM_Inspect", {"inspect", kCommandBudgetMs}},
                             {"BM_InspectJson", {"inspect --json", kCommandBudgetMs}},
                             {"BM_DevicesImport", {"devices import (1000 rows)", kCommandBudgetMs}}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printBudgets();
    return 0;
}
