/*
 * Implements DatagramSocket in two ways chosen at build time: on Linux, unless KX_PLAIN_DATAGRAMS
 * is defined, over a plain socket descriptor whose sendmmsg and recvmmsg calls move up to 64
 * datagrams each, with a QSocketNotifier reporting readiness; elsewhere over QUdpSocket, one
 * datagram per call. Both keep outgoing datagrams in two parallel vectors that queue() fills and
 * flush() sends in order and empties, so nothing leaves until flush() is called. receive() reuses
 * one input buffer, so each view it hands to the taker is valid only during that callback.
 */
#include "DatagramSocket.h"

#include <QObject>
#include <algorithm>
#include <vector>

// KX_PLAIN_DATAGRAMS builds the portable path on Linux too, to try it there.
#if defined(__linux__) && !defined(KX_PLAIN_DATAGRAMS)
#define KX_BATCHED_DATAGRAMS 1
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#else
#include <QUdpSocket>
#include <QVariant>
#endif

namespace {
// Datagrams moved by one system call at most.
constexpr int kBatch = 64;
} // namespace

// A non-IPv4 address becomes 0, which queue() later discards, so answers to such a peer are
// silently lost.
DatagramSocket::Peer DatagramSocket::peer(const QHostAddress& address, quint16 port)
{
    bool ipv4 = false;
    const quint32 number = address.toIPv4Address(&ipv4);
    return {ipv4 ? number : 0, port};
}

#ifdef KX_BATCHED_DATAGRAMS

struct DatagramSocket::Impl {
    int fd = -1;
    // The errno of a failed socket() call, kept so bind() can report the real reason instead of a
    // generic one.
    int socketError = 0; // why there is no socket
    int maxDatagram = 0;
    std::vector<QByteArray> out;
    std::vector<Peer> outTo;
    // One maxDatagram-wide slot per batch entry: with a maxDatagram of 1500 this is 64 × 1500 =
    // 96000 bytes, allocated once.
    QByteArray in; // room for a whole batch, one slot per datagram
    std::unique_ptr<QSocketNotifier> notifier;
};

DatagramSocket::DatagramSocket(int maxDatagram)
    : d(std::make_unique<Impl>())
{
    d->maxDatagram = maxDatagram;
    d->in = QByteArray(qsizetype(kBatch) * maxDatagram, Qt::Uninitialized);
    // Blocking, so that a full send buffer delays a datagram instead of losing it;
    // reads never wait (MSG_DONTWAIT).
    d->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A failed socket() leaves fd at -1; every later call then fails, and bind() reports this
    // errno.
    if (d->fd < 0)
        d->socketError = errno;
}

DatagramSocket::~DatagramSocket()
{
    // The notifier goes before the descriptor is closed so it never watches a closed descriptor.
    d->notifier.reset();
    if (d->fd >= 0)
        ::close(d->fd);
}

