// The updater's end of the link on loopback: the adaptive time-out, the cap on
// transmissions, the bounded silence, datagrams that are not the answer, and
// the socket that moves datagrams in batches.
#include "LoopbackAddress.h"
#include "ScriptedDevice.h"
#include "protocol/DatagramSocket.h"
#include "protocol/HostLink.h"
#include "protocol/Payloads.h"
#include "protocol/RtoEstimator.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>

namespace {
constexpr quint16 kPort = 2008;

// The answer a device would give to `in`, with its own body.
QByteArray answerTo(const QNetworkDatagram& in, const QByteArray& body)
{
    Message req;
    if (decodeMessage(in.data(), req) != DecodeError::None)
        return {};
    return encodeMessage(req.reply(MsgStatus::Ok, body));
}

constexpr int kSlowHelloMs = 300;

// A device whose first HELLO is answered late, which sets a time-out of about
// a second; after it, each write of address 0 is lost while `lose` says so,
// and every other request is answered at once, its transmission echoed.
ScriptedDevice::Script slowHelloThenFirstWriteLost(std::atomic<int>& firstWriteSeen, std::function<bool(int)> lose)
{
    return [&firstWriteSeen, lose, slowed = false](QUdpSocket& socket, const QNetworkDatagram& in) mutable {
        Message req;
        if (decodeMessage(in.data(), req) != DecodeError::None)
            return;
        if (req.baseType() == MsgType::Hello && !std::exchange(slowed, true))
            QThread::msleep(kSlowHelloMs);
        else if (req.baseType() == MsgType::Write && DataBlock::decode(req.payload)->address == 0
                 && lose(firstWriteSeen++))
            return;
        Message answer = req.reply(MsgStatus::Ok);
        answer.flags = req.flags;
        socket.writeDatagram(encodeMessage(answer), in.senderAddress(), in.senderPort());
    };
}
} // namespace

class TestUpdaterLink : public QObject {
    Q_OBJECT
private slots:
    void timeoutFollowsRoundTrips_data();
    void timeoutFollowsRoundTrips();
    void takesOnlyTheDevicesAnswer();
    void sendsExactlyTheCap_data();
    void sendsExactlyTheCap();
    void givesUpAfterSilence();
    void backsOffWhileOnlyRepeatsAreAnswered();
    void batchTakesEachAnswerOnce();
    void lostRequestGoesAgainOnLaterAnswers();
    void quickResendKeepsTheCap();
    void socketMovesBatchesWhole_data();
    void socketMovesBatchesWhole();
    void socketCutsLongDatagrams();
    void socketStopsWhereTheReaderDoes();
    void socketRefusesATakenPort();
    void socketWakesItsEventLoop();
};

void TestUpdaterLink::timeoutFollowsRoundTrips_data()
{
    QTest::addColumn<double>("initial");
    QTest::addColumn<QList<double>>("events"); // a round trip in ms, or -1 for a time-out
    QTest::addColumn<double>("timeout");
    QTest::newRow("before any round trip") << 500.0 << QList<double>{} << 500.0;
    QTest::newRow("first value below the floor") << 1.0 << QList<double>{} << RtoEstimator::kFloorMs;
    QTest::newRow("first value above the ceiling") << 60000.0 << QList<double>{} << RtoEstimator::kCeilingMs;
    QTest::newRow("first round trip") << 500.0 << QList<double>{100} << 300.0;        // 100 + 4 x 50
    QTest::newRow("steady round trips") << 500.0 << QList<double>{100, 100} << 250.0; // 100 + 4 x 37.5
    QTest::newRow("a slower one") << 500.0 << QList<double>{100, 180} << 340.0;       // 110 + 4 x 57.5
    QTest::newRow("fast link stops at the floor") << 500.0 << QList<double>{0.1, 0.1} << RtoEstimator::kFloorMs;
    QTest::newRow("back-off doubles") << 500.0 << QList<double>{100, -1, -1} << 1200.0;
    QTest::newRow("back-off stops at the ceiling")
        << 500.0 << QList<double>{100, -1, -1, -1, -1} << RtoEstimator::kCeilingMs;
    QTest::newRow("a fresh round trip ends the back-off") << 500.0 << QList<double>{100, -1, -1, 100} << 250.0;
}

void TestUpdaterLink::timeoutFollowsRoundTrips()
{
    QFETCH(double, initial);
    QFETCH(QList<double>, events);
    QFETCH(double, timeout);
    RtoEstimator rto(initial);
    for (double e : events) {
        if (e < 0)
            rto.backOff();
        else
            rto.sample(e);
    }
    QCOMPARE(rto.timeoutMs(), timeout);
}

