#pragma once

#include "DatagramSocket.h"
#include "Message.h"
#include "RtoEstimator.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// The host side of the protocol. Every request is sent again, same session and
// sequence number, when its answer does not come within an adaptive time-out;
// a request gives up after a stretch of silence from the device, or after a
// cap on its transmissions when one is set. Blocking; meant for a worker
// thread or a program without a window. Answers are matched on sender,
// session, sequence number and type, so a late, duplicated or foreign
// datagram can never be taken for the answer to another request.
class HostLink {
public:
    struct Options {
        int timeoutMs = 500;   // first time-out, before any round trip is measured
        int attempts = 0;      // transmissions of one request at most; 0: no cap
        int silenceMs = 10000; // give up after this long without a valid answer
        int window = 64;       // writes or reads in flight, when the device takes several
    };
    // A request passed by this many answers to requests sent after it is taken
    // as lost and sent again without waiting for its time-out.
    static constexpr int kFastRetransmitAfter = 3;
    // Every transmission of HELLO goes in this many copies: it changes nothing
    // on the device, and a lost one is dear (the whole first time-out before a
    // round trip is measured; the detour through the application port while
    // the boot ports are probed).
    static constexpr int kHelloCopies = 5;
    enum class Failure { None, Silence, Attempts, Cancelled };
    struct Result {
        bool answered = false;
        Failure failure = Failure::None;
        int transmissions = 0;
        quint16 port = 0; // where the answer came from
        Message reply;
        MsgStatus status() const { return reply.status; }
        bool ok() const { return answered && reply.status == MsgStatus::Ok; }
    };
    // Outcome of a batch: `index` is the request that was not answered (or
    // whose answer was refused by the caller), -1 when all went through.
    struct BatchResult {
        Failure failure = Failure::None;
        int index = -1;
        int transmissions = 0;
        bool ok() const { return failure == Failure::None && index < 0; }
    };
    // Called once per request of a batch, in the order the answers come;
    // false stops the batch.
    using AnswerHandler = std::function<bool(int index, const Message& reply)>;
    // The body of a batch's request, made when it is sent: a whole image is
    // never held a second time as request bodies.
    using PayloadSource = std::function<QByteArray(int index)>;

    explicit HostLink(Options options);
    ~HostLink();

    // `attempts` < 1 takes the cap of the options.
    Result request(const QHostAddress& to, quint16 port, MsgType type, const QByteArray& payload = {},
                   int attempts = 0);
    // The same request, its transmissions taking the ports in turn; an answer
    // from any of them counts (for HELLO, which changes nothing on the device).
    Result request(const QHostAddress& to, const QList<quint16>& ports, MsgType type, const QByteArray& payload,
                   int attempts);
    // Requests of one type with up to `window` in flight; each lost one is
    // sent again on its own. A window of 1 is stop and wait.
    BatchResult requestAll(const QHostAddress& to, quint16 port, MsgType type, int count,
                           const PayloadSource& payloadOf, int window, const AnswerHandler& onAnswer);
    BatchResult requestAll(const QHostAddress& to, quint16 port, MsgType type, const QList<QByteArray>& payloads,
                           int window, const AnswerHandler& onAnswer);

    // Set from another thread to give up at the next time-out slice.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    const Options& options() const { return m_options; }
    const RtoEstimator& rto() const { return m_rto; }
    uint32_t session() const { return m_session; }
    quint16 localPort() const;
    int sent() const { return m_sent; }
    int retransmissions() const { return m_retransmissions; }

private:
    struct Pending;
    BatchResult run(const QHostAddress& to, const QList<quint16>& ports, MsgType type, int count,
                    const PayloadSource& payloadOf, int window, int attempts,
                    const std::function<bool(int, const Message&, quint16)>& onAnswer);

    Options m_options;
    std::unique_ptr<DatagramSocket> m_socket;
    const std::atomic<bool>* m_cancel = nullptr;
    RtoEstimator m_rto;
    QElapsedTimer m_clock;
    uint32_t m_session = 0;
    uint32_t m_seq = 0;
    bool m_measuredSinceExpiry = false; // a round trip was measured since the last time-out
    bool m_answeredSinceExpiry = false; // any answer came since the last time-out
    int m_sent = 0;
    int m_retransmissions = 0;
};
