#include "HostLink.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

#include <cmath>

struct HostLink::Pending {
    int index = 0;
    Message request;
    QList<qint64> sentNs; // time of each transmission
    int transmissions = 0;
    qint64 lastSentNs() const { return sentNs.last(); }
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
        // The transmission number goes along, so that the answer tells which one it answers.
        p.request.flags = uint8_t(std::min(p.transmissions + 1, 255));
        m_socket->writeDatagram(encodeMessage(p.request), to, ports[p.transmissions % ports.size()]);
        ++p.transmissions;
        p.sentNs.append(now);
    };
    // Taken afresh each time: a request sent under a backed-off time-out is
    // repeated soon once round trips are measured short again.
    auto deadline = [&](const Pending& p) { return p.lastSentNs() + qint64(m_rto.timeoutMs() * 1e6); };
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
            p.request = Message{uint8_t(type), MsgStatus::Ok, m_session, ++m_seq, payloads[p.index]};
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
                                         [&](const Pending& p) { return p.request.seq == reply.seq; });
            if (it == inFlight.end())
                continue; // late or repeated: its request was answered already
            now = m_clock.nsecsElapsed();
            lastHeard = now;
            // A device of version 1 echoes no transmission number: then only
            // the answer to a request sent once can be timed.
            const int echoed = reply.flags;
            const int which = echoed >= 1 && echoed <= it->transmissions ? echoed : (it->transmissions == 1 ? 1 : 0);
            if (which > 0) {
                m_rto.sample(double(now - it->sentNs[which - 1]) / 1e6);
                m_measuredSinceExpiry = true;
            }
            m_answeredSinceExpiry = true;
            const Pending done = *it;
            inFlight.erase(it);
            ++answered;
            out.transmissions = done.transmissions;
            if (!onAnswer(done.index, reply, fromPort))
                return fail(Failure::None, &done);
        }
        if (answered == payloads.size())
            break;
        // Room in the window: fill it before waiting.
        if (next < payloads.size() && inFlight.size() < window)
            continue;

        now = m_clock.nsecsElapsed();
        if (now - lastHeard >= silenceNs)
            return fail(Failure::Silence, &inFlight.first());
        bool expired = false;
        bool firstExpired = false;
        for (const Pending& p : inFlight)
            firstExpired = firstExpired || (p.transmissions == 1 && deadline(p) <= now);
        for (Pending& p : inFlight) {
            if (deadline(p) > now)
                continue;
            if (cap > 0 && p.transmissions >= cap)
                return fail(Failure::Attempts, &p);
            // Back off when nothing came back since the last expiry (the link is
            // down), or when a first transmission expired and none was answered
            // since (the time-out is shorter than the round trip). While answers
            // flow, a lost piece is only a lost piece: it goes again at once.
            if (!expired) {
                expired = true;
                if (!m_answeredSinceExpiry || (firstExpired && !m_measuredSinceExpiry))
                    m_rto.backOff();
                m_measuredSinceExpiry = false;
                m_answeredSinceExpiry = false;
            }
            transmit(p, now);
        }
        qint64 wake = lastHeard + silenceNs;
        for (const Pending& p : inFlight)
            wake = std::min(wake, deadline(p));
        // Short slices so that a cancel request is seen promptly.
        const qint64 waitMs = std::clamp<qint64>((wake - now + 999999) / 1000000, 1, 100);
        m_socket->waitForReadyRead(int(waitMs));
    }
    return out;
}
