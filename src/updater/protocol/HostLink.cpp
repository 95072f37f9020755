#include "HostLink.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

#include <cmath>

struct HostLink::Pending {
    int index = 0;
    uint32_t seq = 0;
    QByteArray datagram;
    qint64 firstSentNs = 0;
    qint64 deadlineNs = 0;
    int transmissions = 0;
};

HostLink::HostLink(Options options)
    : m_options(options), m_socket(std::make_unique<QUdpSocket>()), m_rto(options.timeoutMs)
{
    m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    m_clock.start();
    // A fresh session number per run: answers meant for an earlier run are refused.
    do
        m_session = QRandomGenerator::system()->generate();
    while (m_session == 0);
}

HostLink::~HostLink() = default;

quint16 HostLink::localPort() const { return m_socket->localPort(); }

HostLink::Result HostLink::request(const QHostAddress& to, quint16 port, MsgType type, const QByteArray& payload,
                                   int attempts)
{
    return request(to, QList<quint16>{port}, type, payload, attempts);
}

HostLink::Result HostLink::request(const QHostAddress& to, const QList<quint16>& ports, MsgType type,
                                   const QByteArray& payload, int attempts)
{
    Result result;
    const BatchResult batch = run(to, ports, type, {payload}, 1, attempts,
                                  [&](int, const Message& reply, quint16 from) {
                                      result.answered = true;
                                      result.reply = reply;
                                      result.port = from;
                                      return true;
                                  });
    result.failure = batch.failure;
    result.transmissions = batch.transmissions;
    return result;
}

HostLink::BatchResult HostLink::requestAll(const QHostAddress& to, quint16 port, MsgType type,
                                           const QList<QByteArray>& payloads, int window,
                                           const AnswerHandler& onAnswer)
{
    return run(to, {port}, type, payloads, window, 0,
               [&](int index, const Message& reply, quint16) { return onAnswer(index, reply); });
}

HostLink::BatchResult HostLink::run(const QHostAddress& to, const QList<quint16>& ports, MsgType type,
                                    const QList<QByteArray>& payloads, int window, int attempts,
                                    const std::function<bool(int, const Message&, quint16)>& onAnswer)
{
    BatchResult out;
    if (ports.isEmpty()) {
        out.failure = Failure::Attempts;
        out.index = 0;
        return out;
    }
    window = std::max(1, window);
    const int cap = attempts > 0 ? attempts : std::max(0, m_options.attempts);
    const qint64 silenceNs = qint64(std::max(1, m_options.silenceMs)) * 1000000;
    const uint8_t replyType = uint8_t(type) | kReplyFlag;
    QList<Pending> inFlight;
    int next = 0;
    int answered = 0;
    qint64 lastHeard = m_clock.nsecsElapsed();

    auto transmit = [&](Pending& p, qint64 now) {
        if (p.transmissions > 0)
            ++m_retransmissions;
        ++m_sent;
        m_socket->writeDatagram(p.datagram, to, ports[p.transmissions % ports.size()]);
        ++p.transmissions;
        p.deadlineNs = now + qint64(m_rto.timeoutMs() * 1e6);
    };
    auto fail = [&](Failure why, const Pending* p) {
        out.failure = why;
        out.index = p ? p->index : next;
        out.transmissions = p ? p->transmissions : 0;
        return out;
    };

    while (answered < payloads.size()) {
        if (cancelled())
            return fail(Failure::Cancelled, inFlight.isEmpty() ? nullptr : &inFlight.first());
        qint64 now = m_clock.nsecsElapsed();
        while (next < payloads.size() && inFlight.size() < window) {
            Pending p;
            p.index = next++;
            p.seq = ++m_seq;
            p.datagram = encodeMessage(Message{uint8_t(type), MsgStatus::Ok, m_session, p.seq, payloads[p.index]});
            p.firstSentNs = now;
            transmit(p, now);
            inFlight.append(std::move(p));
        }

        while (m_socket->hasPendingDatagrams()) {
            const QNetworkDatagram in = m_socket->receiveDatagram();
            const quint16 fromPort = quint16(in.senderPort());
            Message reply;
            if (decodeMessage(in.data(), reply) != DecodeError::None || reply.type != replyType
                || reply.session != m_session || !ports.contains(fromPort)
                || !in.senderAddress().isEqual(to, QHostAddress::TolerantConversion))
                continue;
            const auto it = std::find_if(inFlight.begin(), inFlight.end(),
                                         [&](const Pending& p) { return p.seq == reply.seq; });
            if (it == inFlight.end())
                continue; // late or repeated: its request was answered already
            now = m_clock.nsecsElapsed();
            lastHeard = now;
            if (it->transmissions == 1)
                m_rto.sample(double(now - it->firstSentNs) / 1e6);
            const Pending done = *it;
            inFlight.erase(it);
            ++answered;
            out.transmissions = done.transmissions;
            if (!onAnswer(done.index, reply, fromPort))
                return fail(Failure::None, &done);
        }
        if (answered == payloads.size())
            break;

        now = m_clock.nsecsElapsed();
        if (now - lastHeard >= silenceNs)
            return fail(Failure::Silence, &inFlight.first());
        bool backedOff = false;
        for (Pending& p : inFlight) {
            if (p.deadlineNs > now)
                continue;
            if (cap > 0 && p.transmissions >= cap)
                return fail(Failure::Attempts, &p);
            // One back-off per expiry, however many requests it catches.
            if (!backedOff) {
                m_rto.backOff();
                backedOff = true;
            }
            transmit(p, now);
        }
        qint64 wake = lastHeard + silenceNs;
        for (const Pending& p : inFlight)
            wake = std::min(wake, p.deadlineNs);
        // Short slices so that a cancel request is seen promptly.
        const qint64 waitMs = std::clamp<qint64>((wake - now + 999999) / 1000000, 1, 100);
        m_socket->waitForReadyRead(int(waitMs));
    }
    return out;
}