void TestUpdaterLink::takesOnlyTheDevicesAnswer()
{
    // Before the real answer, the host's socket gets everything that looks like it.
    ScriptedDevice device({kPort}, [](QUdpSocket& socket, const QNetworkDatagram& in) {
        Message req;
        QVERIFY(decodeMessage(in.data(), req) == DecodeError::None);
        const QByteArray good = encodeMessage(req.reply(MsgStatus::Ok, "device"));
        auto with = [&](auto change) {
            Message m = req.reply(MsgStatus::Ok, "forged");
            change(m);
            return encodeMessage(m);
        };
        QUdpSocket stranger;
        stranger.bind(socket.localAddress(), 0);
        stranger.writeDatagram(encodeMessage(req.reply(MsgStatus::Ok, "stranger")), in.senderAddress(),
                               in.senderPort());
        const QList<QByteArray> forged{
            encodeMessage(req),                                                     // a request, not an answer
            with([](Message& m) { m.session ^= 1; }),                               // another session
            with([](Message& m) { m.seq += 1; }),                                   // another request
            with([](Message& m) { m.type = uint8_t(MsgType::Read) | kReplyFlag; }), // another type
            good.chopped(1) + char(good.back() ^ 1),                                // damaged
        };
        for (const QByteArray& d : forged)
            socket.writeDatagram(d, in.senderAddress(), in.senderPort());
        socket.writeDatagram(good, in.senderAddress(), in.senderPort());
    });
    QVERIFY(device.listening());
    HostLink link({2000, 1});
    const HostLink::Result r = link.request(QHostAddress(device.address()), kPort, MsgType::Hello);
    QVERIFY(r.answered);
    QCOMPARE(r.reply.payload, QByteArray("device"));
    QCOMPARE(r.port, kPort);
    QCOMPARE(r.transmissions, 1);
}

void TestUpdaterLink::sendsExactlyTheCap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("optionsCap");
    QTest::addColumn<int>("callCap");
    QTest::addColumn<int>("transmissions");
    QTest::addColumn<int>("datagrams");
    const int unlock = int(MsgType::Unlock);
    QTest::newRow("one transmission") << unlock << 1 << 0 << 1 << 1;
    QTest::newRow("cap of the options") << unlock << 4 << 0 << 4 << 4;
    QTest::newRow("cap of the call") << unlock << 10 << 2 << 2 << 2;
    // HELLO goes in copies; the cap counts transmissions.
    QTest::newRow("hello") << int(MsgType::Hello) << 10 << 2 << 2 << 2 * HostLink::kHelloCopies;
}

void TestUpdaterLink::sendsExactlyTheCap()
{
    QFETCH(int, type);
    QFETCH(int, optionsCap);
    QFETCH(int, callCap);
    QFETCH(int, transmissions);
    QFETCH(int, datagrams);
    ScriptedDevice device({kPort}, {}); // hears, never answers
    QVERIFY(device.listening());
    HostLink link({5, optionsCap});
    const HostLink::Result r = link.request(QHostAddress(device.address()), kPort, MsgType(type), {}, callCap);
    QVERIFY(!r.answered);
    QCOMPARE(r.failure, HostLink::Failure::Attempts);
    QCOMPARE(r.transmissions, transmissions);
    QCOMPARE(link.sent(), datagrams);
    QTRY_COMPARE(device.received(kPort), datagrams);
    QTest::qWait(50);
    QCOMPARE(device.received(kPort), datagrams);
}

void TestUpdaterLink::givesUpAfterSilence()
{
    ScriptedDevice device({kPort}, {});
    QVERIFY(device.listening());
    HostLink::Options options;
    options.timeoutMs = 20;
    options.silenceMs = 300;
    HostLink link(options);
    QElapsedTimer clock;
    clock.start();
    const HostLink::Result r = link.request(QHostAddress(device.address()), kPort, MsgType::Unlock);
    QVERIFY(clock.elapsed() >= options.silenceMs);
    QVERIFY(!r.answered);
    QCOMPARE(r.failure, HostLink::Failure::Silence);
    // 20, 40, 80, 160 ms: backing off, it sends a handful, not one every 20 ms.
    QVERIFY2(r.transmissions >= 2 && r.transmissions <= 6, qPrintable(QString::number(r.transmissions)));
}

