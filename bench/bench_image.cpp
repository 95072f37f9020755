// The check of a project's files and the image build from the devices the
// check read, in the program: the parts of `build`, whose whole run as a user
// meets it is measured by bench_cli. The project nearly fills the 524288
// bytes of bank2.bin: 1000 devices, each with 12 uplink rules carrying 6 test
// bytes and 2 downlink rules.

#include "NearFullProject.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/ProjectChecks.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
QString g_dir;

void BM_Check(benchmark::State& state)
{
    for (auto _ : state)
        if (checkProjectFiles(g_dir))
            state.SkipWithError("the project was refused");
}

void BM_CompileChecked(benchmark::State& state)
{
    CheckedFiles files;
    if (checkProjectFiles(g_dir, &files)) {
        state.SkipWithError("the project was refused");
        return;
    }
    ImageBuilder builder;
    for (auto _ : state) {
        const Status st = builder.Build(files.parGen, files.list, files.fileDevices);
        if (!st)
            state.SkipWithError(st.error.toStdString().c_str());
        benchmark::DoNotOptimize(builder.bank2().constData());
    }
    state.counters["bank2_bytes"] = static_cast<double>(builder.bank2().size());
}

BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileChecked)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    if (!ParGenFile::write(ProjectLayout::parGenFile(g_dir), ParGenForm())
        || !Save_Configuration(ProjectLayout::loRaWANGatewayFile(g_dir), makeNearFullList())) {
        std::fprintf(stderr, "cannot write the project files\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
