#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QObject;

// A bound IPv4 UDP socket that moves datagrams in batches. On Linux a whole
// batch leaves in one system call and every datagram waiting comes in with
// one more; elsewhere each datagram takes a call of its own. Sending blocks
// rather than drop a datagram when the socket's buffer is full.
class DatagramSocket {
public:
    struct Peer {
        quint32 address = 0; // host order; 0 is never sent to
        quint16 port = 0;
        bool operator==(const Peer&) const = default;
    };
    // An IPv4 address as a peer; address 0 for anything else.
    static Peer peer(const QHostAddress& address, quint16 port);

    // `maxDatagram`: the largest datagram read whole; a longer one arrives cut to that size.
    explicit DatagramSocket(int maxDatagram);
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // False with a reason when the address and port cannot be had (one in use by another socket included).
    bool bind(const QHostAddress& address, quint16 port, QString* error = nullptr);
    void setReceiveBuffer(int bytes);
    quint16 localPort() const;

    // Held until flush(), which sends everything held in order.
    void queue(QByteArray datagram, const Peer& to);
    void flush();

    // Hands every datagram waiting to `take`, with its sender, until none is
    // left or `take` returns false; then the rest of what one call read is
    // dropped (Linux: up to a batch), so stop only to give up.
    using Taker = std::function<bool(QByteArrayView datagram, const Peer& from)>;
    void receive(const Taker& take);
    // Waits up to `ms` for a datagram; true when one is waiting.
    bool waitForReadable(int ms);
    // `handler` runs in `context`'s event loop whenever datagrams wait.
    void onReadable(QObject* context, std::function<void()> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
