// Reading and writing LoRaWAN_Gateway.xml against plain pugixml on the same
// document: 1000 devices with 16 uplink and 4 downlink rules each.
// Prints both times, their ratio and the peak memory of one load. The save is
// also compared with a pugixml save made as durable as ours (file synced,
// renamed into place, folder synced), since plain pugixml does not sync.
// Freed memory stays with the process while timing (KeepFreedMemory.h).

#include "GeneratedDevice.h"
#include "KeepFreedMemory.h"
#include "TimeRecorder.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {
constexpr double kMaxLoadRatio = 5.0;
constexpr double kMaxSaveRatio = 4.0;
constexpr double kMaxMemoryRatio = 20.0;

QString g_file; // the generated document
QString g_out;  // where the save benchmarks write

LoRaDeviceList makeList()
{
    LoRaDeviceList list;
    for (int i = 0; i < LoRaDeviceList::kSlots; ++i) {
        TDeviceLoRa& d = list[i];
        fillGeneratedDevice(d, i);
        for (int k = 0; k < 16; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(k + 1);
            r.FStartTest = QStringLiteral("0");
            r.FLenTest = QStringLiteral("2");
            r.FHexTest = true;
            r.FValueTest = QStringLiteral("01%1").arg(k, 2, 16, QLatin1Char('0'));
            r.FStartBit = QString::number(2 + k);
            r.FNumBits = QStringLiteral("4");
            r.FPosBit = QString::number((i * 20 + k) % 1500);
            r.FMnemonic = QStringLiteral("Uplink value %1").arg(k + 1);
            d.UpLinkRules << r;
        }
        for (int k = 0; k < 4; ++k) {
            TRuleLoRa r;
            r.FPort = QString::number(100 + k);
            r.FStartBit = QStringLiteral("0");
            r.FNumBits = QStringLiteral("8");
            r.FOnChange = k % 2 == 0;
            r.FOnTimer = true;
            r.FTime = QStringLiteral("60000");
            r.FPosBit = QString::number((i * 8 + k) % 1500);
            r.FMnemonic = QStringLiteral("Downlink value %1").arg(k + 1);
            d.DownLinkRules << r;
        }
    }
    return list;
}

void BM_PugiParse(benchmark::State& state)
{
    const std::string path = g_file.toStdString();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
}

void BM_Load_Configuration(benchmark::State& state)
{
    // The editor clears its list before every load; the clear is not timed.
    LoRaDeviceList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear_Rules_List();
        state.ResumeTiming();
        if (!Load_Configuration(g_file, list, true))
            state.SkipWithError("load failed");
    }
}

void BM_PugiSave(benchmark::State& state) { runPlainPugiSave(state, g_file.toStdString(), g_out.toStdString()); }

// The same save, then the steps of our atomic write: temp file synced, renamed
// over the target, folder synced.
void BM_PugiSaveSynced(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_file(g_file.toStdString().c_str(), pugi::parse_default | pugi::parse_comments);
    const std::string out = g_out.toStdString();
    const std::string temp = out + ".tmp";
    const std::string folder = QFileInfo(g_out).absolutePath().toStdString();
    for (auto _ : state) {
        bool ok = doc.save_file(temp.c_str(), "", pugi::format_raw | pugi::format_no_declaration);
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = ok && fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = ok && std::rename(temp.c_str(), out.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!ok)
            state.SkipWithError("synced save failed");
    }
}

void BM_Save_Configuration(benchmark::State& state)
{
    const LoRaDeviceList list = makeList();
    for (auto _ : state)
        if (!Save_Configuration(g_out, list))
            state.SkipWithError("save failed");
}

BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Configuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSaveSynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Configuration)->Unit(benchmark::kMillisecond);

using Recorder = TimeRecorder;

// Resident-set figures of this process in kB (Linux only; -1 elsewhere).
long statusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

// Child process: one load in a fresh process, so the high-water mark belongs
// to it alone. Prints the growth of the peak resident set over the resident
// set just before the load, in kB.
int measureLoad(const QString& path)
{
    LoRaDeviceList list; // the editor holds its empty list before loading
    // Start the high-water mark from here (Linux 4.0+); without this the
    // figure can only come out higher.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    const long before = statusKb("VmRSS");
    const Status s = Load_Configuration(path, list, true);
    const long peak = statusKb("VmHWM");
    if (!s || before < 0 || peak < 0)
        return 1;
    std::printf("%ld\n", peak - before);
    return 0;
}

// Both clocks: on a busy machine the wall clock also counts waiting for the
// processor, the CPU clock only this program's own work.
void printRatio(const char* what, const Recorder::Times& ours, const char* other, const Recorder::Times& plain,
                double limit)
{
    const double real = ours.real / plain.real;
    const double cpu = ours.cpu / plain.cpu;
    std::printf("%-6s wall %8.2f ms vs %s %8.2f ms: ratio %5.2f | cpu %8.2f ms vs %8.2f ms: ratio %5.2f", what,
                ours.real, other, plain.real, real, ours.cpu, plain.cpu, cpu);
    if (limit > 0)
        std::printf(" (limit %.0f) %s", limit, std::max(real, cpu) <= limit ? "ok" : "OVER LIMIT");
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure-load") == 0)
        return measureLoad(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) // keep the document for a look
        return Save_Configuration(QString::fromLocal8Bit(argv[2]), makeList()) ? 0 : 1;

    keepFreedMemory();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    g_out = dir.filePath(QStringLiteral("out.xml"));
    if (Status s = Save_Configuration(g_file, makeList()); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error));
        return 1;
    }
    const qint64 fileSize = QFileInfo(g_file).size();
    std::printf("document: %lld bytes, %d devices x (16 uplink + 4 downlink rules)\n", fileSize,
                LoRaDeviceList::kSlots);

    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    std::printf("\n");
    const auto& ms = recorder.ms;
    if (ms.count("BM_Load_Configuration") && ms.count("BM_PugiParse"))
        printRatio("load", ms.at("BM_Load_Configuration"), "plain pugixml", ms.at("BM_PugiParse"), kMaxLoadRatio);
    if (ms.count("BM_Save_Configuration") && ms.count("BM_PugiSave"))
        printRatio("save", ms.at("BM_Save_Configuration"), "plain pugixml", ms.at("BM_PugiSave"), kMaxSaveRatio);
    // Information only: how much of the gap is the syncing.
    if (ms.count("BM_Save_Configuration") && ms.count("BM_PugiSaveSynced"))
        printRatio("save", ms.at("BM_Save_Configuration"), "pugixml + same syncs", ms.at("BM_PugiSaveSynced"), 0);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-load"), g_file});
    if (child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) {
        const double peakBytes = child.readAllStandardOutput().trimmed().toDouble() * 1024.0;
        const double ratio = peakBytes / static_cast<double>(fileSize);
        std::printf("memory %8.1f MB peak growth of one load (VmHWM - VmRSS before, separate process): "
                    "%5.2f x file size (limit %.0f) %s\n",
                    peakBytes / 1e6, ratio, kMaxMemoryRatio, ratio <= kMaxMemoryRatio ? "ok" : "OVER LIMIT");
    } else {
        std::printf("memory not measured (needs /proc/self/status)\n");
    }
    return 0;
}
