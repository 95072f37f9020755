// Importing a 1000-row device list (our own CSV, keys included) into an empty
// project and writing LoRaWAN_Gateway.xml, against a plain read of the CSV
// (libcsv, fields only) plus a plain pugixml save of the resulting file.
// Prints both times and their ratio.

#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <csv.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr double kMaxTimeRatio = 3.0;

QString g_csv; // the generated list
QString g_xml; // where the import writes
QString g_out; // where the plain save writes

LoRaDeviceList makeList()
{
    LoRaDeviceList list;
    for (int i = 0; i < LoRaDeviceList::kSlots; ++i) {
        TDeviceLoRa& d = list[i];
        d.FDeviceEUI = QStringLiteral("70B3D5%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
        d.FJoinEUI = QStringLiteral("0000000000000001");
        d.FDeviceName = QStringLiteral("Meter %1").arg(i + 1);
        const bool otaa = i % 2 == 0;
        d.FActMethod = QLatin1String(otaa ? kActMethodOTAA : kActMethodABP);
        const QString key = QStringLiteral("2B7E151628AED2A6ABF7158809CF%1").arg(i, 4, 16, QLatin1Char('0')).toUpper();
        (otaa ? d.FAppKey : d.FNetSessKey) = key;
        if (!otaa)
            d.FAppSessKey = key;
        d.FDevAdd = QStringLiteral("2601%1").arg(i, 4, 16, QLatin1Char('0')).toUpper();
        d.FClassLoRa = QStringLiteral("A");
        d.FDiagTimeOut = QStringLiteral("3600000");
        d.FRX2Datarate = QStringLiteral("SF12BW125");
        d.FMnemonic = QStringLiteral("Building %1; floor %2").arg(i / 50).arg(i % 50); // quoted in the file
    }
    return list;
}

bool importOnce()
{
    DeviceSheet sheet;
    if (!readDeviceSheet(g_csv, DeviceListFormat::Auto, sheet))
        return false;
    ImportRequest request;
    request.mapping = ColumnMapping::recognise(sheet);
    const ImportPlan plan = planImport(LoRaDeviceList(), sheet, request);
    return plan.canApply() && plan.imported == LoRaDeviceList::kSlots && Save_Configuration(g_xml, plan.result);
}

void BM_Import(benchmark::State& state)
{
    for (auto _ : state)
        if (!importOnce())
            state.SkipWithError("import failed");
}

void countField(void*, size_t, void* n) { ++*static_cast<long*>(n); }

void BM_PlainCsvRead(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(g_csv);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("read failed");
        const QByteArray bytes = f.readAll();
        csv_parser p;
        csv_init(&p, 0);
        csv_set_delim(&p, ';');
        long fields = 0;
        csv_parse(&p, bytes.constData(), static_cast<size_t>(bytes.size()), countField, nullptr, &fields);
        csv_fini(&p, countField, nullptr, &fields);
        csv_free(&p);
        benchmark::DoNotOptimize(fields);
    }
}

void BM_PugiSave(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_file(g_xml.toStdString().c_str(), pugi::parse_default | pugi::parse_comments);
    const std::string out = g_out.toStdString();
    for (auto _ : state)
        if (!doc.save_file(out.c_str(), "", pugi::format_raw | pugi::format_no_declaration))
            state.SkipWithError("save failed");
}

// The parts of the import, for finding where its time goes.
void BM_ReadList(benchmark::State& state)
{
    for (auto _ : state) {
        DeviceSheet sheet;
        if (!readDeviceSheet(g_csv, DeviceListFormat::Auto, sheet))
            state.SkipWithError("read failed");
    }
}

void BM_PlanImport(benchmark::State& state)
{
    DeviceSheet sheet;
    if (!readDeviceSheet(g_csv, DeviceListFormat::Auto, sheet)) {
        state.SkipWithError("read failed");
        return;
    }
    ImportRequest request;
    request.mapping = ColumnMapping::recognise(sheet);
    const LoRaDeviceList empty;
    for (auto _ : state)
        benchmark::DoNotOptimize(planImport(empty, sheet, request).imported);
}

void BM_SaveResult(benchmark::State& state)
{
    const LoRaDeviceList list = makeList();
    for (auto _ : state)
        if (!Save_Configuration(g_xml, list))
            state.SkipWithError("save failed");
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveResult)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCsvRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);

class Recorder : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_csv = dir.filePath(QStringLiteral("devices.csv"));
    g_xml = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    g_out = dir.filePath(QStringLiteral("plain.xml"));
    QFile csv(g_csv);
    if (!csv.open(QIODevice::WriteOnly) || csv.write(exportDeviceList(makeList(), DeviceListFormat::Csv, true)) < 0)
        return 1;
    csv.close();
    if (!importOnce()) { // also leaves the file the plain save starts from
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }
    std::printf("list: %lld bytes, %d rows; project file: %lld bytes\n", QFile(g_csv).size(), LoRaDeviceList::kSlots,
                QFile(g_xml).size());

    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    const auto& ms = recorder.ms;
    if (!ms.count("BM_Import") || !ms.count("BM_PlainCsvRead") || !ms.count("BM_PugiSave"))
        return 0;
    const auto ours = ms.at("BM_Import");
    const double plainReal = ms.at("BM_PlainCsvRead").real + ms.at("BM_PugiSave").real;
    const double plainCpu = ms.at("BM_PlainCsvRead").cpu + ms.at("BM_PugiSave").cpu;
    const double real = ours.real / plainReal;
    const double cpu = ours.cpu / plainCpu;
    std::printf("\nimport wall %8.2f ms vs plain CSV read + pugixml save %8.2f ms: ratio %5.2f | cpu %8.2f ms vs "
                "%8.2f ms: ratio %5.2f (limit %.0f) %s\n",
                ours.real, plainReal, real, ours.cpu, plainCpu, cpu, kMaxTimeRatio,
                std::max(real, cpu) <= kMaxTimeRatio ? "ok" : "OVER LIMIT");
    return 0;
}
