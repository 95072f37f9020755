/*
 * Encodes and decodes the body of each request and answer. Each decoder reads the fields in the
 * order its encoder writes them. finish() then refuses the value if the reader ran out or bytes
 * are left over. HELLO bodies grow with the protocol version, so that a version 1 peer's shorter
 * body still decodes. DataBlock and CommandRequest take everything after their fixed fields as
 * data, and bound that data's size instead of calling finish().
 */
#include "Payloads.h"

#include "ByteOrder.h"
#include "Message.h"

namespace {
// Both conditions are needed: ok() catches a body too short for its fields, and atEnd() catches
// one with extra bytes.
template <typename T>
std::optional<T> finish(const LeReader& r, T value)
{
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return value;
}
} // namespace

QByteArray HelloRequest::encode() const
{
    QByteArray b;
    // Version 1 sends an empty body, which decode below turns into a default HelloRequest.
    if (version > 1)
        LeWriter(b).u8(version);
    return b;
}

std::optional<HelloRequest> HelloRequest::decode(QByteArrayView body)
{
    if (body.isEmpty())
        return HelloRequest{};
    LeReader r(body);
    HelloRequest v;
    v.version = r.u8();
    // An explicit version byte of 0 is refused; only an empty body means the default.
    if (v.version == 0)
        return std::nullopt;
    return finish(r, v);
}

QByteArray HelloReply::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u8(static_cast<uint8_t>(mode));
    w.u16(maxChunk);
    // The version and window follow only for version 2 and later; decode reads them only if bytes
    // remain after maxChunk.
    if (version > 1) {
        w.u8(version);
        w.u16(window);
    }
    return b;
}

std::optional<HelloReply> HelloReply::decode(QByteArrayView body)
{
    LeReader r(body);
    HelloReply v;
    const uint8_t mode = r.u8();
    // Only 0 and 1 are DeviceMode values; any other mode byte is refused.
    if (mode > 1)
        return std::nullopt;
    v.mode = static_cast<DeviceMode>(mode);
    v.maxChunk = r.u16();
    // Once extra bytes are present, both the version and the window must be there; a body that
    // stops partway fails in finish().
    if (!r.atEnd()) {
        v.version = r.u8();
        v.window = r.u16();
        // Extra fields that claim version 1, or a window of 0, make the body invalid.
        if (v.version < 2 || v.window == 0)
            return std::nullopt;
    }
    return finish(r, v);
}

QByteArray UnlockRequest::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(address);
    w.u32(code);
    return b;
}

std::optional<UnlockRequest> UnlockRequest::decode(QByteArrayView body)
{
    LeReader r(body);
    UnlockRequest v;
    v.address = r.u32();
    v.code = r.u32();
    return finish(r, v);
}

QByteArray BeginRequest::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(address);
    w.u32(length);
    w.u32(crc);
    w.u8(memoryType);
    w.u8(bankType);
    w.u8(erase);
    return b;
}

std::optional<BeginRequest> BeginRequest::decode(QByteArrayView body)
{
    LeReader r(body);
    BeginRequest v;
    v.address = r.u32();
    v.length = r.u32();
    v.crc = r.u32();
    v.memoryType = r.u8();
    v.bankType = r.u8();
    v.erase = r.u8();
    return finish(r, v);
}

QByteArray DataBlock::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(address);
    w.bytes(data);
    return b;
}

std::optional<DataBlock> DataBlock::decode(QByteArrayView body)
{
    LeReader r(body);
    DataBlock v;
    v.address = r.u32();
    // rest() takes every remaining byte, so no atEnd check is needed. The data must hold between 1
    // and kMaxChunk bytes.
    v.data = r.rest();
    if (!r.ok() || v.data.isEmpty() || v.data.size() > wire::kMaxChunk)
        return std::nullopt;
    return v;
}

QByteArray Span::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(address);
    w.u16(length);
    return b;
}

std::optional<Span> Span::decode(QByteArrayView body)
{
    LeReader r(body);
    Span v;
    v.address = r.u32();
    v.length = r.u16();
    // The same bounds as DataBlock data, so a READ of this span asks for a block that
    // DataBlock::decode accepts.
    if (v.length == 0 || v.length > wire::kMaxChunk)
        return std::nullopt;
    return finish(r, v);
}

QByteArray EndReply::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(crc);
    return b;
}

std::optional<EndReply> EndReply::decode(QByteArrayView body)
{
    LeReader r(body);
    EndReply v;
    v.crc = r.u32();
    return finish(r, v);
}

QByteArray CommandRequest::encode() const
{
    QByteArray b;
    LeWriter w(b);
    w.u32(address);
    w.u8(command);
    w.bytes(data);
    return b;
}

std::optional<CommandRequest> CommandRequest::decode(QByteArrayView body)
{
    LeReader r(body);
    CommandRequest v;
    v.address = r.u32();
    v.command = r.u8();
    v.data = r.rest();
    // Data may be empty, as for COMMAND, but may hold no more than 255 bytes.
    if (!r.ok() || v.data.size() > 255)
        return std::nullopt;
    return v;
}
