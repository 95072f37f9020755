// The update protocol without sockets: checksums, datagram framing, payloads,
// the device's memory and the device's session rules.
#include "DeviceSession.h"
#include "GatewaySim.h"
#include "ParameterBlock.h"
#include "protocol/Crc32.h"
#include "protocol/Message.h"
#include "protocol/Payloads.h"

#include <QtTest>

// Tests the update protocol in-process: CRC-32, datagram framing through
// encodeMessage/decodeMessage, the payload structs' encode/decode, DeviceMemory's region merging,
// and the rules DeviceSession keeps for sequence numbers, session ownership, device modes,
// unlocking, operation ranges, end checks and version agreement. Host drives a DeviceSession by
// encoding a Message, passing it to handle() with a port and a peer, and decoding the reply. Most
// session tests need the call order Hello and EnterBoot on the application port, then Unlock and
// Begin on the boot port, before Write or End; openOperation performs that order. Data-driven
// tests pair each _data slot with a same-named slot that reads its row through QFETCH. The
// metatype declarations let DecodeError and MsgStatus serve as QTest columns.
Q_DECLARE_METATYPE(DecodeError)
Q_DECLARE_METATYPE(MsgStatus)

using Regions = QMap<uint32_t, QByteArray>;

namespace {
using Port = DeviceSession::Port;

// Plays the host against a DeviceSession: numbers requests like the updater does.
struct Host {
    // The session under test; Host only refers to it, so several Hosts can talk to one device.
    DeviceSession& device;
    // Tests build strangers by aggregate initialisation with another session id and starting
    // sequence, as in Host{device, 0x9999, 100}.
    uint32_t session = 0x1234;
    // Last sequence number used; send pre-increments it, so a fresh Host's first request carries 1
    // and openOperation leaves it at 4.
    uint32_t seq = 0;
    // The sender address handed to handle(); the device ties a session to it, which
    // sessionBelongsToItsPeer relies on.
    DeviceSession::Peer peer{};

    // With repeat set, the current sequence number is reused, so the datagram is a retransmission
    // of the last request rather than a new one.
    std::optional<Message> send(Port port, MsgType type, const QByteArray& payload = {}, bool repeat = false)
    {
        if (!repeat)
            ++seq;
        return sendRaw(port, Message{uint8_t(type), MsgStatus::Ok, session, seq, payload});
    }
    std::optional<Message> sendRaw(Port port, const Message& req)
    {
        // No datagram back means the device stayed silent, which several tests expect for stale,
        // foreign or wrong-port requests.
        const std::optional<QByteArray> answer = device.handle(port, encodeMessage(req), peer);
        if (!answer)
            return std::nullopt;
        Message m;
        // A reply that fails to decode is reported the same way as silence.
        if (decodeMessage(*answer, m) != DecodeError::None)
            return std::nullopt;
        return m;
    }
    MsgStatus status(Port port, MsgType type, const QByteArray& payload = {})
    {
        const auto m = send(port, type, payload);
        // A missing reply becomes MsgStatus(0xFF) so the caller's comparison fails with a printed
        // value instead of dereferencing an empty optional.
        return m ? m->status : MsgStatus(0xFF);
    }
    // Hello, boot mode, protection code, and an operation over [address, address + length).
    void openOperation(uint32_t address, const QByteArray& image, uint8_t version = 1)
    {
        QCOMPARE(status(Port::Application, MsgType::Hello, HelloRequest{version}.encode()), MsgStatus::Ok);
        QCOMPARE(status(Port::Application, MsgType::EnterBoot), MsgStatus::Ok);
        QCOMPARE(status(Port::Boot, MsgType::Unlock, UnlockRequest{0x07800, 0x4B5}.encode()), MsgStatus::Ok);
        // The announced length and CRC come from the image, so End later succeeds only if memory
        // over that range matches it.
        QCOMPARE(status(Port::Boot, MsgType::Begin,
                        BeginRequest{address, uint32_t(image.size()), crc32(image), 0, 2, 0}.encode()),
                 MsgStatus::Ok);
    }
};

// Shorthand for a buffer of size copies of one byte.
QByteArray bytes(int size, char fill) { return QByteArray(size, fill); }
} // namespace

// QtTest runs the private slots in declaration order; each slot named with _data supplies rows to
// the slot of the same name without it.
class TestUpdaterProtocol : public QObject {
    Q_OBJECT
private slots:
    void crc32KnownValues();
    void framingRoundTrip();
    void framingRejectsDamage_data();
    void framingRejectsDamage();
    void payloadsFollowTheWireLayout_data();
    void payloadsFollowTheWireLayout();
    void payloadsRejectWrongSizes();
    void memoryMergesRegions_data();
    void memoryMergesRegions();
    void sessionAppliesEachRequestOnce();
    void sessionNeedsHello();
    void modesDecideWhichPortAnswers();
    void bootLoaderGuardsItsMemory();
    void endChecksTheImage_data();
    void endChecksTheImage();
    void operationsStayInsideTheMemory_data();
    void operationsStayInsideTheMemory();
    void sessionBelongsToItsPeer_data();
    void sessionBelongsToItsPeer();
    void helloAgreesTheVersion_data();
    void helloAgreesTheVersion();
    void answersEchoTheTransmission_data();
    void answersEchoTheTransmission();
    void writesInAnyOrderNeedVersion2_data();
    void writesInAnyOrderNeedVersion2();
    void corruptReadbackFlipsOneCell();
};

