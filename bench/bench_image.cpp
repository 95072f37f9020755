// The whole image build (both project files read, both images emitted, no
// file writes) against a plain pugixml parse of the same two files. The
// project nearly fills the 524288 bytes of bank2.bin: 1000 devices, each with
// 12 uplink rules carrying 6 test bytes and 2 downlink rules.
// Prints both times and their ratio.

#include "NearFullProject.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/image/ImageBuilder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr double kMaxRatio = 8.0;

QString g_parGen;
QString g_gateway;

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

BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of every benchmark for the ratio.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_parGen = dir.filePath(QStringLiteral("ParGen.xml"));
    g_gateway = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    if (!ParGenFile::write(g_parGen, ParGenForm()) || !Save_Configuration(g_gateway, makeList())) {
        std::fprintf(stderr, "cannot write the project files\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();

    const auto parse = rec.ms.find("BM_PugiParse");
    const auto build = rec.ms.find("BM_Build");
    if (parse == rec.ms.end() || build == rec.ms.end() || parse->second <= 0)
        return 0;  // a filter left one of them out
    const double ratio = build->second / parse->second;
    std::printf("pugixml parse %.3f ms, image build %.3f ms, ratio %.2f (limit %.1f)\n", parse->second,
                build->second, ratio, kMaxRatio);
    return ratio <= kMaxRatio ? 0 : 1;
}
