#pragma once

#include "core/common/WaitClock.h"
#include "core/net/EchoClient.h"

#include <QList>
#include <QStringList>

#include <functional>

// Time that moves only when a test or the scripted device moves it.
class FakeWaitClock final : public WaitClock {
public:
    qint64 nowMs() const override { return m_now; }
    void sleepMs(int ms) override { m_now += ms; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 100000; // not 0: the check must measure from its own start
};

// A device on a script, with the time its answers take: each request answers
// at once, stays silent for the whole receive time-out or cannot be sent; the
// last step repeats once the script has run out. Nothing waits in real time.
class ScriptedEcho final : public EchoClient {
public:
    enum Step { Reply, Silent, Fail };
    // A check that never ends is a fault; the script stops it here.
    static constexpr int kMaxRequests = 1000;

    explicit ScriptedEcho(QList<int> steps)
        : m_steps(std::move(steps))
    {
    }

    FakeWaitClock clock;
    int requests = 0;
    int waitTicks = 0;
    QStringList hosts;
    std::function<void()> duringRequest;
    // Time a reply takes to come back.
    int replyMs = 0;

protected:
    Status echo(int& bytesReceived) override
    {
        const int step = requests < kMaxRequests ? m_steps.value(requests, m_steps.last()) : Fail;
        ++requests;
        hosts << host();
        if (duringRequest)
            duringRequest();
        bytesReceived = 0;
        switch (step) {
        case Reply:
            clock.advance(replyMs);
            bytesReceived = 8 + packetSize();
            return Status::Ok();
        case Fail: return Status::Fail(QStringLiteral("cannot send"));
        }
        // Silent: the receive time-out passes in the client's 10 ms slices.
        for (int waited = 0; waited < receiveTimeout(); waited += 10) {
            clock.advance(10);
            ++waitTicks;
            waitTick();
        }
        return Status::Ok();
    }

private:
    QList<int> m_steps;
};
