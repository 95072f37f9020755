/*
 * Exercises IcmpEchoClient against the loopback interface. Each test sets a host and a packet
 * size, registers reply and wait handlers through pingOnce, and checks the Status, the reply sizes
 * reported and the time taken. On Linux, initTestCase moves the process into a network namespace
 * of its own. There, tests change kernel ping settings through Sysctl, drop the raw-socket
 * capability with WithoutRawSockets, or silence the kernel and answer with ReplyForger. Tests that
 * need the namespace skip when it cannot be made.
 */
#include "core/net/IcmpEchoClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#endif

using Kind = IcmpEchoClient::SocketKind;
// Lets the socket kind be a QTest data column fetched with QFETCH.
Q_DECLARE_METATYPE(IcmpEchoClient::SocketKind)

namespace {

struct Outcome {
    Status status;
    QList<int> replies;
    int waits = 0;
    qint64 elapsed = 0;
};

// Runs one ping and collects what the handlers report: each reply's byte count, the number of wait
// callbacks and the wall-clock time of ping().
Outcome pingOnce(EchoClient& client, const QString& host)
{
    Outcome out;
    client.setHost(host);
    client.setReplyHandler([&out](int bytes) { out.replies.append(bytes); });
    client.setWaitHandler([&out] { ++out.waits; });
    QElapsedTimer t;
    t.start();
    out.status = client.ping();
    out.elapsed = t.elapsed();
    return out;
}

#ifdef Q_OS_LINUX
// A per-namespace kernel setting, put back when the test ends.
class Sysctl {
public:
    // Saves the current value before writing the new one. The destructor writes the saved value
    // back only when the first write worked, so a failed change is never followed by another
    // write.
    Sysctl(const QString& name, const QByteArray& value)
        : m_path(QStringLiteral("/proc/sys/net/ipv4/") + name)
    {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly))
            m_old = f.readAll().trimmed();
        m_ok = write(value);
    }
    ~Sysctl()
    {
        if (m_ok)
            write(m_old);
    }
    bool ok() const { return m_ok; }

private:
    bool write(const QByteArray& value)
    {
        QFile f(m_path);
        // Succeeds only when the whole value plus its newline was written and flushed.
        return f.open(QIODevice::WriteOnly) && f.write(value + '\n') == value.size() + 1 && f.flush();
    }
    QString m_path;
    QByteArray m_old;
    bool m_ok = false;
};

// Drops CAP_NET_RAW from the effective set for the scope; the permitted set keeps it.
class WithoutRawSockets {
public:
    WithoutRawSockets()
    {
        // Version 3 of the capability interface uses two data words, so capability numbers above
        // 31 fit, hence the two-element arrays; CAP_TO_INDEX and CAP_TO_MASK pick the word and bit
        // for CAP_NET_RAW.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
        // Only the effective bit is cleared, so the destructor can raise it again from the
        // permitted set it still holds.
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutRawSockets()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// One's-complement sum of 16-bit big-endian words, as ICMP uses. An odd final byte counts as the
// high half of a word, and carries are folded back in: 0xFFFF + 0x0001 = 0x10000 folds to 0x0001,
// giving checksum 0xFFFE.
uint16_t checksum(const QByteArray& data)
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += uint8_t(data[i]) << 8 | uint8_t(data[i + 1]);
    if (data.size() % 2)
        sum += uint8_t(data.back()) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

// Sees the client's request on loopback and answers it with a forged reply,
// changed as a test row says.
class ReplyForger {
public:
    // m_fd reads every ICMP packet in the namespace, while m_sender is bound to the row's address
    // so the forged reply appears to come from it.
    ReplyForger(const char* from, int idDelta, int seqDelta, uint8_t type)
        : m_fd(::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP))
        , m_sender(::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP))
        , m_idDelta(idDelta)
        , m_seqDelta(seqDelta)
        , m_type(type)
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        m_ok = m_fd >= 0 && m_sender >= 0 && ::bind(m_sender, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~ReplyForger()
    {
        for (int fd : {m_fd, m_sender})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return m_ok; }
    bool sent() const { return m_sent; }

    void poll()
    {
        char buf[2048];
        while (!m_sent) {
            const ssize_t got = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got <= 0)
                return;
            // Raw IPv4 sockets deliver the IP header too. Its length is the low four bits of the
            // first byte counted in 32-bit words, so 0x45 gives 20 bytes.
            const int ihl = (buf[0] & 0x0F) * 4;
            QByteArray icmp(buf + ihl, int(got) - ihl);
            // Packets too short for an ICMP header, or not echo requests (type 8), are skipped.
            if (icmp.size() < 8 || uint8_t(icmp[0]) != 8)
                continue;
            // Identifier and sequence number are big-endian. The row's deltas shift them so the
            // client can be shown a reply that does not match its request.
            const uint16_t id = uint16_t(uint8_t(icmp[4]) << 8 | uint8_t(icmp[5])) + m_idDelta;
            const uint16_t seq = uint16_t(uint8_t(icmp[6]) << 8 | uint8_t(icmp[7])) + m_seqDelta;
            icmp[0] = char(m_type);
            // The checksum field must be zero while the checksum is computed; the result is then
            // stored big-endian.
            icmp[2] = icmp[3] = 0;
            icmp[4] = char(id >> 8);
            icmp[5] = char(id);
            icmp[6] = char(seq >> 8);
            icmp[7] = char(seq);
            const uint16_t sum = checksum(icmp);
            icmp[2] = char(sum >> 8);
            icmp[3] = char(sum);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            // The loop ends once one packet is sent in full; until then it keeps draining queued
            // packets until recv has none.
            m_sent = ::sendto(m_sender, icmp.constData(), size_t(icmp.size()), 0, reinterpret_cast<sockaddr*>(&to),
                              sizeof to)
                     == icmp.size();
        }
    }

private:
    int m_fd;     // sees the request
    int m_sender; // sends from the row's address
    int m_idDelta;
    int m_seqDelta;
    uint8_t m_type;
    bool m_ok = false;
    bool m_sent = false;
};
#endif

} // namespace

