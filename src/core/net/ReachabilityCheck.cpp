/*
 * Sends echo requests one after another through the client, first resetting its timeout, packet
 * size, reply and wait handlers and host, then polls the clock until a reply is noted or the
 * request wait passes. The check ends on a stop, a send failure, kRepliesNeeded answered requests
 * or the overall time limit, and reports whether the latest request was answered.
 */
#include "core/net/ReachabilityCheck.h"

#include "core/common/WaitClock.h"
#include "core/net/EchoClient.h"

namespace {
constexpr int kPaceMs = 10;
}

ReachabilityCheck::ReachabilityCheck(EchoClient& client)
    : ReachabilityCheck(client, steadyWaitClock())
{
}

ReachabilityCheck::ReachabilityCheck(EchoClient& client, WaitClock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

bool ReachabilityCheck::run(const QString& host)
{
    m_reply = None;
    m_requests = 0;
    m_sendError.clear();
    m_stopped = false;
    // Testing the flag also stores the result in m_stopped, so stopped() tells the caller whether
    // the stop ended the check; with no flag set it stays false.
    const auto stopAsked = [this] { return m_stopped = m_stop && m_stop->load(); };
    const qint64 start = m_clock.nowMs();
    m_client.setReceiveTimeout(EchoClient::kDefaultReceiveTimeout);
    m_client.setPacketSize(EchoClient::kDefaultPacketSize);
    // A positive byte count marks the request Answered, zero marks it Silent.
    m_client.setReplyHandler([this](int bytes) { m_reply = bytes > 0 ? Answered : Silent; });
    m_client.setWaitHandler(m_onWait);
    m_client.setHost(host);

    int replies = 0;
    for (;;) {
        if (stopAsked())
            return false;
        const qint64 requestStart = m_clock.nowMs();
        ++m_requests;
        if (const Status sent = m_client.ping(); !sent) {
            m_sendError = sent.error;
            return false;
        }
        // The reply carries over from the previous request, so this wait only
        // matters for a client that reports after returning.
        while (m_reply == None && m_clock.nowMs() - requestStart <= kRequestWaitMs) {
            if (stopAsked())
                return false;
            if (m_onWait)
                m_onWait();
            m_clock.sleepMs(kPaceMs);
        }
        // Answered requests are counted over the whole check, not only in a row: answered, silent,
        // answered ends here.
        if (m_reply == Answered && ++replies >= kRepliesNeeded)
            break;
        // Time counts from the check's start, so a request begun at 4990 ms still runs to its end.
        if (m_clock.nowMs() - start > kCheckLimitMs)
            break;
    }
    return m_reply == Answered;
}