void TestUpdaterProtocol::crc32KnownValues()
{
    QCOMPARE(crc32(""), 0u);
    // The second value is the standard CRC-32 check value for this input.
    QCOMPARE(crc32("123456789"), 0xCBF43926u);
    // Passing an earlier result as the starting value continues the checksum, so splitting the
    // input gives the same result as one pass.
    QCOMPARE(crc32("456789", crc32("123")), 0xCBF43926u);
}

void TestUpdaterProtocol::framingRoundTrip()
{
    // Covers an empty payload, a single byte and the largest payload the framing allows.
    for (int size : {0, 1, wire::kMaxPayload}) {
        // The reply flag, a non-default status and flags 3 make every header field carry something
        // that must survive the round trip.
        const Message m{
            uint8_t(MsgType::Write) | kReplyFlag, MsgStatus::OutOfRange, 0xA1B2C3D4, 77, bytes(size, 'x'), 3};
        const QByteArray d = encodeMessage(m);
        // A datagram is exactly header, payload and CRC trailer, with nothing padded.
        QCOMPARE(d.size(), wire::kHeaderSize + size + wire::kCrcSize);
        QCOMPARE(d.left(4), QByteArray("KXUP"));
        // 0xD4 is the lowest byte of 0xA1B2C3D4, so the session field starts with its least
        // significant byte.
        QCOMPARE(quint8(d[wire::kSession.offset]), quint8(0xD4)); // little-endian
        Message back;
        QCOMPARE(decodeMessage(d, back), DecodeError::None);
        QCOMPARE(back.type, m.type);
        QCOMPARE(back.status, m.status);
        QCOMPARE(back.session, m.session);
        QCOMPARE(back.seq, m.seq);
        QCOMPARE(back.payload, m.payload);
        QCOMPARE(back.flags, m.flags);
    }
}

void TestUpdaterProtocol::framingRejectsDamage_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<DecodeError>("error");
    const QByteArray good = encodeMessage({uint8_t(MsgType::Write), MsgStatus::Ok, 5, 9, bytes(40, 'd')});
    // Flips the lowest bit of one byte of an otherwise valid datagram.
    auto flipped = [&](int at) {
        QByteArray d = good;
        d[at] = char(d[at] ^ 0x01);
        return d;
    };
    // Cut below the size decodeMessage needs before it looks at any field.
    QTest::newRow("too short") << good.left(21) << DecodeError::TooShort;
    QTest::newRow("magic") << flipped(0) << DecodeError::BadMagic;
    // Flipping the magic or version byte also breaks the CRC, yet the specific error is expected,
    // so decodeMessage checks these fields before the checksum.
    QTest::newRow("version") << flipped(wire::kVersion.offset) << DecodeError::BadVersion;
    // The length check also runs before the CRC: the datagram must be exactly as long as its
    // declared payload implies, neither shorter nor longer.
    QTest::newRow("truncated payload") << good.left(good.size() - 1) << DecodeError::BadLength;
    QTest::newRow("trailing byte") << good + QByteArray(1, '\0') << DecodeError::BadLength;
    QTest::newRow("payload bit") << flipped(wire::kHeaderSize + 3) << DecodeError::BadCrc;
    // Header fields are covered by the CRC as well as the payload.
    QTest::newRow("sequence bit") << flipped(wire::kSeq.offset) << DecodeError::BadCrc;
    // Damage to the CRC trailer itself is reported as a CRC error.
    QTest::newRow("crc bit") << flipped(int(good.size()) - 1) << DecodeError::BadCrc;
    // encodeMessage builds an oversized datagram with a valid CRC; the decoder must refuse it on
    // length alone.
    const QByteArray huge = encodeMessage(
        {uint8_t(MsgType::Write), MsgStatus::Ok, 5, 9, bytes(wire::kMaxPayload + 1, 'd')});
    QTest::newRow("payload over the limit") << huge << DecodeError::BadLength;
}

void TestUpdaterProtocol::framingRejectsDamage()
{
    QFETCH(QByteArray, datagram);
    QFETCH(DecodeError, error);
    Message m;
    QCOMPARE(decodeMessage(datagram, m), error);
}

namespace {
// The body decoded and encoded again; "refused" when it does not decode.
template <typename Payload>
QByteArray decodedAgain(const QByteArray& body)
{
    const std::optional<Payload> v = Payload::decode(body);
    return v ? v->encode() : QByteArray("refused");
}
} // namespace