bool DatagramSocket::bind(const QHostAddress& address, quint16 port, QString* error)
{
    bool ipv4 = false;
    const quint32 number = address.toIPv4Address(&ipv4);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(number);
    int code = d->socketError;
    if (d->fd >= 0) {
        // An address without an IPv4 form is refused with EAFNOSUPPORT before the kernel is asked.
        if (!ipv4)
            code = EAFNOSUPPORT;
        else if (::bind(d->fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
            return true;
        else
            code = errno;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// The result is not checked, and the kernel may grant a different size than asked.
void DatagramSocket::setReceiveBuffer(int bytes) { ::setsockopt(d->fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

quint16 DatagramSocket::localPort() const
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(d->fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void DatagramSocket::flush()
{
    mmsghdr msgs[kBatch];
    iovec parts[kBatch];
    sockaddr_in to[kBatch];
    size_t done = 0;
    while (done < d->out.size()) {
        // Queued datagrams go in chunks of at most kBatch: 150 queued leave as 64, 64 and 22.
        const int n = int(std::min<size_t>(kBatch, d->out.size() - done));
        for (int i = 0; i < n; ++i) {
            const QByteArray& datagram = d->out[done + size_t(i)];
            const Peer& peer = d->outTo[done + size_t(i)];
            to[i] = sockaddr_in{};
            to[i].sin_family = AF_INET;
            to[i].sin_port = htons(peer.port);
            to[i].sin_addr.s_addr = htonl(peer.address);
            parts[i] = {const_cast<char*>(datagram.constData()), size_t(datagram.size())};
            msgs[i] = mmsghdr{};
            msgs[i].msg_hdr.msg_name = &to[i];
            msgs[i].msg_hdr.msg_namelen = sizeof to[i];
            msgs[i].msg_hdr.msg_iov = &parts[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        // sendmmsg may send fewer than `n`; the loop then starts again at the first one not sent.
        const int sent = ::sendmmsg(d->fd, msgs, unsigned(n), 0);
        // An interrupted call retries the same chunk, since nothing of it was counted as done.
        if (sent < 0 && errno == EINTR)
            continue;
        // A datagram the system refuses is lost; the ones after it still go.
        done += size_t(sent > 0 ? sent : 1);
    }
    d->out.clear();
    d->outTo.clear();
}

void DatagramSocket::receive(const Taker& take)
{
    mmsghdr msgs[kBatch];
    iovec parts[kBatch];
    sockaddr_in from[kBatch];
    for (;;) {
        for (int i = 0; i < kBatch; ++i) {
            // Every call hands the kernel all kBatch slots again, so datagrams received earlier in
            // the loop are overwritten.
            parts[i] = {d->in.data() + qsizetype(i) * d->maxDatagram, size_t(d->maxDatagram)};
            msgs[i] = mmsghdr{};
            msgs[i].msg_hdr.msg_name = &from[i];
            msgs[i].msg_hdr.msg_namelen = sizeof from[i];
            msgs[i].msg_hdr.msg_iov = &parts[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        // MSG_DONTWAIT makes an empty queue return -1 at once; the loop below then runs zero times
        // and the got < kBatch check ends receive().
        const int got = ::recvmmsg(d->fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
        if (got < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < got; ++i) {
            // Both the address and the port are turned into host order, the form Peer holds.
            const Peer sender{ntohl(from[i].sin_addr.s_addr), ntohs(from[i].sin_port)};
            if (!take(QByteArrayView(static_cast<const char*>(parts[i].iov_base), qsizetype(msgs[i].msg_len)), sender))
                return;
        }
        // A full batch may mean more datagrams are waiting, so only a short batch ends the loop.
        if (got < kBatch)
            return;
    }
}

bool DatagramSocket::waitForReadable(int ms)
{
    pollfd p{d->fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

void DatagramSocket::onReadable(QObject* context, std::function<void()> handler)
{
    // A later call replaces the notifier, and with it the earlier handler's connection.
    d->notifier = std::make_unique<QSocketNotifier>(qintptr(d->fd), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, context, std::move(handler));
}

#else

struct DatagramSocket::Impl {
    QUdpSocket socket;
    QByteArray in;
    std::vector<QByteArray> out;
    std::vector<Peer> outTo;
};

DatagramSocket::DatagramSocket(int maxDatagram)
    : d(std::make_unique<Impl>())
{
    // A single slot: without batching one datagram is read per call.
    d->in = QByteArray(maxDatagram, Qt::Uninitialized);
}

DatagramSocket::~DatagramSocket() = default;

bool DatagramSocket::bind(const QHostAddress& address, quint16 port, QString* error)
{
    if (d->socket.bind(address, port))
        return true;
    if (error)
        *error = d->socket.errorString();
    return false;
}

void DatagramSocket::setReceiveBuffer(int bytes)
{
    d->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(bytes));
}

quint16 DatagramSocket::localPort() const { return d->socket.localPort(); }

void DatagramSocket::flush()
{
    // The result of writeDatagram is not checked; a datagram it fails to send is lost and the rest
    // still go.
    for (size_t i = 0; i < d->out.size(); ++i)
        d->socket.writeDatagram(d->out[i], QHostAddress(d->outTo[i].address), d->outTo[i].port);
    d->out.clear();
    d->outTo.clear();
}

void DatagramSocket::receive(const Taker& take)
{
    QHostAddress from;
    quint16 fromPort = 0;
    for (;;) {
        // readDatagram returns -1 when nothing waits; bytes beyond the buffer's size are
        // discarded, which is how a longer datagram arrives cut.
        const qint64 size = d->socket.readDatagram(d->in.data(), d->in.size(), &from, &fromPort);
        if (size < 0)
            return;
        // The sender goes through peer(), so a non-IPv4 sender gets address 0 and any answer
        // queued to it is dropped.
        if (!take(QByteArrayView(d->in.constData(), size), peer(from, fromPort)))
            return;
    }
}

bool DatagramSocket::waitForReadable(int ms) { return d->socket.waitForReadyRead(ms); }

void DatagramSocket::onReadable(QObject* context, std::function<void()> handler)
{
    QObject::connect(&d->socket, &QUdpSocket::readyRead, context, std::move(handler));
}

#endif

void DatagramSocket::queue(QByteArray datagram, const Peer& to)
{
    // Nowhere to send it: lost, as a datagram to an unreachable address would be.
    if (to.address == 0)
        return;
    d->out.push_back(std::move(datagram));
    d->outTo.push_back(to);
}
