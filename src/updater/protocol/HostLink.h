#pragma once

#include "Message.h"

#include <QHostAddress>
#include <QString>
#include <QUdpSocket>
#include <atomic>
#include <memory>

// The host side of the protocol: stop-and-wait requests with a time-out and a
// bounded number of transmissions. Blocking; meant for a worker thread or a
// program without a window. Answers are matched on sender, session, sequence
// number and type, so a late or duplicated answer can never be taken for
// the answer to another request.
class HostLink {
public:
    struct Options {
        int timeoutMs = 500;
        int attempts = 10;
    };
    struct Result {
        bool answered = false;
        quint16 port = 0; // where the answer came from
        Message reply;
        MsgStatus status() const { return reply.status; }
        bool ok() const { return answered && reply.status == MsgStatus::Ok; }
    };

    explicit HostLink(Options options);
    ~HostLink();

    // attempts < 1 takes the default of the options.
    Result request(const QHostAddress& to, quint16 port, MsgType type, const QByteArray& payload = {},
                   int attempts = 0);
    // The same request, its transmissions taking the ports in turn; an answer
    // from any of them counts (for HELLO, which changes nothing on the device).
    Result request(const QHostAddress& to, const QList<quint16>& ports, MsgType type, const QByteArray& payload,
                   int attempts);

    // Set from another thread to give up at the next time-out slice.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    const Options& options() const { return m_options; }
    uint32_t session() const { return m_session; }
    int sent() const { return m_sent; }
    int retransmissions() const { return m_retransmissions; }

private:
    bool matches(const Message& reply, const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                 const QList<quint16>& ports, uint8_t type, uint32_t seq) const;

    Options m_options;
    std::unique_ptr<QUdpSocket> m_socket;
    const std::atomic<bool>* m_cancel = nullptr;
    uint32_t m_session = 0;
    uint32_t m_seq = 0;
    int m_sent = 0;
    int m_retransmissions = 0;
};
