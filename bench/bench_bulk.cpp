// Reading a network server's JSON stream of 5,000 and of 50,000 devices.
// Importing a 1000-row device list (our own CSV, keys included) into an empty
// project and writing LoRaWAN_Gateway.xml, in the program and in its parts,
// for finding where the time goes; the command as a user runs it is measured
// by bench_cli.

#include "GeneratedDevice.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
QString g_csv; // the generated list
QString g_xml; // where the import writes

LoRaDeviceList makeList()
{
    LoRaDeviceList list;
    for (int i = 0; i < LoRaDeviceList::kSlots; ++i) {
        TDeviceLoRa& d = list[i];
        fillGeneratedDevice(d, i);
        // Upper-case digits as the import stores them, and a description the CSV must quote.
        for (QString* hex : {&d.FNetSessKey, &d.FAppSessKey, &d.FAppKey, &d.FDevAdd})
            *hex = hex->toUpper();
        d.FMnemonic = QStringLiteral("Building %1; floor %2").arg(i / 50).arg(i % 50);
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
    // As the command does: the whole list passes the editor's checks before it is written.
    return plan.canApply() && plan.imported == LoRaDeviceList::kSlots && !Check_Data(plan.result, true)
           && Save_Configuration(g_xml, plan.result);
}

void BM_Import(benchmark::State& state)
{
    for (auto _ : state)
        if (!importOnce())
            state.SkipWithError("import failed");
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

void BM_CheckResult(benchmark::State& state)
{
    const LoRaDeviceList list = makeList();
    for (auto _ : state)
        benchmark::DoNotOptimize(Check_Data(list, true));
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
// A server's JSON stream of `objects` devices: read in time in proportion to
// its size, so 50,000 objects take about ten times what 5,000 take.
void BM_JsonStream(benchmark::State& state)
{
    QByteArray text;
    for (int i = 0; i < state.range(0); ++i)
        text += "{\"ids\":{\"device_id\":\"d" + QByteArray::number(i) + "\",\"dev_eui\":\""
                + QByteArray::number(0x70B3D57ED0000000LL + i, 16)
                + "\",\"join_eui\":\"0000000000000000\"},\"supports_join\":true,"
                  "\"root_keys\":{\"app_key\":{\"key\":\"00112233445566778899AABBCCDDEEFF\"}}}\n";
    for (auto _ : state) {
        DeviceSheet sheet;
        if (!readDeviceSheet(text, DeviceListFormat::Auto, sheet).ok)
            state.SkipWithError("the stream was not read");
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_JsonStream)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CheckResult)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveResult)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_csv = dir.filePath(QStringLiteral("devices.csv"));
    g_xml = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    QFile csv(g_csv);
    ExportSettings withKeys;
    withKeys.withKeys = true;
    QByteArray data;
    if (!exportDeviceList(makeList(), DeviceListFormat::Csv, withKeys, data) || !csv.open(QIODevice::WriteOnly)
        || csv.write(data) < 0)
        return 1;
    csv.close();
    if (!importOnce()) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }
    std::printf("list: %lld bytes, %d rows; project file: %lld bytes\n", QFile(g_csv).size(), LoRaDeviceList::kSlots,
                QFile(g_xml).size());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