void TestUpdaterProtocol::payloadsFollowTheWireLayout_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("again");
    QTest::addColumn<QByteArray>("wire");

    // Each row holds the struct's encoding, the wire bytes decoded and encoded again, and the wire
    // bytes, so encode and decode are checked against the layout in both directions.
    auto row = [](const char* name, const auto& payload, const char* hex) {
        using Payload = std::remove_cvref_t<decltype(payload)>;
        const QByteArray wire = QByteArray::fromHex(hex);
        // decltype gives a const reference here; stripping it yields the struct type whose static
        // decode is called.
        QTest::newRow(name) << payload.encode() << decodedAgain<Payload>(wire) << wire;
    };
    // A version 1 hello has an empty body, which is why HelloRequest::decode of nothing later
    // yields version 1.
    row("hello v1", HelloRequest{1}, "");
    row("hello v2", HelloRequest{2}, "02");
    row("hello reply v1", HelloReply{DeviceMode::Boot, 1024},
        "01"
        "0004");
    // The version 2 reply appends a version byte and a two-byte window to the version 1 fields.
    row("hello reply v2", HelloReply{DeviceMode::Application, 512, 2, 8},
        "00"
        "0002"
        "02"
        "0800");
    // Multi-byte fields are written least significant byte first, as 0x8000 becomes 00 80 00 00.
    row("unlock", UnlockRequest{0x07800, 0x4B5},
        "00780000"
        "b5040000");
    row("begin", BeginRequest{0x8000, 0x10, 0xAABBCCDD, 1, 2, 3},
        "00800000"
        "10000000"
        "ddccbbaa"
        "01"
        "02"
        "03");
    row("write", DataBlock{0x8000, "ab"},
        "00800000"
        "6162");
    row("read", Span{0x8000, 0x0400},
        "00800000"
        "0004");
    row("end", EndReply{0x11223344}, "44332211");
    row("command", CommandRequest{0x07810, 2, {}},
        "10780000"
        "02");
    // Data after the command's fixed fields is carried as-is, here the single byte "x".
    row("internal data", CommandRequest{0x07810, 2, "x"},
        "10780000"
        "02"
        "78");
}

void TestUpdaterProtocol::payloadsFollowTheWireLayout()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, again);
    QFETCH(QByteArray, wire);
    // Comparing hex strings makes a failure print readable bytes.
    QCOMPARE(encoded.toHex(), wire.toHex());
    QCOMPARE(again.toHex(), wire.toHex());
}

void TestUpdaterProtocol::payloadsRejectWrongSizes()
{
    // Payloads must have their exact size; one extra byte is refused.
    QVERIFY(!HelloReply::decode(HelloReply{DeviceMode::Boot, 1024}.encode() + "x"));
    QVERIFY(!HelloReply::decode(QByteArray("\x02\x00\x04", 3))); // no such mode
    // Each of these is one byte short of the fixed layout.
    QVERIFY(!UnlockRequest::decode(UnlockRequest{1, 2}.encode().left(7)));
    QVERIFY(!BeginRequest::decode(BeginRequest{}.encode().chopped(1)));
    // Span lengths must lie between 1 and wire::kMaxChunk.
    QVERIFY(!Span::decode(Span{0x8000, 0}.encode()));
    QVERIFY(!Span::decode(Span{0x8000, wire::kMaxChunk + 1}.encode()));
    // A data block needs at least one data byte and at most wire::kMaxChunk.
    QVERIFY(!DataBlock::decode(DataBlock{0x8000, {}}.encode()));
    QVERIFY(!DataBlock::decode(DataBlock{0x8000, bytes(wire::kMaxChunk + 1, 'a')}.encode()));
    // 256 bytes of command data are refused.
    QVERIFY(!CommandRequest::decode(CommandRequest{0x07810, 2, bytes(256, 'a')}.encode()));
    // Version 0 is refused, and so is a body longer than one byte.
    QVERIFY(!HelloRequest::decode(QByteArray(1, '\0')));
    QVERIFY(!HelloRequest::decode(QByteArray(2, '\2')));
    QCOMPARE(HelloRequest::decode({})->version, 1);
    // A version 2 reply cut by one byte is refused.
    QVERIFY(!HelloReply::decode(HelloReply{DeviceMode::Boot, 1024, 2, 8}.encode().chopped(1)));
    // A reply with the version 2 tail whose version byte is 1 is refused, so the tail's presence
    // must match the version it states.
    QVERIFY(!HelloReply::decode(HelloReply{DeviceMode::Boot, 1024}.encode() + QByteArray("\1\1\0", 3)));

    // An address above 16 bits survives the round trip intact.
    const auto block = DataBlock::decode(DataBlock{0x80000, "abc"}.encode());
    QVERIFY(block);
    QCOMPARE(block->address, 0x80000u);
    QCOMPARE(block->data, QByteArray("abc"));
}

