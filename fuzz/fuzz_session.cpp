// The emulator's device session fed a whole exchange of datagrams. Input: one
// byte of session options, then records of [control][length, 2 bytes LE][bytes];
// control bit 0 sends to the boot port, bit 1 sends the bytes as they are,
// otherwise their CRC is appended so that most datagrams reach the session.
#include "FuzzCheck.h"

#include "DeviceSession.h"
#include "protocol/Crc32.h"

#include <algorithm>

namespace {
// The emulator reads a finished operation's whole range at once; ranges of
// gigabytes would measure that allocation, not the protocol, so they are
// kept out of the exchange.
constexpr uint32_t kLargestOperation = 1u << 20;

bool announcesHugeRange(QByteArrayView datagram)
{
    Message m;
    if (decodeMessage(datagram, m) != DecodeError::None || m.baseType() != MsgType::Begin)
        return false;
    const std::optional<BeginRequest> b = BeginRequest::decode(m.payload);
    return b && b->length > kLargestOperation;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return -1;
    DeviceSession session;
    if (data[0] & 1)
        session.protectionCode = 0x4B5;
    session.corruptReadback = (data[0] & 2) != 0;

    size_t at = 1;
    while (at + 3 <= size) {
        const uint8_t control = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t(data[at + 2]) << 8), size - at - 3);
        QByteArray datagram(reinterpret_cast<const char*>(data + at + 3), static_cast<qsizetype>(length));
        at += 3 + length;
        if (!(control & 2)) {
            const uint32_t crc = crc32(datagram);
            for (int i = 0; i < 4; ++i)
                datagram.append(static_cast<char>((crc >> (8 * i)) & 0xFF));
        }
        if (announcesHugeRange(datagram))
            continue;

        Message request;
        const bool wellFormed = decodeMessage(datagram, request) == DecodeError::None;
        const auto port = (control & 1) ? DeviceSession::Port::Boot : DeviceSession::Port::Application;
        const std::optional<QByteArray> answer = session.handle(port, datagram);
        if (!answer)
            continue;
        Message reply;
        fuzzCheck(wellFormed, "the session answered a damaged datagram");
        fuzzCheck(decodeMessage(*answer, reply) == DecodeError::None, "the session's answer does not decode");
        fuzzCheck(reply.isReply() && reply.baseType() == request.baseType(),
                  "the answer is not a reply to the request");
        fuzzCheck(reply.session == request.session && reply.seq == request.seq,
                  "the answer carries another session or sequence number");
    }
    return 0;
}
