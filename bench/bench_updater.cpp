// The update of a 512 KiB firmware and both configuration images into the
// gateway emulator on loopback, with the updater's default options: without
// loss, and with 20% of the datagrams lost and 5% repeated each way. The
// reference is a sender that writes the same datagrams without waiting for
// any answer: the cost of the bytes alone.
#include "ParameterBlock.h"
#include "SimThread.h"
#include "protocol/Crc32.h"
#include "protocol/Message.h"
#include "protocol/Payloads.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// The three images of a full update, written once for every benchmark.
struct Images {
    // Holds the three image files; Images is a function-local static, so the folder lasts until
    // the program ends.
    QTemporaryDir dir;
    struct Image {
        QString path;
        QByteArray data;
        uint32_t address;
        uint8_t bank;
    };
    QList<Image> list;
    Images()
    {
        // The parameter image is random bytes up to the checksum offset, followed by their
        // checksum in 4 bytes, lowest byte first: a sum of 0x11223344 is appended as 44 33 22 11,
        // so the block passes the parameter check.
        QByteArray block = randomBytes(paramblock::kChecksumOffset, 2);
        const uint32_t sum = paramblock::checksum(block);
        for (int i = 0; i < 4; ++i)
            block.append(char(sum >> (8 * i)));
        // Firmware goes to bank 1 and both configuration images to bank 2. This list order is the
        // order of the job's operations and of the datagrams written by BM_WriteWithoutWaiting.
        list = {{dir.filePath(QStringLiteral("firmware.sim")), randomBytes(512 * 1024, 1), 0x08000, 1},
                {dir.filePath(QStringLiteral("bank1.bin")), block, paramblock::kAddress, 2},
                {dir.filePath(QStringLiteral("bank2.bin")), randomBytes(16 * 1024, 3), 0x80000, 2}};
        for (const Image& image : list) {
            QFile f(image.path);
            // A file that fails to open is skipped without any report here.
            if (f.open(QIODevice::WriteOnly))
                f.write(image.data);
        }
    }
    // Payload bytes of one update, without headers or retransmissions; both benchmarks scale it by
    // their iteration count.
    qint64 bytes() const
    {
        qint64 n = 0;
        for (const Image& image : list)
            n += image.data.size();
        return n;
    }
};

// Built on the first call, which comes from a benchmark inside main and so after QCoreApplication
// exists; every benchmark then shares the same files.
Images& images()
{
    static Images instance;
    return instance;
}

QString freshLoopbackAddress()
{
    auto* r = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3").arg(r->bounded(64, 250)).arg(r->bounded(256)).arg(r->bounded(1, 255));
}

// One operation per image, all on the emulator's boot ports. The protection address and code are
// the same ones BM_WriteWithoutWaiting puts in its Unlock.
TransferJob fullJob(const QString& address, const GatewaySim::Options& sim)
{
    TransferJob job;
    job.title = QStringLiteral("bench");
    job.ipAddress = address;
    job.applicationPort = sim.appPort;
    job.bootPort = sim.bootPort;
    job.bootPortSec = sim.bootPortSec;
    job.addressProtection = 0x07800;
    job.protection = 0x4B5;
    for (const Images::Image& image : images().list) {
        TransferOperation op;
        op.port = job.bootPort;
        op.portSec = job.bootPortSec;
        op.fileName = image.path;
        op.startAddress = image.address;
        op.bankType = image.bank;
        job.operations.append(op);
    }
    // Only the last image sends the device to its application, so it stays in boot between images;
    // the list always has three entries, so last() is valid.
    job.operations.last().goToAppAfter = true;
    return job;
}