void TestUpdaterProtocol::memoryMergesRegions_data()
{
    using Write = QPair<uint32_t, QByteArray>;
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<Regions>("regions");
    // Each row gives writes in the order applied and the expected map of region start to contents.
    QTest::newRow("apart") << QList<Write>{{0x100, "ab"}, {0x200, "cd"}} << Regions{{0x100, "ab"}, {0x200, "cd"}};
    QTest::newRow("touching after") << QList<Write>{{0x100, "ab"}, {0x102, "cd"}} << Regions{{0x100, "abcd"}};
    QTest::newRow("touching before") << QList<Write>{{0x102, "cd"}, {0x100, "ab"}} << Regions{{0x100, "abcd"}};
    // The later write replaces the bytes it covers and keeps the rest of the region.
    QTest::newRow("overwrite inside") << QList<Write>{{0x100, "abcd"}, {0x101, "XY"}} << Regions{{0x100, "aXYd"}};
    // The third write overlaps both earlier regions and joins them into one region starting at the
    // lowest address.
    QTest::newRow("bridge two regions") << QList<Write>{{0x100, "ab"}, {0x104, "ef"}, {0x101, "XYZ"}}
                                        << Regions{{0x100, "aXYZef"}};
    // A write that covers earlier regions completely swallows them.
    QTest::newRow("cover several") << QList<Write>{{0x101, "b"}, {0x103, "d"}, {0x100, "VWXYZ"}}
                                   << Regions{{0x100, "VWXYZ"}};
}

void TestUpdaterProtocol::memoryMergesRegions()
{
    using Write = QPair<uint32_t, QByteArray>;
    QFETCH(QList<Write>, writes);
    QFETCH(Regions, regions);
    DeviceMemory mem;
    for (const Write& w : writes)
        mem.write(w.first, w.second);
    QCOMPARE(mem.regions(), regions);
    // Reads see unwritten bytes as erased.
    const uint32_t first = regions.firstKey();
    // The read starts one byte before the first region, so it returns a fill byte followed by that
    // region's first byte, for example 0xFF then 'a' for the "apart" row.
    QCOMPARE(mem.read(first - 1, 2), QByteArray("\xFF") + regions.first().left(1));
}

void TestUpdaterProtocol::sessionAppliesEachRequestOnce()
{
    DeviceSession device;
    Host host{device};
    const QByteArray image = bytes(8, 'A');
    // After openOperation the host's sequence is 4, so the writes below carry 5 and 6.
    host.openOperation(0x8000, image);

    QVERIFY(host.send(Port::Boot, MsgType::Write, DataBlock{0x8000, "AAAA"}.encode()));
    // Remembers sequence 5 for the late copy sent further down.
    const uint32_t writeSeq = host.seq;
    QVERIFY(host.send(Port::Boot, MsgType::Write, DataBlock{0x8004, "AAAA"}.encode()));

    // The same request again: the kept answer, nothing applied.
    const auto again = host.send(Port::Boot, MsgType::Write, DataBlock{0x8004, "AAAA"}.encode(), true);
    QVERIFY(again);
    QCOMPARE(again->seq, host.seq);
    QCOMPARE(device.stats().duplicates, 1);

    // A late copy of an older request never lands, even if its data differ.
    QVERIFY(!host.sendRaw(Port::Boot, {uint8_t(MsgType::Write), MsgStatus::Ok, host.session, writeSeq,
                                       DataBlock{0x8000, "zzzz"}.encode()}));
    QCOMPARE(device.stats().stale, 1);
    QCOMPARE(device.memory().read(0x8000, 8), image);
    // End succeeds only because memory still holds the original eight 'A' bytes announced by
    // Begin.
    QCOMPARE(host.status(Port::Boot, MsgType::End), MsgStatus::Ok);
}

void TestUpdaterProtocol::sessionNeedsHello()
{
    DeviceSession device;
    Host host{device};
    host.openOperation(0x8000, "AAAA");

    // Another run's datagram: refused, state untouched.
    Host stranger{device, 0x9999, 100};
    QCOMPARE(stranger.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "zzzz"}.encode()),
             MsgStatus::UnknownSession);
    // The stranger's refused write changed nothing, so the host continues with its own sequence.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "AAAA"}.encode()), MsgStatus::Ok);
    QCOMPARE(device.memory().read(0x8000, 4), QByteArray("AAAA"));

    // A new run starts with HELLO, whatever its first sequence number; the old one is then a stranger.
    QCOMPARE(stranger.status(Port::Boot, MsgType::Hello), MsgStatus::Ok);
    // The stranger's Hello replaced the session, so the host's id is now unknown and its write is
    // refused.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "zzzz"}.encode()), MsgStatus::UnknownSession);
    QCOMPARE(device.memory().read(0x8000, 4), QByteArray("AAAA"));
}

