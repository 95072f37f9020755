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
    explicit Socket(int fd)
        : m_fd(fd)
    {
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

uint16_t nextIdentifier()
{
    static std::atomic<uint16_t> counter{0};
    return static_cast<uint16_t>(::getpid() * 31 + counter++);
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

    int fd = -1;
    bool raw = false;
    int datagramError = 0;
    if (m_kind != SocketKind::Raw) {
        fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        datagramError = errno;
    }
    if (fd < 0 && m_kind != SocketKind::Datagram) {
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0) {
        const int rawError = errno;
        switch (m_kind) {
        case SocketKind::Datagram:
            return Status::Fail(QStringLiteral("No unprivileged ICMP socket allowed: %1").arg(systemError(datagramError)));
        case SocketKind::Raw:
            return Status::Fail(QStringLiteral("No raw ICMP socket allowed: %1").arg(systemError(rawError)));
        case SocketKind::Any:
            break;
        }
        return Status::Fail(QStringLiteral("ICMP echo is not allowed: neither an unprivileged ICMP socket (%1) "
                                           "nor a raw socket (%2) can be opened")
                                .arg(systemError(datagramError), systemError(rawError)));
    }
    Socket socket(fd);

    const uint16_t sequence = ++m_sequence;
    std::vector<uint8_t> request(kHeaderSize + static_cast<size_t>(std::max(0, packetSize())));
    request[0] = kEchoRequest;
    request[4] = static_cast<uint8_t>(m_identifier >> 8);
    request[5] = static_cast<uint8_t>(m_identifier);
    request[6] = static_cast<uint8_t>(sequence >> 8);
    request[7] = static_cast<uint8_t>(sequence);
    for (size_t i = kHeaderSize; i < request.size(); ++i)
        request[i] = static_cast<uint8_t>('a' + (i - kHeaderSize) % 23);
    const uint16_t sum = internetChecksum(request.data(), request.size());
    request[2] = static_cast<uint8_t>(sum >> 8);
    request[3] = static_cast<uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    ssize_t sent;
    do {
        sent = ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return Status::Fail(QStringLiteral("Cannot send to %1: %2").arg(host(), systemError(errno)));

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(receiveTimeout());
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::clamp<long long>(left, 0, kWaitSlice)));
        if (ready < 0 && errno != EINTR)
            return Status::Fail(QStringLiteral("Cannot wait for a reply from %1: %2").arg(host(), systemError(errno)));

        // A raw socket sees every ICMP message of the host (on loopback even our
        // own request): only an echo reply from the target to this request counts.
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
            const uint8_t* icmp = buffer.data();
            size_t size = static_cast<size_t>(got);
            // Raw sockets (and datagram sockets on some systems) deliver the IP header too;
            // an ICMP message never starts with 0x4_, an IPv4 header always does.
            if (size >= 20 && (icmp[0] >> 4) == 4) {
                const size_t headerSize = (icmp[0] & 0x0F) * 4u;
                if (headerSize < 20 || headerSize > size)
                    continue;
                icmp += headerSize;
                size -= headerSize;
            }
            if (size < kHeaderSize || icmp[0] != kEchoReply || icmp[1] != 0)
                continue;
            if (from.sin_addr.s_addr != target.s_addr)
                continue;
            const uint16_t id = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
            const uint16_t seq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
            // The datagram socket's identifier is chosen by the system, which also
            // delivers only the replies meant for the socket.
            if (seq != sequence || (raw && id != m_identifier))
                continue;
            bytesReceived = static_cast<int>(size);
            return Status::Ok();
        }
        if (Clock::now() >= deadline)
            return Status::Ok();
        waitTick();
    }
}

#endif
