#include "core/net/ReachabilityCheck.h"

#include "core/net/EchoClient.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kPaceMs = 10;
}

ReachabilityCheck::ReachabilityCheck(EchoClient& client)
    : m_client(client)
{
}

bool ReachabilityCheck::run(const QString& host)
{
    m_reply = None;
    m_requests = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    m_client.setReceiveTimeout(EchoClient::kDefaultReceiveTimeout);
    m_client.setPacketSize(EchoClient::kDefaultPacketSize);
    m_client.setReplyHandler([this](int bytes) { m_reply = bytes > 0 ? Answered : Silent; });
    m_client.setWaitHandler(m_onWait);
    m_client.setHost(host);

    int replies = 0;
    for (;;) {
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        ++m_requests;
        if (!m_client.ping())
            return false;
        // The reply carries over from the previous request, so this wait only
        // matters for a client that reports after returning.
        while (m_reply == None && sinceRequest.elapsed() <= kRequestWaitMs) {
            if (m_onWait)
                m_onWait();
            QThread::msleep(kPaceMs);
        }
        if (m_reply == Answered && ++replies >= kRepliesNeeded)
            break;
        if (sinceStart.elapsed() > kCheckLimitMs)
            break;
    }
    return m_reply == Answered;
}