void TestUpdaterProtocol::modesDecideWhichPortAnswers()
{
    DeviceSession device;
    Host host{device};
    // Application mode: the boot ports say "not in boot", the application port takes ENTER_BOOT.
    const auto hello = host.send(Port::Boot, MsgType::Hello);
    QVERIFY(hello);
    QCOMPARE(hello->status, MsgStatus::NotInBoot);
    QCOMPARE(HelloReply::decode(hello->payload)->mode, DeviceMode::Application);
    QCOMPARE(host.status(Port::Boot, MsgType::Unlock, UnlockRequest{0x07800, 1}.encode()), MsgStatus::NotInBoot);
    QCOMPARE(host.status(Port::Application, MsgType::EnterBoot), MsgStatus::Ok);
    QCOMPARE(device.mode(), DeviceMode::Boot);

    // The answer to ENTER_BOOT was lost: the repeat still gets it, though the application port is now silent.
    QVERIFY(host.send(Port::Application, MsgType::EnterBoot, {}, true));
    // A new request on the application port gets no answer while the device is in boot mode.
    QVERIFY(!host.send(Port::Application, MsgType::Hello));
    const auto boot = host.send(Port::Boot, MsgType::Hello);
    QVERIFY(boot);
    QCOMPARE(HelloReply::decode(boot->payload)->mode, DeviceMode::Boot);

    // JumpApp on the boot port returns the device to application mode.
    QCOMPARE(host.status(Port::Boot, MsgType::JumpApp), MsgStatus::Ok);
    QCOMPARE(device.mode(), DeviceMode::Application);
}

void TestUpdaterProtocol::bootLoaderGuardsItsMemory()
{
    DeviceSession device;
    // Sets the code that the correct unlock below must present.
    device.protectionCode = 0x4B5;
    Host host{device};
    QCOMPARE(host.status(Port::Application, MsgType::Hello), MsgStatus::Ok);
    QCOMPARE(host.status(Port::Application, MsgType::EnterBoot), MsgStatus::Ok);
    const QByteArray begin = BeginRequest{0x8000, 8, crc32(bytes(8, 'A')), 0, 1, 0}.encode();

    // Begin before any unlock is refused.
    QCOMPARE(host.status(Port::Boot, MsgType::Begin, begin), MsgStatus::Locked);
    // A code one off from the set value is refused and leaves the boot loader locked.
    QCOMPARE(host.status(Port::Boot, MsgType::Unlock, UnlockRequest{0x07800, 0x4B6}.encode()), MsgStatus::Locked);
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "AAAA"}.encode()), MsgStatus::Locked);
    QCOMPARE(host.status(Port::Boot, MsgType::Unlock, UnlockRequest{0x07800, 0x4B5}.encode()), MsgStatus::Ok);
    // Unlocked but with no Begin, a write has no operation to belong to.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "AAAA"}.encode()), MsgStatus::NoOperation);
    QCOMPARE(host.status(Port::Boot, MsgType::Begin, begin), MsgStatus::Ok);
    // The operation covers 0x8000 up to 0x8008; a write starting one byte early is refused.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x7FFF, "AAAA"}.encode()), MsgStatus::OutOfRange);
    // 0x8006 plus four bytes reaches 0x800A, past the operation's end.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8006, "AAAA"}.encode()), MsgStatus::OutOfRange);
    // Two bytes cannot hold a data block's address and data, so the body itself is refused.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, QByteArray("\x00\x80", 2)), MsgStatus::BadRequest);
    // None of the refused writes reached memory.
    QVERIFY(device.memory().regions().isEmpty());

    // Leaving boot mode forgets the code.
    QCOMPARE(host.status(Port::Boot, MsgType::JumpApp), MsgStatus::Ok);
    QCOMPARE(host.status(Port::Application, MsgType::EnterBoot), MsgStatus::Ok);
    // After JumpApp and a new ENTER_BOOT, the unlock has to be repeated.
    QCOMPARE(host.status(Port::Boot, MsgType::Begin, begin), MsgStatus::Locked);
}

void TestUpdaterProtocol::endChecksTheImage_data()
{
    QTest::addColumn<uint32_t>("address");
    QTest::addColumn<QByteArray>("announced");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<MsgStatus>("status");
    // Builds a parameter block of paramblock::kSize bytes: a byte pattern before the checksum
    // offset, then paramblock::checksum of the block stored least significant byte first at that
    // offset.
    const QByteArray block = [] {
        QByteArray b(paramblock::kSize, '\0');
        for (int i = 0; i < paramblock::kChecksumOffset; ++i)
            b[i] = char(i * 7);
        const uint32_t sum = paramblock::checksum(b);
        for (int i = 0; i < 4; ++i)
            b[paramblock::kChecksumOffset + i] = char(sum >> (8 * i));
        return b;
    }();
    QByteArray badBlock = block;
    // Changes one byte without updating the stored sum.
    badBlock[10] = char(badBlock[10] + 1);
    QTest::newRow("firmware complete") << 0x8000u << bytes(3000, 'f') << bytes(3000, 'f') << MsgStatus::Ok;
    // Only 2000 of the 3000 announced bytes arrive; the rest read as erased, so the CRC over the
    // announced range does not match.
    QTest::newRow("a chunk missing") << 0x8000u << bytes(3000, 'f') << bytes(2000, 'f') << MsgStatus::VerifyFailed;
    // At 0x07000 the device also checks the parameter block's own sum, which the bad row fails
    // with ParamChecksum.
    QTest::newRow("parameter block") << 0x07000u << block << block << MsgStatus::Ok;
    QTest::newRow("parameter block, bad sum") << 0x07000u << badBlock << badBlock << MsgStatus::ParamChecksum;
    // Not at the parameter block's place: no sum to check.
    QTest::newRow("same bytes elsewhere") << 0x80000u << badBlock << badBlock << MsgStatus::Ok;
}

