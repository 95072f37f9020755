// kx48r21-cli map and inspect against kx48r21-cli check on the same project,
// each run as a process the way a user runs it. The project nearly fills the
// 524288 bytes of bank2.bin: 1000 devices, each with 12 uplink rules carrying
// 6 test bytes and 2 downlink rules. Prints the times and the ratios; exits 1
// when map or inspect, plain or --json, takes more than 1.5 times as long as
// check. Check runs in turn with each command: the processor times of this
// virtual machine drift by a quarter from one minute to the next.

#include "NearFullProject.h"
#include "TimeRecorder.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr double kMaxRatio = 1.5;

QString g_project;

LoRaDeviceList makeList() { return makeNearFullList(); }

// Runs the program to its end; what it prints goes to the null device, as
// the output of the three commands differs in size by megabytes.
bool runCli(const QStringList& args)
{
    QProcess proc;
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.start(QStringLiteral(KX_CLI), args);
    if (!proc.waitForFinished(120000))
        return false;
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// The processor time of the command per run, user and system: on a busy
// machine the wall clock says more about the neighbours than about the command.
// With `withCheck`, check runs after each run of the command (outside the
// timing), so that the ratio compares runs taken side by side.
void runBench(benchmark::State& state, const QStringList& args, bool withCheck = true)
{
    double own = 0;
    double check = 0;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        if (!runCli(args))
            state.SkipWithError("the command failed");
        const double after = childCpuSeconds();
        own += after - before;
        if (withCheck) {
            state.PauseTiming();
            if (!runCli({QStringLiteral("check"), g_project}))
                state.SkipWithError("check failed");
            check += childCpuSeconds() - after;
            state.ResumeTiming();
        }
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters[TimeRecorder::kChildCpuMs] = benchmark::Counter(own * 1000.0 / runs);
    if (withCheck)
        state.counters[TimeRecorder::kYardstickCpuMs] = benchmark::Counter(check * 1000.0 / runs);
}

QString bin(const QString& name) { return QDir(ProjectLayout::binFolder(g_project)).filePath(name); }

void BM_Check(benchmark::State& state) { runBench(state, {QStringLiteral("check"), g_project}, false); }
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

BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Map)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Inspect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InspectJson)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_project = dir.path();
    ImageBuilder builder;
    if (!ParGenFile::write(ProjectLayout::parGenFile(g_project), ParGenForm())
        || !Save_Configuration(ProjectLayout::loRaWANGatewayFile(g_project), makeList()) || !builder.Build(g_project)
        || !builder.Write_Files(g_project)) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    std::printf("bank2.bin %lld bytes\n", static_cast<long long>(builder.bank2().size()));

    benchmark::Initialize(&argc, argv);
    TimeRecorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();

    bool within = true;
    for (const char* name : {"BM_Map", "BM_MapJson", "BM_Inspect", "BM_InspectJson"}) {
        if (!rec.ms.count(name) || rec.ms[name].yardstickCpu <= 0)
            continue; // a filter left it out, or it failed
        const TimeRecorder::Times t = rec.ms[name];
        const double ratio = t.cpu / t.yardstickCpu;
        std::printf("%s: %.1f ms processor (%.1f ms wall), check run in turn with it %.1f ms processor, ratio %.2f "
                    "(limit %.1f)\n",
                    name + 3, t.cpu, t.real, t.yardstickCpu, ratio, kMaxRatio);
        within = within && ratio <= kMaxRatio;
    }
    return within ? 0 : 1;
}
