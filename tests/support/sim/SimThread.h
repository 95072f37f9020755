#pragma once

// The gateway emulator on a thread of its own, as the device answers beside
// the updater, and what a run of the updater needs around it; shared by the
// updater's tests and its benchmark.
#include "GatewaySim.h"
#include "updater/run/UpdateRunner.h"

#include <QByteArray>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <memory>

class QuietRunObserver : public RunObserver {
public:
    void log(const QString&) override {}
    void progress(int, int, int) override {}
    void operationFinished(int, bool) override {}
};

class SimThread {
public:
    explicit SimThread(const GatewaySim::Options& options)
    {
        m_thread.reset(QThread::create([this, options] {
            GatewaySim sim(options);
            QEventLoop loop;
            m_loop = &loop;
            m_ok = sim.start(nullptr);
            m_ready = true;
            if (m_ok)
                loop.exec();
            m_received = sim.receivedDatagrams();
            m_repeated = sim.repeatedTransmissions();
        }));
        m_thread->start();
        while (!m_ready)
            QThread::msleep(1);
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;
    ~SimThread() { stop(); }

    // Ends the emulator; its counts are read after.
    void stop()
    {
        if (m_ok && !m_thread->isFinished())
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    bool ok() const { return m_ok; }
    int received() const { return m_received; }
    int repeated() const { return m_repeated; }

private:
    std::unique_ptr<QThread> m_thread;
    QEventLoop* m_loop = nullptr;
    std::atomic<bool> m_ready = false;
    std::atomic<bool> m_ok = false;
    int m_received = 0;
    int m_repeated = 0;
};

// The same bytes for the same seed, run after run.
inline QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : b)
        c = char(random.bounded(256));
    return b;
}