class TestIcmpEcho : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loopbackAnswers_data();
    void loopbackAnswers();
    void repeatedRequestsMatchTheirReplies();
    void unusableHostIsAnError_data();
    void unusableHostIsAnError();
    void datagramSocketWhenAllowed();
    void silentHostTimesOut();
    void onlyMatchingRepliesCount_data();
    void onlyMatchingRepliesCount();
    void neitherSocketAllowed();

private:
    // Own network namespace: kernel settings can be changed without touching the machine.
    bool m_ownNetwork = false;
};

void TestIcmpEcho::initTestCase()
{
#ifdef Q_OS_WIN
    QSKIP("no ICMP echo on this platform");
#endif
#ifdef Q_OS_LINUX
    // Making a network namespace needs privileges. Without them, m_ownNetwork stays false and the
    // tests that change kernel settings skip.
    if (::unshare(CLONE_NEWNET) != 0)
        return;
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    // The loopback of a new namespace starts down, so its flags are read and written back with
    // IFF_UP set.
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0
                    && (ifr.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0);
    ::close(s);
    QVERIFY2(up, "loopback of the test's own network namespace cannot be brought up");
    m_ownNetwork = true;
#endif
}

void TestIcmpEcho::loopbackAnswers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("127.0.0.1 default size") << "127.0.0.1" << 1024 << Kind::Any;
    QTest::newRow("127.0.0.1 raw") << "127.0.0.1" << 1024 << Kind::Raw;
    QTest::newRow("other loopback address") << "127.3.2.1" << 1024 << Kind::Any;
    QTest::newRow("small packet") << "127.0.0.1" << 56 << Kind::Any;
    QTest::newRow("no data") << "127.0.0.1" << 0 << Kind::Any;
    QTest::newRow("odd size") << "127.0.0.1" << 33 << Kind::Raw;
}

void TestIcmpEcho::loopbackAnswers()
{
    QFETCH(QString, host);
    QFETCH(int, packetSize);
    QFETCH(Kind, kind);

    IcmpEchoClient client(kind);
    // Defaults: a 400 ms receive time-out and 1024 data bytes.
    QCOMPARE(client.receiveTimeout(), 400);
    QCOMPARE(client.packetSize(), 1024);
    client.setPacketSize(packetSize);
    const Outcome out = pingOnce(client, host);
    QVERIFY2(out.status, qPrintable(out.status.error));
    // A reply is counted as 8 header bytes plus the data, so the default size gives 1032. Arriving
    // in under 400 ms shows it came before the time-out.
    QCOMPARE(out.replies, QList<int>{8 + packetSize});
    QVERIFY(out.elapsed < 400);
}

void TestIcmpEcho::repeatedRequestsMatchTheirReplies()
{
    // Each request must find its own reply, not one left over from an earlier request.
    IcmpEchoClient client;
    for (int i = 0; i < 5; ++i) {
        // Sizes 100 to 104 give replies of 108 to 112 bytes, so a stale reply from the previous
        // round would show the wrong count.
        client.setPacketSize(100 + i);
        const Outcome out = pingOnce(client, QStringLiteral("127.0.0.1"));
        QVERIFY2(out.status, qPrintable(out.status.error));
        QCOMPARE(out.replies, QList<int>{108 + i});
    }
}

void TestIcmpEcho::unusableHostIsAnError_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("octet above 255") << "127.0.0.300";
    QTest::newRow("letters") << "127.0.a.1";
    QTest::newRow("three parts") << "127.0.1";
    QTest::newRow("empty parts") << "...";
    QTest::newRow("blank in part") << "127.0.0 .1";
    QTest::newRow("name") << "localhost";
    QTest::newRow("empty") << "";
}

void TestIcmpEcho::unusableHostIsAnError()
{
    QFETCH(QString, host);
    IcmpEchoClient client;
    const Outcome out = pingOnce(client, host);
    QVERIFY(!out.status);
    // Each malformed address, and the name "localhost", must fail with no reply and with the host
    // quoted in the error.
    QVERIFY2(out.status.error.contains(host), qPrintable(out.status.error));
    QVERIFY(out.replies.isEmpty());
}

