#include "core/net/IcmpEchoClient.h"

#include "core/common/SplitIpAddress.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

IcmpEchoClient::IcmpEchoClient(SocketKind kind)
    : m_kind(kind)
    , m_identifier(0)
{
}

Status IcmpEchoClient::echo(int& bytesReceived)
{
    bytesReceived = 0;
    return Status::Fail(QStringLiteral("ICMP echo is not supported on this platform"));
}

#else

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr int kHeaderSize = 8;
constexpr int kWaitSlice = 10; // ms

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Four decimal parts 0..255 and nothing else: no names to resolve, no shorthand forms.
bool parseIpv4(const QString& text, in_addr& out)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t address = 0;
    for (const QString& part : parts) {
        int value = 0;
        if (!parseDecimalOctet(part, value))
            return false;
        address = (address << 8) | static_cast<uint32_t>(value);
    }
    out.s_addr = htonl(address);
    return true;
}

uint16_t internetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

class Socket {
public:
    Socket() = default;
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Takes `fd` over; no child program inherits it.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

uint16_t nextIdentifier()
{
    static std::atomic<uint16_t> counter{0};
    return static_cast<uint16_t>(::getpid() * 31 + counter++);
}

// The unprivileged datagram ICMP socket where the kind allows it, else a raw
// one; `raw` tells which. The failure names what the kind asked for.
Status openSocket(IcmpEchoClient::SocketKind kind, Socket& socket, bool& raw)
{
    using Kind = IcmpEchoClient::SocketKind;
    int fd = -1;
    raw = false;
    int datagramError = 0;
    if (kind != Kind::Raw) {
        fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        datagramError = errno;
    }
    if (fd < 0 && kind != Kind::Datagram) {
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = true;
    }
    if (fd >= 0) {
        socket.reset(fd);
        return Status::Ok();
    }
    const int rawError = errno;
    switch (kind) {
    case Kind::Datagram:
        return Status::Fail(QStringLiteral("No unprivileged ICMP socket allowed: %1").arg(systemError(datagramError)));
    case Kind::Raw: return Status::Fail(QStringLiteral("No raw ICMP socket allowed: %1").arg(systemError(rawError)));
    case Kind::Any: break;
    }
    return Status::Fail(QStringLiteral("ICMP echo is not allowed: neither an unprivileged ICMP socket (%1) "
                                       "nor a raw socket (%2) can be opened")
                            .arg(systemError(datagramError), systemError(rawError)));
}

// An echo request with its checksum, followed by `dataSize` bytes of filler.
std::vector<uint8_t> buildRequest(uint16_t identifier, uint16_t sequence, int dataSize)
{
    std::vector<uint8_t> request(kHeaderSize + static_cast<size_t>(std::max(0, dataSize)));
    request[0] = kEchoRequest;
    request[4] = static_cast<uint8_t>(identifier >> 8);
    request[5] = static_cast<uint8_t>(identifier);
    request[6] = static_cast<uint8_t>(sequence >> 8);
    request[7] = static_cast<uint8_t>(sequence);
    for (size_t i = kHeaderSize; i < request.size(); ++i)
        request[i] = static_cast<uint8_t>('a' + (i - kHeaderSize) % 23);
    const uint16_t sum = internetChecksum(request.data(), request.size());
    request[2] = static_cast<uint8_t>(sum >> 8);
    request[3] = static_cast<uint8_t>(sum);
    return request;
}

// What a received message must be to answer our request.
struct ExpectedReply {
    in_addr from;
    uint16_t identifier;
    uint16_t sequence;
    bool raw; // the identifier is ours to check only on a raw socket
};

// The size of the ICMP reply in `data` when it answers the request, else -1.
// A raw socket sees every ICMP message of the host (on loopback even our own
// request): only an echo reply from the target to this request counts.
int matchReply(const uint8_t* data, size_t size, const sockaddr_in& from, const ExpectedReply& expected)
{
    const uint8_t* icmp = data;
    // Raw sockets (and datagram sockets on some systems) deliver the IP header too;
    // an ICMP message never starts with 0x4_, an IPv4 header always does.
    if (size >= 20 && (icmp[0] >> 4) == 4) {
        const size_t headerSize = (icmp[0] & 0x0F) * 4u;
        if (headerSize < 20 || headerSize > size)
            return -1;
        icmp += headerSize;
        size -= headerSize;
    }
    if (size < kHeaderSize || icmp[0] != kEchoReply || icmp[1] != 0)
        return -1;
    if (from.sin_addr.s_addr != expected.from.s_addr)
        return -1;
    const uint16_t id = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
    const uint16_t seq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
    // The datagram socket's identifier is chosen by the system, which also
    // delivers only the replies meant for the socket.
    if (seq != expected.sequence || (expected.raw && id != expected.identifier))
        return -1;
    return static_cast<int>(size);
}

} // namespace

IcmpEchoClient::IcmpEchoClient(SocketKind kind)
    : m_kind(kind)
    , m_identifier(nextIdentifier())
{
}

Status IcmpEchoClient::echo(int& bytesReceived)
{
    bytesReceived = 0;
    in_addr target{};
    if (!parseIpv4(host(), target))
        return Status::Fail(QStringLiteral("Not an IPv4 address: \"%1\"").arg(host()));

    Socket socket;
    bool raw = false;
    if (const Status opened = openSocket(m_kind, socket, raw); !opened)
        return opened;
    const int fd = socket.fd();

    const uint16_t sequence = ++m_sequence;
    const std::vector<uint8_t> request = buildRequest(m_identifier, sequence, packetSize());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    ssize_t sent;
    do {
        sent = ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return Status::Fail(QStringLiteral("Cannot send to %1: %2").arg(host(), systemError(errno)));

    const ExpectedReply expected{target, m_identifier, sequence, raw};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(receiveTimeout());
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::clamp<long long>(left, 0, kWaitSlice)));
        if (ready < 0 && errno != EINTR)
            return Status::Fail(QStringLiteral("Cannot wait for a reply from %1: %2").arg(host(), systemError(errno)));

        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                break; // nothing more queued; asynchronous errors count as no reply
            }
            const int size = matchReply(buffer.data(), static_cast<size_t>(got), from, expected);
            if (size >= 0) {
                bytesReceived = size;
                return Status::Ok();
            }
        }
        if (Clock::now() >= deadline)
            return Status::Ok();
        waitTick();
    }
}

#endif
