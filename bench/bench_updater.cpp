// Transfer rate of a 512 KiB image to the gateway emulator on loopback,
// without loss and with 20% of the datagrams lost each way.
#include "GatewaySim.h"
#include "updater/run/UpdateRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>

namespace {
class Quiet : public RunObserver {
public:
    void log(const QString&) override {}
    void progress(int, int, int) override {}
    void operationFinished(int, bool) override {}
};

// The emulator with its own event loop on a thread of its own.
class SimThread {
public:
    explicit SimThread(GatewaySim::Options options)
    {
        m_thread.reset(QThread::create([this, options] {
            GatewaySim sim(options);
            QEventLoop loop;
            m_loop = &loop;
            m_ok = sim.start(nullptr);
            m_ready = true;
            if (m_ok)
                loop.exec();
        }));
        m_thread->start();
        while (!m_ready)
            QThread::msleep(1);
    }
    ~SimThread()
    {
        if (m_ok)
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    bool ok() const { return m_ok; }

private:
    std::unique_ptr<QThread> m_thread;
    QEventLoop* m_loop = nullptr;
    std::atomic<bool> m_ready = false;
    std::atomic<bool> m_ok = false;
};

void BM_Transfer512KiB(benchmark::State& state)
{
    const double loss = double(state.range(0)) / 100.0;
    const int size = 512 * 1024;
    QTemporaryDir dir;
    QByteArray image(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : image)
        c = char(random.bounded(256));
    const QString file = dir.filePath(QStringLiteral("image.bin"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(image);
    }

    GatewaySim::Options simOptions;
    // An address of its own in 127.0.0.0/8, so a running emulator does not matter.
    const QString address = QStringLiteral("127.%1.%2.%3")
                                .arg(QRandomGenerator::global()->bounded(64, 250))
                                .arg(QRandomGenerator::global()->bounded(256))
                                .arg(QRandomGenerator::global()->bounded(1, 255));
    simOptions.address = QHostAddress(address);
    simOptions.drop = loss;
    simOptions.seed = 11;
    SimThread sim(simOptions);
    if (!sim.ok()) {
        state.SkipWithError("cannot listen on the loopback address");
        return;
    }

    TransferJob job;
    job.title = QStringLiteral("bench");
    job.ipAddress = address;
    job.applicationPort = simOptions.appPort;
    job.bootPort = simOptions.bootPort;
    job.bootPortSec = simOptions.bootPortSec;
    job.addressProtection = 0x07800;
    job.protection = 0x4B5;
    TransferOperation op;
    op.port = job.bootPort;
    op.portSec = job.bootPortSec;
    op.fileName = file;
    op.startAddress = 0x8000;
    op.bankType = 1;
    op.goToAppAfter = true;
    job.operations = {op};

    // Loopback answers within microseconds: a short time-out keeps the lossy case honest.
    const HostLink::Options link{loss > 0 ? 10 : 200, 50};
    Quiet quiet;
    for (auto _ : state) {
        UpdateRunner runner(job, link, quiet);
        if (!runner.run()) {
            state.SkipWithError(runner.error().toLocal8Bit().constData());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.SetLabel(loss > 0 ? "20% lost each way, 10 ms time-out" : "no loss");
}
} // namespace

BENCHMARK(BM_Transfer512KiB)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Transfer512KiB)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