void TestUpdaterProtocol::endChecksTheImage()
{
    QFETCH(uint32_t, address);
    QFETCH(QByteArray, announced);
    QFETCH(QByteArray, written);
    QFETCH(MsgStatus, status);
    GatewaySim sim({}); // only its device, with the emulator's checks; no sockets
    Host host{sim.device()};
    host.openOperation(address, announced);
    // Writes are split into wire::kMaxChunk pieces because a larger data block is refused.
    for (int off = 0; off < written.size(); off += wire::kMaxChunk)
        QCOMPARE(host.status(Port::Boot, MsgType::Write,
                             DataBlock{address + off, written.mid(off, wire::kMaxChunk)}.encode()),
                 MsgStatus::Ok);
    const auto end = host.send(Port::Boot, MsgType::End);
    QVERIFY(end);
    QCOMPARE(end->status, status);
    // The End reply reports the CRC of what memory holds over the announced range, whether or not
    // the check passed.
    QCOMPARE(EndReply::decode(end->payload)->crc, crc32(sim.device().memory().read(address, announced.size())));
    // The operation is over either way.
    QCOMPARE(host.status(Port::Boot, MsgType::End), MsgStatus::NoOperation);
}

void TestUpdaterProtocol::corruptReadbackFlipsOneCell()
{
    DeviceSession device;
    // Asks the device to corrupt what Read returns, while memory itself stays unchanged.
    device.corruptReadback = true;
    Host host{device};
    const QByteArray image = bytes(16, 'A');
    host.openOperation(0x8000, image);
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, image}.encode()), MsgStatus::Ok);
    // Sends a Read for the span and returns the data block decoded from the reply.
    auto read = [&](uint32_t address, uint16_t length) {
        return DataBlock::decode(host.send(Port::Boot, MsgType::Read, Span{address, length}.encode())->payload)->data;
    };
    QByteArray flipped = image.left(4);
    // Expected at 0x8004: the third byte, which is cell 0x8006, inverted.
    flipped[2] = char('A' ^ 0xFF);
    // The read at 0x8006 shows the corrupted cell as its first byte.
    QCOMPARE(read(0x8006, 4), QByteArray("AAAA").replace(0, 1, QByteArray(1, char('A' ^ 0xFF))));
    // Reading from 0x8004 shows 0x8006 inverted again at offset 2, so the corruption stays on one
    // cell across reads.
    QCOMPARE(read(0x8004, 4), flipped); // the same cell, seen again
    // Bytes from 0x800A onward come back untouched.
    QCOMPARE(read(0x800A, 4), QByteArray("AAAA"));
    QCOMPARE(device.memory().read(0x8000, 16), image); // memory itself intact
}

void TestUpdaterProtocol::operationsStayInsideTheMemory_data()
{
    QTest::addColumn<uint32_t>("address");
    QTest::addColumn<uint32_t>("length");
    QTest::addColumn<MsgStatus>("begin");
    QTest::addColumn<MsgStatus>("read"); // of the first 1024 bytes at most
    // Begin refuses the length, but a read of 1024 bytes at the same address lies inside memory.
    QTest::newRow("4 GiB announced") << 0x8000u << 0xFFFFFFFFu << MsgStatus::OutOfRange << MsgStatus::Ok;
    // 0xFFFFFFF0 plus 0x20 overflows 32 bits; the range is refused rather than wrapped.
    QTest::newRow("end of the address space") << 0xFFFFFFF0u << 0x20u << MsgStatus::OutOfRange << MsgStatus::OutOfRange;
    QTest::newRow("boot loader") << 0x0u << 16u << MsgStatus::OutOfRange << MsgStatus::OutOfRange;
    QTest::newRow("control area") << 0x07800u << 16u << MsgStatus::OutOfRange << MsgStatus::OutOfRange;
    // 0x07000 plus 0x1800 runs from the parameter block into the next region, so Begin is refused,
    // while the first 1024 bytes stay inside the block and can be read.
    QTest::newRow("across two regions") << 0x07000u << 0x1800u << MsgStatus::OutOfRange << MsgStatus::Ok;
    // 0xFFF00 plus 0x200 passes the end that the last row reaches exactly; 0xFFF00 plus 0x100 ends
    // at 0x100000 and is accepted.
    QTest::newRow("past the end") << 0xFFF00u << 0x200u << MsgStatus::OutOfRange << MsgStatus::OutOfRange;
    QTest::newRow("whole parameter block") << 0x07000u << 0x800u << MsgStatus::Ok << MsgStatus::Ok;
    QTest::newRow("up to the end") << 0xFFF00u << 0x100u << MsgStatus::Ok << MsgStatus::Ok;
}