void TestUpdaterLink::backsOffWhileOnlyRepeatsAreAnswered()
{
    // A device of version 1 (no transmission number echoed) slower than the
    // first time-out: only repeated requests are answered, so answers keep
    // coming but none can be timed. Each window's first transmissions expire.
    ScriptedDevice device({kPort}, [](QUdpSocket& socket, const QNetworkDatagram& in) {
        Message req;
        if (decodeMessage(in.data(), req) == DecodeError::None && req.flags >= 2)
            socket.writeDatagram(encodeMessage(req.reply(MsgStatus::Ok)), in.senderAddress(), in.senderPort());
    });
    QVERIFY(device.listening());
    HostLink link({20});
    QList<QByteArray> payloads;
    for (uint32_t i = 0; i < 8; ++i)
        payloads.append(DataBlock{i, "x"}.encode());
    const HostLink::BatchResult r = link.requestAll(QHostAddress(device.address()), kPort, MsgType::Write, payloads, 2,
                                                    [](int, const Message&) { return true; });
    QVERIFY(r.ok());
    QVERIFY(!link.rto().measured());
    // Every expiry is one of first transmissions, at least four of them with
    // two requests in flight: 20 ms doubled at least four times.
    QVERIFY2(link.rto().timeoutMs() >= 320, qPrintable(QString::number(link.rto().timeoutMs())));
}

void TestUpdaterLink::batchTakesEachAnswerOnce()
{
    // Every answer twice, and the second request of each pair answered before the first.
    ScriptedDevice device({kPort}, [held = QNetworkDatagram()](QUdpSocket& socket, const QNetworkDatagram& in) mutable {
        if (held.isNull()) {
            held = in;
            return;
        }
        for (const QNetworkDatagram& d : {in, held, in, held})
            socket.writeDatagram(answerTo(d, d.data().mid(wire::kHeaderSize, 1)), d.senderAddress(), d.senderPort());
        held = QNetworkDatagram();
    });
    QVERIFY(device.listening());
    HostLink link({2000});
    QList<QByteArray> payloads;
    for (char c = 'a'; c < 'a' + 10; ++c)
        payloads.append(QByteArray(1, c));
    QList<int> seen(payloads.size(), 0);
    const HostLink::BatchResult r = link.requestAll(QHostAddress(device.address()), kPort, MsgType::Write, payloads, 4,
                                                    [&](int index, const Message& reply) {
                                                        ++seen[index];
                                                        return reply.payload == payloads[index];
                                                    });
    QVERIFY(r.ok());
    // Repeated answers (and those to a repeated request, should a slow moment cause one) count once.
    QCOMPARE(seen, QList<int>(payloads.size(), 1));
}

void TestUpdaterLink::lostRequestGoesAgainOnLaterAnswers()
{
    // Only the first transmission of the batch's first write is lost.
    std::atomic<int> firstWriteSeen = 0;
    ScriptedDevice device({kPort}, slowHelloThenFirstWriteLost(firstWriteSeen, [](int seen) { return seen == 0; }));
    QVERIFY(device.listening());
    HostLink link({2000});
    const QHostAddress to(device.address());
    QVERIFY(link.request(to, kPort, MsgType::Hello).answered);
    QVERIFY(link.rto().timeoutMs() >= 2 * kSlowHelloMs);

    QList<QByteArray> payloads;
    for (uint32_t i = 0; i < 8; ++i)
        payloads.append(DataBlock{i, "x"}.encode());
    QElapsedTimer clock;
    clock.start();
    const HostLink::BatchResult r = link.requestAll(to, kPort, MsgType::Write, payloads, 8,
                                                    [](int, const Message&) { return true; });
    QVERIFY(r.ok());
    QCOMPARE(firstWriteSeen.load(), 2);
    QCOMPARE(link.retransmissions(), 1);
    // Long before the time-out would have sent it again.
    QVERIFY2(clock.elapsed() < kSlowHelloMs, qPrintable(QString::number(clock.elapsed())));
}

void TestUpdaterLink::quickResendKeepsTheCap()
{
    // Every transmission of the first write is lost while the others are
    // answered, which sends it again at once, again and again.
    constexpr int kCap = 3;
    std::atomic<int> firstWriteSeen = 0;
    ScriptedDevice device({kPort}, slowHelloThenFirstWriteLost(firstWriteSeen, [](int) { return true; }));
    QVERIFY(device.listening());
    HostLink link({2000, kCap});
    const QHostAddress to(device.address());
    QVERIFY(link.request(to, kPort, MsgType::Hello).answered);

    QList<QByteArray> payloads;
    for (uint32_t i = 0; i < 32; ++i)
        payloads.append(DataBlock{i, "x"}.encode());
    const HostLink::BatchResult r = link.requestAll(to, kPort, MsgType::Write, payloads, 8,
                                                    [](int, const Message&) { return true; });
    QCOMPARE(r.failure, HostLink::Failure::Attempts);
    QCOMPARE(r.index, 0);
    QCOMPARE(r.transmissions, kCap);
    QTest::qWait(50);
    QCOMPARE(firstWriteSeen.load(), kCap);
}

