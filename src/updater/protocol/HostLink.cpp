#include "HostLink.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>

HostLink::HostLink(Options options) : m_options(options), m_socket(std::make_unique<QUdpSocket>())
{
    m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    // A fresh session number per run: answers meant for an earlier run are refused.
    do
        m_session = QRandomGenerator::system()->generate();
    while (m_session == 0);
}

HostLink::~HostLink() = default;

bool HostLink::matches(const Message& reply, const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                       const QList<quint16>& ports, uint8_t type, uint32_t seq) const
{
    return from.isEqual(to, QHostAddress::TolerantConversion) && ports.contains(fromPort)
        && reply.type == (type | kReplyFlag) && reply.session == m_session && reply.seq == seq;
}

HostLink::Result HostLink::request(const QHostAddress& to, quint16 port, MsgType type, const QByteArray& payload,
                                   int attempts)
{
    return request(to, QList<quint16>{port}, type, payload, attempts);
}

HostLink::Result HostLink::request(const QHostAddress& to, const QList<quint16>& ports, MsgType type,
                                   const QByteArray& payload, int attempts)
{
    if (ports.isEmpty())
        return {};
    if (attempts < 1)
        attempts = std::max(1, m_options.attempts);
    Message req;
    req.type = static_cast<uint8_t>(type);
    req.session = m_session;
    req.seq = ++m_seq;
    req.payload = payload;
    const QByteArray datagram = encodeMessage(req);

    for (int attempt = 0; attempt < attempts && !cancelled(); ++attempt) {
        if (attempt > 0)
            ++m_retransmissions;
        ++m_sent;
        m_socket->writeDatagram(datagram, to, ports[attempt % ports.size()]);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_socket->hasPendingDatagrams()) {
                const QNetworkDatagram in = m_socket->receiveDatagram();
                Message reply;
                if (decodeMessage(in.data(), reply) == DecodeError::None
                    && matches(reply, in.senderAddress(), static_cast<quint16>(in.senderPort()), to, ports, req.type,
                               req.seq))
                    return {true, static_cast<quint16>(in.senderPort()), reply};
            }
            const qint64 left = m_options.timeoutMs - clock.elapsed();
            if (left <= 0 || cancelled())
                break;
            // Short slices so that a cancel request is seen promptly.
            m_socket->waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100)));
        }
    }
    return {};
}
