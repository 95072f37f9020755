#pragma once

#include "core/common/Status.h"

#include <QString>

#include <functional>

// One ICMP echo at a time to one host. The dialog talks to this interface so
// that tests can put a scripted client in place of the network.
class EchoClient {
public:
    static constexpr int kDefaultReceiveTimeout = 400; // ms
    static constexpr int kDefaultPacketSize = 1024;    // data bytes after the echo header

    using ReplyHandler = std::function<void(int bytesReceived)>;
    using WaitHandler = std::function<void()>;

    virtual ~EchoClient() = default;

    void setHost(const QString& host) { m_host = host; }
    QString host() const { return m_host; }
    void setReceiveTimeout(int ms) { m_receiveTimeout = ms; }
    int receiveTimeout() const { return m_receiveTimeout; }
    void setPacketSize(int bytes) { m_packetSize = bytes; }
    int packetSize() const { return m_packetSize; }

    // Told the outcome of every request: the bytes of the reply, 0 when none came in time.
    void setReplyHandler(ReplyHandler handler) { m_onReply = std::move(handler); }
    // Called about every 10 ms while a request waits, so a window can keep painting.
    void setWaitHandler(WaitHandler handler) { m_onWait = std::move(handler); }

    // Sends one echo request and waits up to the receive time-out for its reply;
    // the reply handler has the outcome before this returns. A request that cannot
    // be sent (unusable host, no permission for ICMP) fails and reports nothing.
    Status ping();

protected:
    // Sets the size of the matching reply, or 0 after the time-out.
    virtual Status echo(int& bytesReceived) = 0;
    void waitTick() const
    {
        if (m_onWait)
            m_onWait();
    }

private:
    QString m_host;
    int m_receiveTimeout = kDefaultReceiveTimeout;
    int m_packetSize = kDefaultPacketSize;
    ReplyHandler m_onReply;
    WaitHandler m_onWait;
};