void TestUpdaterProtocol::operationsStayInsideTheMemory()
{
    QFETCH(uint32_t, address);
    QFETCH(uint32_t, length);
    QFETCH(MsgStatus, begin);
    QFETCH(MsgStatus, read);
    DeviceSession device;
    Host host{device};
    QCOMPARE(host.status(Port::Application, MsgType::Hello), MsgStatus::Ok);
    QCOMPARE(host.status(Port::Application, MsgType::EnterBoot), MsgStatus::Ok);
    QCOMPARE(host.status(Port::Boot, MsgType::Unlock, UnlockRequest{0x07800, 0x4B5}.encode()), MsgStatus::Ok);
    QCOMPARE(host.status(Port::Boot, MsgType::Begin, BeginRequest{address, length, 0, 0, 1, 0}.encode()), begin);
    // The read length is capped at 1024 to fit a Span.
    QCOMPARE(host.status(Port::Boot, MsgType::Read, Span{address, uint16_t(std::min(length, 1024u))}.encode()), read);
    // A refused range starts nothing and holds no memory.
    if (begin != MsgStatus::Ok)
        QCOMPARE(host.status(Port::Boot, MsgType::End), MsgStatus::NoOperation);
    // Neither Begin nor Read creates memory regions, whatever the outcome.
    QVERIFY(device.memory().regions().isEmpty());
}

void TestUpdaterProtocol::sessionBelongsToItsPeer_data()
{
    // The stranger shares the run's address with another port, or shares its port from another
    // address.
    QTest::addColumn<bool>("jumpApp"); // the run hands the device back, or falls silent
    QTest::addColumn<QString>("strangerAddress");
    QTest::addColumn<int>("strangerPort");
    QTest::newRow("run falls silent") << false << "127.0.0.1" << 40001;
    QTest::newRow("run ends with the jump") << true << "127.0.0.1" << 40001;
    // Another host may well use the same port number as the run.
    QTest::newRow("another host, the run's port") << false << "127.0.0.2" << 40000;
    QTest::newRow("another host, the run's port, jump") << true << "127.0.0.2" << 40000;
}

void TestUpdaterProtocol::sessionBelongsToItsPeer()
{
    QFETCH(bool, jumpApp);
    QFETCH(QString, strangerAddress);
    QFETCH(int, strangerPort);
    DeviceSession device;
    qint64 now = 1000;
    // The clock lambda reads now by reference, so the test moves time by changing the variable.
    device.clock = [&now] { return now; };
    Host host{device};
    host.peer = {QHostAddress(QStringLiteral("127.0.0.1")), 40000};
    host.openOperation(0x8000, "AAAA");
    Host stranger{device, 0x9999, 100};
    stranger.peer = {QHostAddress(strangerAddress), quint16(strangerPort)};

    // A stray HELLO from elsewhere, or the run's own session from elsewhere: no answer, nothing changes.
    QVERIFY(!stranger.send(Port::Boot, MsgType::Hello));
    // The run's own session and next sequence, sent from the stranger's address.
    Host spoof{device, host.session, host.seq + 1, stranger.peer};
    QVERIFY(!spoof.send(Port::Boot, MsgType::Write, DataBlock{0x8000, "zzzz"}.encode()));
    // Both datagrams from the wrong peer are counted as foreign.
    QCOMPARE(device.stats().foreign, 2);
    // The host's write uses the same sequence as the spoof and is accepted as new, so the device
    // did not record the spoof's sequence.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "AAAA"}.encode()), MsgStatus::Ok);
    QCOMPARE(device.memory().read(0x8000, 4), QByteArray("AAAA"));

    // Just before the hold ends, the run still owns the device.
    now += DeviceSession::kSessionHoldMs - 1;
    QVERIFY(!stranger.send(Port::Boot, MsgType::Hello));
    // Either the run hands the device back with JumpApp, or time passes beyond the hold.
    if (jumpApp)
        QCOMPARE(host.status(Port::Boot, MsgType::JumpApp), MsgStatus::Ok);
    else
        now += DeviceSession::kSessionHoldMs;
    // After JumpApp the device is in application mode, so the stranger's Hello goes to the
    // application port.
    const auto hello = stranger.send(jumpApp ? Port::Application : Port::Boot, MsgType::Hello);
    QVERIFY(hello);
    QCOMPARE(hello->status, MsgStatus::Ok);
    // The stranger's Hello took over, leaving the run's session unknown.
    QCOMPARE(host.status(Port::Boot, MsgType::Write, DataBlock{0x8000, "zzzz"}.encode()), MsgStatus::UnknownSession);
}

