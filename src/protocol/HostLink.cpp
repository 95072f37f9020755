#include "HostLink.h"

#include <QRandomGenerator>
#include <QVarLengthArray>

#include <cmath>
#include <vector>

struct HostLink::Pending {
    struct Sent {
        qint64 ns;     // when
        quint64 order; // place among every transmission of the batch
    };
    QVarLengthArray<Sent, 4> sent; // one per transmission
    int transmissions = 0;
    int passed = 0; // answers to later transmissions since this one's last
    bool answered = false;
    const Sent& last() const { return sent.back(); }
};

namespace {
// Room for the largest datagram and one byte more, so a longer one shows by its size.
constexpr int kReceiveBuffer = wire::kHeaderSize + wire::kMaxPayload + wire::kCrcSize + 1;
// Enough for a full window of writes and the repeats of a lossy link.
constexpr int kSocketBuffer = 1 << 20;
} // namespace

HostLink::HostLink(Options options)
    : m_options(options)
    , m_socket(std::make_unique<DatagramSocket>(kReceiveBuffer))
    , m_rto(options.timeoutMs)
{
    m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    m_socket->setReceiveBuffer(kSocketBuffer);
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
    const BatchResult batch = run(
        to, ports, type, 1, [&](int) { return payload; }, 1, attempts,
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

HostLink::BatchResult HostLink::requestAll(const QHostAddress& to, quint16 port, MsgType type, int count,
                                           const PayloadSource& payloadOf, int window, const AnswerHandler& onAnswer)
{
    return run(to, {port}, type, count, payloadOf, window, 0,
               [&](int index, const Message& reply, quint16) { return onAnswer(index, reply); });
}

HostLink::BatchResult HostLink::requestAll(const QHostAddress& to, quint16 port, MsgType type,
                                           const QList<QByteArray>& payloads, int window, const AnswerHandler& onAnswer)
{
    return requestAll(
        to, port, type, int(payloads.size()), [&](int index) { return payloads[index]; }, window, onAnswer);
}

HostLink::BatchResult HostLink::run(const QHostAddress& to, const QList<quint16>& ports, MsgType type, int count,
                                    const PayloadSource& payloadOf, int window, int attempts,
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
    const quint32 device = DatagramSocket::peer(to, 0).address;
    // Requests go out in index order, so a sequence number finds its request at once.
    const uint32_t firstSeq = m_seq + 1;
    std::vector<Pending> requests(static_cast<size_t>(count));
    QVarLengthArray<int, 64> inFlight; // indexes, in the order first sent
    quint64 order = 0;
    int next = 0;
    int answered = 0;
    qint64 lastHeard = m_clock.nsecsElapsed();

    auto transmit = [&](int index, qint64 now) {
        Pending& p = requests[size_t(index)];
        if (p.transmissions > 0)
            ++m_retransmissions;
        // The transmission number goes along, so that the answer tells which one it answers.
        const Message request{uint8_t(type),    MsgStatus::Ok,
                              m_session,        firstSeq + uint32_t(index),
                              payloadOf(index), uint8_t(std::min(p.transmissions + 1, 255))};
        const QByteArray datagram = encodeMessage(request);
        const quint16 port = ports[p.transmissions % ports.size()];
        const int copies = type == MsgType::Hello ? kHelloCopies : 1;
        for (int c = 0; c < copies; ++c) {
            m_socket->queue(datagram, {device, port});
            ++m_sent;
        }
        ++p.transmissions;
        p.passed = 0;
        p.sent.append({now, ++order});
    };
    qint64 lastProbe = 0; // when the last time-out sent a request again
    // Taken afresh each time: a request sent under a backed-off time-out is
    // repeated soon once round trips are measured short again. Counted from
    // the latest answer when that came after the request left: a device
    // answers a window one request after the other, so the last of a burst
    // is answered a whole burst later than one sent alone, and a time-out
    // measured on lone requests would send it again on a clean link. A lost
    // request among answered ones is found by the answers that pass it.
    // After a time-out the others wait for the answer to the one sent again.
    auto deadline = [&](int index) {
        return std::max({requests[size_t(index)].last().ns, lastHeard, lastProbe}) + qint64(m_rto.timeoutMs() * 1e6);
    };
    auto fail = [&](Failure why, int index) {
        m_socket->flush();
        out.failure = why;
        out.index = index;
        out.transmissions = index < next ? requests[size_t(index)].transmissions : 0;
        m_seq = firstSeq + uint32_t(next) - 1;
        return out;
    };
    // What is queued leaves in one go, then every datagram waiting is taken
    // before anything more is sent: one wake-up serves a whole burst of
    // answers. False when the caller stopped the batch.
    auto drain = [&](int& stoppedAt) {
        m_socket->flush();
        bool going = true;
        m_socket->receive([&](QByteArrayView datagram, const DatagramSocket::Peer& from) {
            Message reply;
            if (decodeMessage(datagram, reply) != DecodeError::None || reply.type != replyType
                || reply.session != m_session || !ports.contains(from.port) || from.address != device)
                return true;
            const qint64 index = qint64(reply.seq) - qint64(firstSeq);
            if (index < 0 || index >= next || requests[size_t(index)].answered)
                return true; // late or repeated: its request was answered already
            Pending& p = requests[size_t(index)];
            const qint64 now = m_clock.nsecsElapsed();
            lastHeard = now;
            // A device of version 1 echoes no transmission number: then only
            // the answer to a request sent once can be timed.
            const int echoed = reply.flags;
            const int which = echoed >= 1 && echoed <= p.transmissions ? echoed : (p.transmissions == 1 ? 1 : 0);
            if (which > 0) {
                m_rto.sample(double(now - p.sent[which - 1].ns) / 1e6);
                m_measuredSinceExpiry = true;
            }
            m_answeredSinceExpiry = true;
            p.answered = true;
            inFlight.removeOne(int(index));
            ++answered;
            out.transmissions = p.transmissions;
            // Requests sent before the one answered here and still open were
            // probably lost: a few such answers send them again at once. One
            // answer to a repeat is enough: that repeat went after a time-out,
            // so the link is alive and what left before it is lost, not late.
            if (which > 0) {
                const quint64 answeredOrder = p.sent[which - 1].order;
                const int passes = which > 1 ? 1 : kFastRetransmitAfter;
                for (int open : inFlight) {
                    Pending& q = requests[size_t(open)];
                    if (q.last().order < answeredOrder && ++q.passed >= passes && (cap == 0 || q.transmissions < cap))
                        transmit(open, now);
                }
            }
            if (!onAnswer(int(index), reply, from.port)) {
                stoppedAt = int(index);
                going = false;
            }
            return going;
        });
        m_socket->flush();
        return going;
    };

    while (answered < count) {
        if (cancelled())
            return fail(Failure::Cancelled, inFlight.isEmpty() ? next : inFlight.first());
        qint64 now = m_clock.nsecsElapsed();
        // Fill the window in one burst.
        while (next < count && inFlight.size() < window) {
            transmit(next, now);
            inFlight.append(next++);
        }
        int stoppedAt = -1;
        if (!drain(stoppedAt))
            return fail(Failure::None, stoppedAt);
        if (answered == count)
            break;
        // Room in the window: fill it before waiting.
        if (next < count && inFlight.size() < window)
            continue;

        now = m_clock.nsecsElapsed();
        if (now - lastHeard >= silenceNs)
            return fail(Failure::Silence, inFlight.first());
        bool expired = false;
        bool firstExpired = false;
        for (int open : inFlight)
            firstExpired = firstExpired || (requests[size_t(open)].transmissions == 1 && deadline(open) <= now);
        for (int open : inFlight) {
            if (deadline(open) > now)
                continue;
            if (cap > 0 && requests[size_t(open)].transmissions >= cap)
                return fail(Failure::Attempts, open);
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
            // Only the oldest goes again: after a silence the device (or this
            // host) may only have been held up, and then the whole window would
            // be sent twice. Its answer tells which of the others are lost.
            transmit(open, now);
            lastProbe = now;
            break;
        }
        if (expired)
            continue; // what was just sent may be answered at once
        qint64 wake = lastHeard + silenceNs;
        for (int open : inFlight)
            wake = std::min(wake, deadline(open));
        // Short slices so that a cancel request is seen promptly.
        const qint64 waitMs = std::clamp<qint64>((wake - now + 999999) / 1000000, 1, 100);
        m_socket->waitForReadable(int(waitMs));
    }
    m_seq = firstSeq + uint32_t(next) - 1;
    return out;
}