namespace {
// Two sockets on a loopback address of their own.
struct SocketPair {
    DatagramSocket a{2048};
    DatagramSocket b{2048};
    QHostAddress address{randomLoopbackAddress()};
    bool bound = a.bind(address, 0) && b.bind(address, 0);
    SocketPair() { b.setReceiveBuffer(1 << 20); }
    DatagramSocket::Peer toA() const { return DatagramSocket::peer(address, a.localPort()); }
    DatagramSocket::Peer toB() const { return DatagramSocket::peer(address, b.localPort()); }
};

QByteArray numbered(int i, int size)
{
    QByteArray d(size, char('a' + i % 26));
    d[0] = char(i);
    d[1] = char(i >> 8);
    return d;
}
} // namespace

void TestUpdaterLink::socketMovesBatchesWhole_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("more than one batch") << 150;
}

void TestUpdaterLink::socketMovesBatchesWhole()
{
    QFETCH(int, count);
    SocketPair s;
    QVERIFY(s.bound);
    for (int i = 0; i < count; ++i)
        s.a.queue(numbered(i, 1 + (i * 37) % 1040), s.toB());
    // Nowhere to send to: dropped, not sent to this host.
    s.a.queue("lost", DatagramSocket::peer(QHostAddress(QHostAddress::LocalHostIPv6), s.b.localPort()));
    QVERIFY(!s.b.waitForReadable(0));
    s.a.flush();
    QVERIFY(s.b.waitForReadable(1000));
    int got = 0;
    s.b.receive([&](QByteArrayView d, const DatagramSocket::Peer& from) {
        [&] {
            QCOMPARE(from, s.toA());
            QCOMPARE(d.toByteArray(), numbered(got, 1 + (got * 37) % 1040));
        }();
        ++got;
        return true;
    });
    QCOMPARE(got, count);
    // Nothing more, and a second flush sends nothing again.
    s.a.flush();
    QVERIFY(!s.b.waitForReadable(20));
}

void TestUpdaterLink::socketCutsLongDatagrams()
{
    SocketPair s;
    QVERIFY(s.bound);
    DatagramSocket small(8);
    QVERIFY(small.bind(s.address, 0));
    s.a.queue("0123456789", DatagramSocket::peer(s.address, small.localPort()));
    s.a.flush();
    QVERIFY(small.waitForReadable(1000));
    QByteArray got;
    small.receive([&](QByteArrayView d, const DatagramSocket::Peer&) {
        got = d.toByteArray();
        return true;
    });
    QCOMPARE(got, QByteArray("01234567"));
}

void TestUpdaterLink::socketStopsWhereTheReaderDoes()
{
    SocketPair s;
    QVERIFY(s.bound);
    for (int i = 0; i < 5; ++i)
        s.a.queue(numbered(i, 4), s.toB());
    s.a.flush();
    QVERIFY(s.b.waitForReadable(1000));
    QList<int> seen;
    s.b.receive([&](QByteArrayView d, const DatagramSocket::Peer&) {
        seen.append(d[0]);
        return seen.size() < 2;
    });
    QCOMPARE(seen, (QList<int>{0, 1}));
}

void TestUpdaterLink::socketRefusesATakenPort()
{
    SocketPair s;
    QVERIFY(s.bound);
    DatagramSocket second(64);
    QString why;
    QVERIFY(!second.bind(s.address, s.a.localPort(), &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!second.bind(QHostAddress(QHostAddress::LocalHostIPv6), 0, &why));
    QVERIFY(!why.isEmpty());
}

void TestUpdaterLink::socketWakesItsEventLoop()
{
    SocketPair s;
    QVERIFY(s.bound);
    int calls = 0;
    int datagrams = 0;
    QObject context;
    s.b.onReadable(&context, [&] {
        ++calls;
        s.b.receive([&](QByteArrayView, const DatagramSocket::Peer&) { return ++datagrams > 0; });
    });
    for (int round = 1; round <= 2; ++round) {
        s.a.queue("x", s.toB());
        s.a.queue("y", s.toB());
        s.a.flush();
        QTRY_COMPARE(datagrams, 2 * round);
    }
    QVERIFY(calls >= 2);
}

QTEST_GUILESS_MAIN(TestUpdaterLink)
#include "tst_updater_link.moc"