void TestUpdaterProtocol::helloAgreesTheVersion_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("agreed");
    QTest::addColumn<int>("size");
    // The agreed version is the lower of the device's maximum and the offered one; the reply
    // payload is 3 bytes for version 1 and 6 for version 2.
    QTest::newRow("host of version 1") << 2 << 1 << 1 << 3;
    QTest::newRow("both speak version 2") << 2 << 2 << 2 << 6;
    QTest::newRow("device of version 1") << 1 << 2 << 1 << 3;
    QTest::newRow("host offers more than the device") << 2 << 9 << 2 << 6;
}

void TestUpdaterProtocol::helloAgreesTheVersion()
{
    QFETCH(int, device);
    QFETCH(int, offered);
    QFETCH(int, agreed);
    QFETCH(int, size);
    DeviceSession session;
    session.maxVersion = uint8_t(device);
    Host host{session};
    // Both ports answer Hello with a reply payload whatever the mode, so the agreement is checked
    // on each.
    for (Port port : {Port::Application, Port::Boot}) {
        const auto m = host.send(port, MsgType::Hello, HelloRequest{uint8_t(offered)}.encode());
        QVERIFY(m);
        QCOMPARE(m->payload.size(), size);
        const auto hello = HelloReply::decode(m->payload);
        QVERIFY(hello);
        QCOMPARE(int(hello->version), agreed);
        // Version 2 advertises DeviceSession::kWindow requests in flight; version 1 allows only
        // one.
        QCOMPARE(int(hello->window), agreed > 1 ? int(DeviceSession::kWindow) : 1);
        QCOMPARE(int(session.version()), agreed);
    }
}

void TestUpdaterProtocol::answersEchoTheTransmission_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 2 echoes") << 2;
    QTest::newRow("version 1 does not") << 1;
}

void TestUpdaterProtocol::answersEchoTheTransmission()
{
    QFETCH(int, version);
    DeviceSession device;
    Host host{device};
    auto hello = [&](uint8_t transmission) {
        // Sequence 1 in both calls, so the second is a repeat of the first.
        Message req{uint8_t(MsgType::Hello), MsgStatus::Ok, host.session, 1, HelloRequest{uint8_t(version)}.encode()};
        // The flags field carries the transmission count.
        req.flags = transmission;
        return host.sendRaw(Port::Application, req);
    };
    const auto first = hello(1);
    QVERIFY(first);
    // Version 2 copies the count into the reply; version 1 leaves flags at 0.
    QCOMPARE(int(first->flags), version == 2 ? 1 : 0);
    // The kept answer, sent again for the third transmission, says so.
    const auto again = hello(3);
    QVERIFY(again);
    QCOMPARE(int(again->flags), version == 2 ? 3 : 0);
    // The repeat gets the kept payload, not a newly built one.
    QCOMPARE(again->payload, first->payload);
}

void TestUpdaterProtocol::writesInAnyOrderNeedVersion2_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 2: all applied") << 2;
    QTest::newRow("version 1: an older one is late") << 1;
}

void TestUpdaterProtocol::writesInAnyOrderNeedVersion2()
{
    QFETCH(int, version);
    DeviceSession device;
    Host host{device};
    const QByteArray image("ABCDEFGHIJKL");
    host.openOperation(0x8000, image, uint8_t(version));
    QCOMPARE(int(device.version()), version);
    // base is 4, the sequence left by openOperation.
    const uint32_t base = host.seq;
    auto write = [&](uint32_t seq, int offset, const QByteArray& data) {
        return host.sendRaw(Port::Boot, {uint8_t(MsgType::Write), MsgStatus::Ok, host.session, seq,
                                         DataBlock{0x8000u + offset, data}.encode()});
    };
    // Three writes in flight arrive reordered, one of them twice.
    QVERIFY(write(base + 3, 8, "IJKL"));
    // Version 1 treats an older sequence as stale and stays silent; version 2 accepts it inside
    // the window.
    QCOMPARE(bool(write(base + 1, 0, "ABCD")), version == 2);
    QCOMPARE(bool(write(base + 2, 4, "EFGH")), version == 2);
    // Under version 2 the second copy of base + 1 is answered as a duplicate.
    QCOMPARE(bool(write(base + 1, 0, "ABCD")), version == 2);
    // Sets the sequence so End goes out as base + 4, after the three writes.
    host.seq = base + 3;
    const auto end = host.send(Port::Boot, MsgType::End);
    QVERIFY(end);
    // Under version 1 only IJKL was written, so the CRC over the twelve bytes fails.
    QCOMPARE(end->status, version == 2 ? MsgStatus::Ok : MsgStatus::VerifyFailed);
    if (version == 2) {
        QCOMPARE(device.stats().duplicates, 1);
        // After the end, a late copy of one of its writes never lands.
        QVERIFY(!write(base + 2, 4, "zzzz"));
        QCOMPARE(device.memory().read(0x8000, 12), image);
    } else {
        // Under version 1 the two refused writes left their range erased.
        QCOMPARE(device.memory().read(0x8000, 8), bytes(8, '\xFF'));
    }
}

// Runs the tests with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestUpdaterProtocol)
#include "tst_updater_protocol.moc"
