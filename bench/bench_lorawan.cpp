// Reading and writing LoRaWAN_Gateway.xml of the largest project the device
// holds: 1000 devices, each with 12 uplink rules carrying 6 test bytes and 2
// downlink rules. Prints the times and the peak memory of one load; the
// windows and commands that read and write the file are measured as a user
// meets them by bench_rules_editor and bench_cli.

#include "NearFullProject.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {
QString g_file; // the generated document
QString g_out;  // where the save benchmark writes

LoRaDeviceList makeList() { return makeNearFullList(); }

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

void BM_Save_Configuration(benchmark::State& state)
{
    const LoRaDeviceList list = makeList();
    for (auto _ : state)
        if (!Save_Configuration(g_out, list))
            state.SkipWithError("save failed");
}

BENCHMARK(BM_Load_Configuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Configuration)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure-load") == 0)
        return measureLoad(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) // keep the document for a look
        return Save_Configuration(QString::fromLocal8Bit(argv[2]), makeList()) ? 0 : 1;

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("LoRaWAN_Gateway.xml"));
    g_out = dir.filePath(QStringLiteral("out.xml"));
    if (Status s = Save_Configuration(g_file, makeList()); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error));
        return 1;
    }
    const qint64 fileSize = QFileInfo(g_file).size();
    std::printf("document: %lld bytes, %d devices x (12 uplink + 2 downlink rules)\n", fileSize,
                LoRaDeviceList::kSlots);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-load"), g_file});
    if (child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) {
        const double peakBytes = child.readAllStandardOutput().trimmed().toDouble() * 1024.0;
        std::printf("memory %8.1f MB peak growth of one load (VmHWM - VmRSS before, separate process): "
                    "%5.2f x file size\n",
                    peakBytes / 1e6, peakBytes / static_cast<double>(fileSize));
    } else {
        std::printf("memory not measured (needs /proc/self/status)\n");
    }
    return 0;
}
