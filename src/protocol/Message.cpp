/*
 * Turns Message values into datagrams and back, and gives readable text for types, statuses and
 * addresses. Encoding and decoding both walk one header table, checked at compile time to fill the
 * header with no gap or overlap, and put each field little-endian at its own offset. The CRC over
 * header and payload follows the payload. Decoding checks size, magic, version, length and CRC in
 * that order, and fills `out` only when every check passes.
 */
#include "Message.h"

#include "ByteOrder.h"
#include "Crc32.h"

QString typeName(uint8_t type)
{
    // Masking off kReplyFlag gives a request and its answer the same name: 0x05 and 0x85 both give
    // "WRITE".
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
    // The unmasked value is printed as two lower-case hex digits, so 0x8B, which names no type
    // once masked, gives "type 0x8b".
    return QStringLiteral("type 0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

QString addressText(uint32_t address)
{
    // Padding never cuts: 0x7000 gives "0x07000", while 0x123456 keeps all six digits.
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
    return QStringLiteral("status %1").arg(static_cast<int>(status));
}

namespace {
// The header's fields in wire order; encoding and decoding both go by it.
constexpr wire::Field kHeader[] = {wire::kMagic, wire::kVersion, wire::kType, wire::kStatus,
                                   wire::kFlags, wire::kSession, wire::kSeq,  wire::kLength};

// False at the first field that does not start where the last one ended, or whose width is outside
// 1 to 4 bytes. The widths must then add up to kHeaderSize: 4+1+1+1+1+4+4+2 = 18.
constexpr bool headerTiles()
{
    int next = 0;
    for (const wire::Field& f : kHeader) {
        if (f.offset != next || f.width < 1 || f.width > 4)
            return false;
        next += f.width;
    }
    return next == wire::kHeaderSize;
}
static_assert(headerTiles(), "header fields must follow each other and fill the header");

void put(char* header, wire::Field f, uint32_t value) { putLe(header + f.offset, f.width, value); }

uint32_t get(QByteArrayView datagram, wire::Field f) { return getLe(datagram.data() + f.offset, f.width); }
} // namespace

QByteArray encodeMessage(const Message& msg)
{
    QByteArray out;
    // Reserving the full size lets the payload and the CRC be appended without growing the buffer
    // again.
    out.reserve(wire::kHeaderSize + msg.payload.size() + wire::kCrcSize);
    out.resize(wire::kHeaderSize);
    char* header = out.data();
    put(header, wire::kMagic, wire::kMagicValue);
    put(header, wire::kVersion, wire::kVersionValue);
    put(header, wire::kType, msg.type);
    put(header, wire::kStatus, static_cast<uint8_t>(msg.status));
    put(header, wire::kFlags, msg.flags);
    put(header, wire::kSession, msg.session);
    put(header, wire::kSeq, msg.seq);
    put(header, wire::kLength, static_cast<uint16_t>(msg.payload.size()));
    out.append(msg.payload);
    // The CRC covers header and payload exactly as written. decodeMessage checks the same range.
    LeWriter(out).u32(crc32(out));
    return out;
}

DecodeError decodeMessage(QByteArrayView datagram, Message& out)
{
    // Size comes first, so that every header read below stays inside the datagram.
    if (datagram.size() < wire::kHeaderSize + wire::kCrcSize)
        return DecodeError::TooShort;
    if (get(datagram, wire::kMagic) != wire::kMagicValue)
        return DecodeError::BadMagic;
    if (get(datagram, wire::kVersion) != wire::kVersionValue)
        return DecodeError::BadVersion;
    const int length = static_cast<int>(get(datagram, wire::kLength));
    // The size must match exactly, so a padded or cut datagram is refused rather than trimmed. A
    // payload of 8 bytes needs 18 + 8 + 4 = 30 bytes.
    if (length > wire::kMaxPayload || datagram.size() != wire::kHeaderSize + length + wire::kCrcSize)
        return DecodeError::BadLength;
    const qsizetype body = wire::kHeaderSize + length;
    if (getLe(datagram.data() + body, wire::kCrcSize) != crc32(datagram.first(body)))
        return DecodeError::BadCrc;
    // The status byte is taken as it comes, and statusText names values outside the enum by
    // number. `out` is assigned only here, so it is left untouched on every error.
    Message m;
    m.type = static_cast<uint8_t>(get(datagram, wire::kType));
    m.status = static_cast<MsgStatus>(get(datagram, wire::kStatus));
    m.flags = static_cast<uint8_t>(get(datagram, wire::kFlags));
    m.session = get(datagram, wire::kSession);
    m.seq = get(datagram, wire::kSeq);
    m.payload = datagram.sliced(wire::kHeaderSize, length).toByteArray();
    out = std::move(m);
    return DecodeError::None;
}
