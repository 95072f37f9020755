#pragma once

#include <QString>

#include <atomic>
#include <functional>

class EchoClient;
class WaitClock;

// Whether a device answers ICMP echo at an address: requests one after the
// other until two replies came in or about 5 s have passed.
class ReachabilityCheck {
public:
    static constexpr int kRequestWaitMs = 400;
    static constexpr int kCheckLimitMs = 5000;
    static constexpr int kRepliesNeeded = 2;

    // What the latest request gave: nothing yet, a reply, or a time-out.
    enum Reply { None = 0, Answered = 1, Silent = 2 };

    // `client` and `clock` are not owned; they must outlive the check. The
    // clock measures the request and check limits and paces the waits.
    explicit ReachabilityCheck(EchoClient& client);
    ReachabilityCheck(EchoClient& client, WaitClock& clock);

    // Called about every 10 ms while a request waits (a window keeps painting).
    void setWaitHandler(std::function<void()> handler) { m_onWait = std::move(handler); }
    // When `stop` turns true (from any thread) the check ends as failed at the
    // next request or wait slice; stopped() then tells it apart.
    void setStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // True when the last request before the end of the check was answered.
    // A request that cannot be sent (unusable address, no ICMP permission)
    // ends the check as failed with lastReply() as it was and sendError() set.
    bool run(const QString& host);

    Reply lastReply() const { return m_reply; }
    int requests() const { return m_requests; }
    // Why the last request could not be sent; empty when every request went out.
    QString sendError() const { return m_sendError; }
    bool stopped() const { return m_stopped; }

private:
    EchoClient& m_client;
    WaitClock& m_clock;
    std::function<void()> m_onWait;
    const std::atomic<bool>* m_stop = nullptr;
    bool m_stopped = false;
    Reply m_reply = None;
    int m_requests = 0;
    QString m_sendError;
};
