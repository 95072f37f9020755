// The whole image build (both project files read, both images emitted, no
// file writes) and the check of the project's files (what `check` and the
// build run first) against a plain pugixml parse of the same two files. The
// project nearly fills the 524288 bytes of bank2.bin: 1000 devices, each with
// 12 uplink rules carrying 6 test bytes and 2 downlink rules.
// Prints the times and the ratios, wall clock and processor; exits 1 when a
// ratio is over its limit. Freed memory stays with the process
// (KeepFreedMemory.h).

#include "KeepFreedMemory.h"
#include "NearFullProject.h"
#include "TimeRecorder.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/projects/ProjectChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {
constexpr double kMaxRatio = 1.3;

QString g_parGen;
QString g_gateway;
QString g_dir;

LoRaDeviceList makeList() { return makeNearFullList(); }

void BM_PugiParse(benchmark::State& state)
{
    const std::string a = g_parGen.toStdString();
    const std::string b = g_gateway.toStdString();
    for (auto _ : state) {
        pugi::xml_document d1;
        pugi::xml_document d2;
        if (!d1.load_file(a.c_str()) || !d2.load_file(b.c_str()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d1.first_child());
        benchmark::DoNotOptimize(d2.first_child());
    }
}

void BM_Build(benchmark::State& state)
{
    ImageBuilder builder;
    for (auto _ : state) {
        const Status st = builder.Build(g_parGen, g_gateway);
        if (!st)
            state.SkipWithError(st.error.toStdString().c_str());
        benchmark::DoNotOptimize(builder.bank2().constData());
    }
    state.counters["bank2_bytes"] = static_cast<double>(builder.bank2().size());
}

void BM_Check(benchmark::State& state)
{
    for (auto _ : state)
        if (checkProjectFiles(g_dir))
            state.SkipWithError("the project was refused");
}

BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

using Recorder = TimeRecorder;

// Both clocks: on a busy machine the wall clock also counts waiting for the
// processor, the processor clock only this program's own work. The limit
// holds for the processor clock.
bool printRatio(const char* what, const Recorder::Times& ours, const Recorder::Times& parse)
{
    if (parse.real <= 0 || parse.cpu <= 0)
        return true;
    const double real = ours.real / parse.real;
    const double cpu = ours.cpu / parse.cpu;
    const bool within = cpu <= kMaxRatio;
    std::printf("%-6s wall %7.2f ms vs pugixml parse %7.2f ms: ratio %5.2f | cpu %7.2f ms vs %7.2f ms: ratio %5.2f"
                " (limit %.1f) %s\n",
                what, ours.real, parse.real, real, ours.cpu, parse.cpu, cpu, kMaxRatio, within ? "ok" : "OVER LIMIT");
    return within;
}
} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    g_parGen = ProjectLayout::parGenFile(g_dir);
    g_gateway = ProjectLayout::loRaWANGatewayFile(g_dir);
    if (!ParGenFile::write(g_parGen, ParGenForm()) || !Save_Configuration(g_gateway, makeList())) {
        std::fprintf(stderr, "cannot write the project files\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();

    const auto parse = rec.ms.find("BM_PugiParse");
    if (parse == rec.ms.end())
        return 0; // a filter left it out
    bool within = true;
    for (const auto& [name, what] : {std::pair{"BM_Check", "check"}, std::pair{"BM_Build", "build"}})
        if (const auto ours = rec.ms.find(name); ours != rec.ms.end())
            within = printRatio(what, ours->second, parse->second) && within;
    return within ? 0 : 1;
}
