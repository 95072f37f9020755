#pragma once

#include "DeviceSession.h"
#include "core/common/Status.h"
#include "protocol/DatagramSocket.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The gateway as the updater sees it: the device side of the protocol on the
// application port and the two boot ports, with faults on request (lost,
// repeated and late datagrams, a bad memory cell seen by reads).
class GatewaySim : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address{QHostAddress::LocalHost};
        quint16 appPort = 10000;
        quint16 bootPort = 2008;
        quint16 bootPortSec = 2007; // 0: no listener on that port
        double drop = 0;            // share of datagrams lost, each way
        double duplicate = 0;       // share of datagrams delivered twice, each way
        int delayMs = 0;            // every answer leaves this late
        int jitterMs = 0;           // and up to this much later again; requests too, so both ways reorder
        int serviceUs = 0;          // time the device takes per request, one after the other
        bool corruptReadback = false;
        std::optional<uint32_t> corruptAddress; // the byte flipped in reads, instead of the first one read
        uint8_t protocol = 2;                   // highest protocol version spoken
        std::optional<uint32_t> protection;
        quint64 seed = 0; // 0: a different run every time
    };

    explicit GatewaySim(Options options, QObject* parent = nullptr);
    ~GatewaySim() override;

    // Binds the ports; false with a reason when one cannot be had.
    bool start(QString* error);
    // One file per contiguous region, named by its start address (0x07000.bin).
    Status dump(const QString& folder) const;
    // The files dump() writes, read back into memory: a device that already
    // holds something. Every file must be named by its address and lie in one region.
    Status load(const QString& folder);

    DeviceSession& device() { return m_device; }
    const Options& options() const { return m_options; }
    int droppedDatagrams() const { return m_dropped; }
    int duplicatedDatagrams() const { return m_duplicated; }
    // Datagrams that reached our sockets, before the link's faults; and those
    // of them that were a request's second or later transmission.
    int receivedDatagrams() const { return m_received; }
    int repeatedTransmissions() const { return m_repeated; }
    // Delayed datagrams waiting at most; more are lost, as in a full queue.
    static constexpr int kMaxPending = 4096;
    // Room for a host's whole window and the repeats of a lossy link.
    static constexpr int kSocketBuffer = 1 << 20;

    std::function<void(const QString&)> log;

private:
    struct Listener {
        std::unique_ptr<DatagramSocket> socket;
        DeviceSession::Port role;
    };
    // A datagram held back by the link: a request on its way to the device, or an answer on its way back.
    struct Delayed {
        int listener;
        bool answer;
        QByteArray datagram;
        DatagramSocket::Peer peer;
    };
    void readPending(int listener);
    void deliver(int listener, QByteArrayView datagram, const DatagramSocket::Peer& from);
    // Runs what is due, then waits for the next one with a single timer.
    void releaseDelayed();
    void holdBack(int ms, Delayed what) { holdBackNs(qint64(ms) * 1000000, std::move(what)); }
    void holdBackNs(qint64 ns, Delayed what);
    void flushAll();
    int jitter();
    // How many copies of one datagram go on after the link's duplication and loss.
    int copiesThrough();
    bool chance(double share);

    Options m_options;
    DeviceSession m_device;
    std::vector<Listener> m_listeners;
    QRandomGenerator m_random;
    std::multimap<qint64, Delayed> m_delayed; // by when they are due, in ns of m_clock
    QTimer m_delayTimer;
    QElapsedTimer m_clock;
    int m_dropped = 0;
    int m_duplicated = 0;
    qint64 m_busyUntil = 0; // when the device has answered every request it holds, in ns of m_clock
    int m_received = 0;
    int m_repeated = 0;
};
