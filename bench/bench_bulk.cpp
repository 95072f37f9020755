// Reading a network server's JSON stream of 5,000 and of 50,000 devices.
// Importing a 1000-row device list (our own CSV, keys included) into an empty
// project and writing LoRaWAN_Gateway.xml, against a plain read of the CSV
// (libcsv, fields only) plus a plain pugixml save of the resulting file.
// Prints both times and their ratio; then the same against a plain save that
// syncs the file and its folder as every save of the program does, and the
// share of the import that goes to writing the project file.
//
// Runs in the C library's default memory state: memory handed back to the
// system between runs is taken again as fresh pages, which on a virtual
// machine can cost over 10 us each. To see the figures with freed memory
// kept, run with
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456

#include "GeneratedDevice.h"
#include "TimeRecorder.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/bulk/DeviceImport.h"
#include "core/lorawan/bulk/DeviceListFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <csv.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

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

void BM_PugiSave(benchmark::State& state) { runPlainPugiSave(state, g_xml.toStdString(), g_out.toStdString()); }

// The plain save made durable the way the program's writes are: the file and
// then its folder synced (no temporary file and rename).
void BM_PugiSaveSynced(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_file(g_xml.toStdString().c_str(), pugi::parse_default | pugi::parse_comments);
    const std::string out = g_out.toStdString();
    const std::string folder = QFileInfo(g_out).absolutePath().toStdString();
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        pugi::xml_writer_file writer(f);
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        const bool written = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        const bool closed = std::fclose(f) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const bool synced = dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!written || !closed || !synced)
            state.SkipWithError("save failed");
    }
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
BENCHMARK(BM_PlainCsvRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSaveSynced)->Unit(benchmark::kMillisecond);

using Recorder = TimeRecorder;
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_csv = dir.filePath(QStringLiteral("devices.csv"));
    g_xml = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    g_out = dir.filePath(QStringLiteral("plain.xml"));
    QFile csv(g_csv);
    ExportSettings withKeys;
    withKeys.withKeys = true;
    QByteArray data;
    if (!exportDeviceList(makeList(), DeviceListFormat::Csv, withKeys, data) || !csv.open(QIODevice::WriteOnly)
        || csv.write(data) < 0)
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
    if (ms.count("BM_JsonStream/5000") && ms.count("BM_JsonStream/50000"))
        std::printf("JSON stream: 5,000 objects %8.2f ms, 50,000 objects %8.2f ms: %.1f times (ten times the input)\n",
                    ms.at("BM_JsonStream/5000").real, ms.at("BM_JsonStream/50000").real,
                    ms.at("BM_JsonStream/50000").real / ms.at("BM_JsonStream/5000").real);
    if (!ms.count("BM_Import") || !ms.count("BM_PlainCsvRead") || !ms.count("BM_PugiSave"))
        return 0;
    const auto ours = ms.at("BM_Import");
    const auto compare = [&ours](const char* against, double plainReal, double plainCpu) {
        const double real = ours.real / plainReal;
        const double cpu = ours.cpu / plainCpu;
        std::printf("import wall %8.2f ms vs %s %8.2f ms: ratio %5.2f | cpu %8.2f ms vs %8.2f ms: ratio %5.2f (limit "
                    "%.0f) %s\n",
                    ours.real, against, plainReal, real, ours.cpu, plainCpu, cpu, kMaxTimeRatio,
                    std::max(real, cpu) <= kMaxTimeRatio ? "ok" : "OVER LIMIT");
    };
    const auto read = ms.at("BM_PlainCsvRead");
    std::printf("\n");
    compare("plain CSV read + pugixml save", read.real + ms.at("BM_PugiSave").real,
            read.cpu + ms.at("BM_PugiSave").cpu);
    if (ms.count("BM_PugiSaveSynced")) {
        const auto synced = ms.at("BM_PugiSaveSynced");
        compare("plain CSV read + pugixml save, file and folder synced", read.real + synced.real,
                read.cpu + synced.cpu);
    }
    if (ms.count("BM_SaveResult")) {
        const auto save = ms.at("BM_SaveResult");
        std::printf("writing the project file (Save_Configuration): wall %8.2f ms (%.0f%% of the import) | cpu %8.2f "
                    "ms (%.0f%%)\n",
                    save.real, 100 * save.real / ours.real, save.cpu, 100 * save.cpu / ours.cpu);
    }
    return 0;
}
