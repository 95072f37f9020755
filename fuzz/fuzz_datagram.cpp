// Update datagrams as either side decodes them, and every body decoder. The
// input is tried as it is and once more with a correct CRC appended, so that
// the fuzzer gets past the checksum to the length and body checks.
#include "FuzzCheck.h"

#include "protocol/Crc32.h"
#include "protocol/Message.h"
#include "protocol/Payloads.h"

namespace {
// A body that decodes encodes to the same bytes: decoders refuse anything
// they would not write themselves.
template <typename Body>
void bodyRoundTrip(const QByteArray& body)
{
    if (const std::optional<Body> b = Body::decode(body))
        fuzzCheck(b->encode() == body, "a body encodes to other bytes than it was decoded from");
}

void decode(QByteArrayView datagram)
{
    Message m;
    if (decodeMessage(datagram, m) != DecodeError::None)
        return;
    (void)typeName(m.type);
    (void)statusText(m.status);

    Message again;
    fuzzCheck(decodeMessage(encodeMessage(m), again) == DecodeError::None, "an encoded message does not decode");
    fuzzCheck(again.type == m.type && again.status == m.status && again.session == m.session && again.seq == m.seq
                  && again.payload == m.payload,
              "a message changes on encode and decode");

    bodyRoundTrip<HelloReply>(m.payload);
    bodyRoundTrip<UnlockRequest>(m.payload);
    bodyRoundTrip<BeginRequest>(m.payload);
    bodyRoundTrip<DataBlock>(m.payload);
    bodyRoundTrip<Span>(m.payload);
    bodyRoundTrip<EndReply>(m.payload);
    bodyRoundTrip<CommandRequest>(m.payload);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    decode(raw);
    QByteArray sealed = raw;
    const uint32_t crc = crc32(raw);
    for (int i = 0; i < 4; ++i)
        sealed.append(static_cast<char>((crc >> (8 * i)) & 0xFF));
    decode(sealed);
    return 0;
}