void TestIcmpEcho::datagramSocketWhenAllowed()
{
#ifdef Q_OS_LINUX
    if (!m_ownNetwork)
        QSKIP("needs a network namespace of its own");
    // This range lets every group open unprivileged ICMP datagram sockets, so Kind::Datagram can
    // work without raw-socket rights.
    Sysctl allow(QStringLiteral("ping_group_range"), "0 2147483647");
    QVERIFY(allow.ok());
    IcmpEchoClient client(Kind::Datagram);
    const Outcome out = pingOnce(client, QStringLiteral("127.0.0.1"));
    QVERIFY2(out.status, qPrintable(out.status.error));
    QCOMPARE(out.replies, QList<int>{8 + 1024});
#else
    QSKIP("Linux only");
#endif
}

void TestIcmpEcho::silentHostTimesOut()
{
#ifdef Q_OS_LINUX
    if (!m_ownNetwork)
        QSKIP("needs a network namespace of its own");
    // With the kernel ignoring echo requests no reply comes, so a timed-out ping still succeeds
    // but reports one reply of 0 bytes.
    Sysctl silence(QStringLiteral("icmp_echo_ignore_all"), "1");
    QVERIFY(silence.ok());
    for (Kind kind : {Kind::Any, Kind::Raw}) {
        IcmpEchoClient client(kind);
        const Outcome out = pingOnce(client, QStringLiteral("127.0.0.1"));
        QVERIFY2(out.status, qPrintable(out.status.error));
        QCOMPARE(out.replies, QList<int>{0});
        // The 400 ms time-out passed in 10 ms slices gives about 40 wait calls; both bounds leave
        // room for scheduling delays.
        QVERIFY2(out.elapsed >= 390 && out.elapsed < 1000, QByteArray::number(out.elapsed));
        // The caller is given the chance to paint about every 10 ms meanwhile.
        QVERIFY2(out.waits >= 20, QByteArray::number(out.waits));
    }
#else
    QSKIP("Linux only");
#endif
}

void TestIcmpEcho::onlyMatchingRepliesCount_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<int>("idDelta");
    QTest::addColumn<int>("seqDelta");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("counted");

    QTest::newRow("matching reply") << QByteArray("127.0.0.1") << 0 << 0 << 0 << 8 + 64;
    QTest::newRow("other identifier") << QByteArray("127.0.0.1") << 1 << 0 << 0 << 0;
    QTest::newRow("other sequence number") << QByteArray("127.0.0.1") << 0 << 1 << 0 << 0;
    QTest::newRow("echo request, not reply") << QByteArray("127.0.0.1") << 0 << 0 << 8 << 0;
    QTest::newRow("other sender") << QByteArray("127.0.0.9") << 0 << 0 << 0 << 0;
}

void TestIcmpEcho::onlyMatchingRepliesCount()
{
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, from);
    QFETCH(int, idDelta);
    QFETCH(int, seqDelta);
    QFETCH(int, type);
    QFETCH(int, counted);
    if (!m_ownNetwork)
        QSKIP("needs a network namespace of its own");
    // The system stays silent; the only reply is the forged one.
    Sysctl silence(QStringLiteral("icmp_echo_ignore_all"), "1");
    QVERIFY(silence.ok());
    ReplyForger forger(from.constData(), idDelta, seqDelta, uint8_t(type));
    QVERIFY(forger.ok());

    IcmpEchoClient client(Kind::Raw);
    client.setPacketSize(64);
    client.setHost(QStringLiteral("127.0.0.1"));
    QList<int> replies;
    client.setReplyHandler([&replies](int bytes) { replies.append(bytes); });
    // The forger runs inside the client's wait callback, so its reply is sent while the client is
    // listening.
    client.setWaitHandler([&forger] { forger.poll(); });
    const Status status = client.ping();
    QVERIFY2(status, qPrintable(status.error));
    // forger.sent() proves a forged packet went out, so a 0 means the client rejected it rather
    // than never seeing one.
    QVERIFY(forger.sent());
    QCOMPARE(replies, QList<int>{counted});
#else
    QSKIP("Linux only");
#endif
}

void TestIcmpEcho::neitherSocketAllowed()
{
#ifdef Q_OS_LINUX
    if (!m_ownNetwork)
        QSKIP("needs a network namespace of its own");
    // The range "1 0" is empty, so no group may open ICMP datagram sockets. With CAP_NET_RAW
    // dropped, raw sockets fail too, and the error must say neither kind could be used.
    Sysctl forbid(QStringLiteral("ping_group_range"), "1 0");
    QVERIFY(forbid.ok());
    WithoutRawSockets noRaw;
    QVERIFY(noRaw.ok());
    IcmpEchoClient client;
    const Outcome out = pingOnce(client, QStringLiteral("127.0.0.1"));
    QVERIFY(!out.status);
    QVERIFY2(out.status.error.contains(QStringLiteral("neither")), qPrintable(out.status.error));
    QVERIFY(out.replies.isEmpty());
#else
    QSKIP("Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestIcmpEcho)
#include "tst_icmp_echo.moc"
