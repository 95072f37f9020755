/*
 * Turns a Message into a datagram and back, and gives short texts for types, addresses and
 * statuses in logs. encodeMessage writes the fixed header through LeWriter, then the payload, then
 * a CRC-32 of all bytes before it. decodeMessage checks in order the minimum size, magic, version,
 * declared length and CRC, and fills the caller's Message only when every check passes.
 */
#include "Message.h"

#include "ByteOrder.h"
#include "Crc32.h"

QString typeName(uint8_t type)
{
    // Masking off kReplyFlag gives a request and its answer the same name; a value outside the
    // enum falls through to the hex form below.
    switch (static_cast<MsgType>(type & ~kReplyFlag)) {
    case MsgType::Hello: return QStringLiteral("HELLO");
    case MsgType::EnterBoot: return QStringLiteral("ENTER_BOOT");
    case MsgType::Unlock: return QStringLiteral("UNLOCK");
    case MsgType::Begin: return QStringLiteral("BEGIN");
    case MsgType::Write: return QStringLiteral("WRITE");
    case MsgType::Read: return QStringLiteral("READ");
    case MsgType::End: return QStringLiteral("END");
    case MsgType::Command: return QStringLiteral("COMMAND");
    case MsgType::InternalData: return QStringLiteral("INTERNAL_DATA");
    case MsgType::JumpApp: return QStringLiteral("JUMP_APP");
    }
    // Two hex digits, zero padded: type 11 prints as "type 0x0b".
    return QStringLiteral("type 0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

QString addressText(uint32_t address)
{
    // Upper-case hex padded to at least five digits, so 0x1a0 prints as "0x001A0"; a longer
    // address keeps all its digits.
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

QString statusText(MsgStatus status)
{
    switch (status) {
    case MsgStatus::Ok: return QStringLiteral("ok");
    case MsgStatus::NotInBoot: return QStringLiteral("not in boot mode");
    case MsgStatus::Locked: return QStringLiteral("protection code refused");
    case MsgStatus::OutOfRange: return QStringLiteral("address out of range");
    case MsgStatus::NoOperation: return QStringLiteral("no operation started");
    case MsgStatus::VerifyFailed: return QStringLiteral("memory check failed");
    case MsgStatus::ParamChecksum: return QStringLiteral("parameter block checksum wrong");
    case MsgStatus::BadRequest: return QStringLiteral("malformed request");
    case MsgStatus::UnknownSession: return QStringLiteral("unknown session");
    }
    // A status value with no case above is shown as its number.
    return QStringLiteral("status %1").arg(static_cast<int>(status));
}

QByteArray encodeMessage(const Message& msg)
{
    QByteArray out;
    // Reserving the final size up front means the writes below never reallocate.
    out.reserve(wire::kHeaderSize + msg.payload.size() + wire::kCrcSize);
    LeWriter w(out);
    w.u32(wire::kMagicValue);
    w.u8(wire::kVersionValue);
    w.u8(msg.type);
    w.u8(static_cast<uint8_t>(msg.status));
    w.u8(msg.flags);
    w.u32(msg.session);
    w.u32(msg.seq);
    // The length field is 16 bits wide; decodeMessage refuses any length above kMaxPayload.
    w.u16(static_cast<uint16_t>(msg.payload.size()));
    w.bytes(msg.payload);
    // The CRC covers the header and the payload and goes last; decodeMessage recomputes it over
    // the same span.
    w.u32(crc32(out));
    return out;
}

DecodeError decodeMessage(QByteArrayView datagram, Message& out)
{
    // Checking the minimum size first keeps the fixed-size header reads below inside the datagram.
    if (datagram.size() < wire::kHeaderSize + wire::kCrcSize)
        return DecodeError::TooShort;
    LeReader r(datagram);
    if (r.u32() != wire::kMagicValue)
        return DecodeError::BadMagic;
    if (r.u8() != wire::kVersionValue)
        return DecodeError::BadVersion;
    Message m;
    m.type = r.u8();
    m.status = static_cast<MsgStatus>(r.u8());
    m.flags = r.u8();
    m.session = r.u32();
    m.seq = r.u32();
    const int length = r.u16();
    // The size must match exactly: a 10-byte payload needs kHeaderSize + 10 + kCrcSize bytes, so
    // truncated or padded datagrams are refused.
    if (length > wire::kMaxPayload || datagram.size() != wire::kHeaderSize + length + wire::kCrcSize)
        return DecodeError::BadLength;
    const qsizetype body = wire::kHeaderSize + length;
    LeReader crcReader(datagram.sliced(body));
    // The four bytes after the body are compared with the CRC computed over the header and
    // payload.
    if (crcReader.u32() != crc32(datagram.first(body)))
        return DecodeError::BadCrc;
    m.payload = datagram.sliced(wire::kHeaderSize, length).toByteArray();
    // On any error above, `out` is left as it was.
    out = std::move(m);
    return DecodeError::None;
}
