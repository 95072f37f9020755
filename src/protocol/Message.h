#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// One datagram of the update protocol (see docs/update-protocol.md).
namespace wire {
struct Field {
    int offset;
    int width;
    const char* name;
};
inline constexpr Field kMagic{0, 4, "magic"};
inline constexpr Field kVersion{4, 1, "version"};
inline constexpr Field kType{5, 1, "type"};
inline constexpr Field kStatus{6, 1, "status"};
inline constexpr Field kFlags{7, 1, "flags"};
inline constexpr Field kSession{8, 4, "session"};
inline constexpr Field kSeq{12, 4, "sequence"};
inline constexpr Field kLength{16, 2, "payload length"};
inline constexpr int kHeaderSize = 18;
inline constexpr int kCrcSize = 4;                  // CRC-32 of header and payload, after the payload
inline constexpr uint32_t kMagicValue = 0x5055584B; // "KXUP" on the wire
inline constexpr uint8_t kVersionValue = 1;
inline constexpr int kMaxChunk = 1024; // data bytes per write or read
inline constexpr int kMaxPayload = kMaxChunk + 16;
} // namespace wire

enum class MsgType : uint8_t {
    Hello = 0x01,
    EnterBoot = 0x02,
    Unlock = 0x03,
    Begin = 0x04,
    Write = 0x05,
    Read = 0x06,
    End = 0x07,
    Command = 0x08,
    InternalData = 0x09,
    JumpApp = 0x0A,
};
inline constexpr uint8_t kReplyFlag = 0x80;

enum class MsgStatus : uint8_t {
    Ok = 0,
    NotInBoot = 1,
    Locked = 2,
    OutOfRange = 3,
    NoOperation = 4,
    VerifyFailed = 5,
    ParamChecksum = 6,
    BadRequest = 7,
    UnknownSession = 8,
};

QString typeName(uint8_t type);
// A device address as the tools write it: "0x" and at least five upper-case digits (0x07000).
QString addressText(uint32_t address);
QString statusText(MsgStatus status);

struct Message {
    uint8_t type = 0; // MsgType, with kReplyFlag set in answers
    MsgStatus status = MsgStatus::Ok;
    uint32_t session = 0;
    uint32_t seq = 0;
    QByteArray payload;
    // Requests: which transmission of the request this is (1, 2, ...; 0 when
    // not counted). Answers of version 2: the request's value, echoed, so a
    // round trip can be measured even for a request sent more than once.
    uint8_t flags = 0;

    bool isReply() const { return type & kReplyFlag; }
    MsgType baseType() const { return static_cast<MsgType>(type & ~kReplyFlag); }
    // The answer to this request, with the same session and sequence number.
    Message reply(MsgStatus st, QByteArray body = {}) const
    {
        return {static_cast<uint8_t>(type | kReplyFlag), st, session, seq, std::move(body)};
    }
};

enum class DecodeError { None, TooShort, BadMagic, BadVersion, BadLength, BadCrc };

QByteArray encodeMessage(const Message& msg);
// Any damage (size, magic, version, length, CRC) rejects the whole datagram.
DecodeError decodeMessage(QByteArrayView datagram, Message& out);