void BM_Update(benchmark::State& state)
{
    // Any nonzero argument means lossy; the 20 is only a name, and the rates are fixed below.
    const bool lossy = state.range(0) != 0;
    GatewaySim::Options simOptions;
    // An address of its own in 127.0.0.0/8, so a running emulator does not matter.
    const QString address = freshLoopbackAddress();
    simOptions.address = QHostAddress(address);
    if (lossy) {
        simOptions.drop = 0.2;
        simOptions.duplicate = 0.05;
    }
    SimThread sim(simOptions);
    if (!sim.ok()) {
        state.SkipWithError("cannot listen on the loopback address");
        return;
    }
    // The job is built once; each iteration runs a fresh UpdateRunner with default link options
    // against the same emulator.
    const TransferJob job = fullJob(address, simOptions);
    QuietRunObserver quiet;
    int sent = 0;
    int retransmitted = 0;
    for (auto _ : state) {
        UpdateRunner runner(job, HostLink::Options{}, quiet);
        if (!runner.run()) {
            // The first failed update ends the loop; counts summed so far are still reported.
            state.SkipWithError(runner.error().toLocal8Bit().constData());
            break;
        }
        // Summed over iterations; kAvgIterations then divides by the iteration count, giving
        // datagrams per update.
        sent += runner.datagramsSent();
        retransmitted += runner.datagramsRetransmitted();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * images().bytes());
    state.counters["sent"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
    state.counters["again"] = benchmark::Counter(retransmitted, benchmark::Counter::kAvgIterations);
    state.SetLabel(lossy ? "20% lost, 5% repeated each way" : "no loss");
}

// The datagrams of the same update, written back to back without waiting for
// anything, to a socket that never reads.
void BM_WriteWithoutWaiting(benchmark::State& state)
{
    QUdpSocket sink;
    // Port 0 takes a free port; nothing ever reads from this socket.
    if (!sink.bind(QHostAddress(freshLoopbackAddress()), 0)) {
        state.SkipWithError("cannot listen on the loopback address");
        return;
    }
    // Two parallel lists, paired by index. For each image: Hello, Unlock, Begin, one Write per
    // chunk, End; then a single JumpApp at the very end.
    QList<QByteArray> payloads;
    QList<MsgType> types;
    auto add = [&](MsgType type, const QByteArray& payload = {}) {
        types.append(type);
        payloads.append(payload);
    };
    for (const Images::Image& image : images().list) {
        add(MsgType::Hello, HelloRequest{2}.encode());
        add(MsgType::Unlock, UnlockRequest{0x07800, 0x4B5}.encode());
        add(MsgType::Begin,
            BeginRequest{image.address, uint32_t(image.data.size()), crc32(image.data), 0, image.bank, 0}.encode());
        // The last chunk may be shorter: a 16 KiB image takes 16384 / kMaxChunk Writes, rounded
        // up.
        for (qsizetype offset = 0; offset < image.data.size(); offset += wire::kMaxChunk)
            add(MsgType::Write,
                DataBlock{uint32_t(image.address + offset), image.data.mid(offset, wire::kMaxChunk)}.encode());
        add(MsgType::End);
    }
    add(MsgType::JumpApp);
    QUdpSocket out;
    out.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    for (auto _ : state) {
        // Each iteration numbers its datagrams from 1 and always uses session 1, like a fresh
        // update.
        uint32_t seq = 0;
        for (qsizetype i = 0; i < payloads.size(); ++i)
            out.writeDatagram(encodeMessage({uint8_t(types[i]), MsgStatus::Ok, 1, ++seq, payloads[i]}),
                              sink.localAddress(), sink.localPort());
        // Let the kernel drop what the sink cannot hold; nothing waits for it.
        if (sink.hasPendingDatagrams()) {
            // Closing throws away what has queued, so the next iteration starts with an empty
            // receive buffer.
            sink.close();
            sink.bind(QHostAddress(sink.localAddress()), 0);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * images().bytes());
    // A plain value: every iteration sends the same number of datagrams, so no averaging is
    // needed.
    state.counters["sent"] = double(payloads.size());
}

// Keeps each benchmark's real time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Errored runs are left out, so find() reports 0 for them and their ratio is not printed.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_ms[QString::fromStdString(run.benchmark_name())] = run.GetAdjustedRealTime();
    }
    void printRatios() const
    {
        // Returns the first name, in key order, that contains the text. "BM_Update/0" does not
        // match "BM_Update/20…", because a '2' follows the slash there.
        auto find = [&](const char* part) {
            for (auto it = m_ms.begin(); it != m_ms.end(); ++it)
                if (it.key().contains(QLatin1String(part)))
                    return it.value();
            return 0.0;
        };
        const double clean = find("BM_Update/0");
        const double lossy = find("BM_Update/20");
        const double blast = find("BM_WriteWithoutWaiting");
        // For example, 300 ms without loss against 150 ms of plain writing prints 2.00. The limits
        // in brackets are printed for the reader and not enforced.
        if (clean > 0 && blast > 0)
            std::printf("no loss %.1f ms, writing without waiting %.1f ms: %.2f times (at most 2)\n", clean, blast,
                        clean / blast);
        if (clean > 0 && lossy > 0)
            std::printf("20%% lost + 5%% repeated %.1f ms, no loss %.1f ms: %.1f times (at most 10)\n", lossy, clean,
                        lossy / clean);
    }

private:
    QMap<QString, double> m_ms;
};
} // namespace

// Real time is measured because the time goes into waiting on sockets and the emulator thread, not
// into this thread's CPU. The lossy run is fixed at 20 iterations.
BENCHMARK(BM_WriteWithoutWaiting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Update)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Update)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    // Created before any benchmark runs, so the sockets and the static Images are only made once
    // it exists.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
