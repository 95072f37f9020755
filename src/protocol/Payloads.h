#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// Bodies of the requests and answers that carry data. Decoders refuse a body
// of the wrong size, so a short or padded datagram is never half-applied.

enum class DeviceMode : uint8_t { Application = 0, Boot = 1 };

// HELLO request: the highest protocol version the host speaks. A device of
// version 1 ignores the body, so an empty body means version 1.
struct HelloRequest {
    uint8_t version = 1;
    QByteArray encode() const;
    static std::optional<HelloRequest> decode(QByteArrayView body);
};

// HELLO answer. Version 1 has mode and chunk only; the version and the window
// (requests the device takes in flight) follow when the host offered more.
struct HelloReply {
    DeviceMode mode = DeviceMode::Application;
    uint16_t maxChunk = 0;
    uint8_t version = 1;
    uint16_t window = 1;
    QByteArray encode() const;
    static std::optional<HelloReply> decode(QByteArrayView body);
};

struct UnlockRequest {
    uint32_t address = 0;
    uint32_t code = 0;
    QByteArray encode() const;
    static std::optional<UnlockRequest> decode(QByteArrayView body);
};

struct BeginRequest {
    uint32_t address = 0;
    uint32_t length = 0;
    uint32_t crc = 0; // CRC-32 of the whole file
    uint8_t memoryType = 0;
    uint8_t bankType = 0;
    uint8_t erase = 0;
    QByteArray encode() const;
    static std::optional<BeginRequest> decode(QByteArrayView body);
};

// WRITE request and READ answer: an address and the bytes found there.
struct DataBlock {
    uint32_t address = 0;
    QByteArray data;
    QByteArray encode() const;
    static std::optional<DataBlock> decode(QByteArrayView body);
};

// WRITE answer and READ request: an address and a length.
struct Span {
    uint32_t address = 0;
    uint16_t length = 0;
    QByteArray encode() const;
    static std::optional<Span> decode(QByteArrayView body);
};

struct EndReply {
    uint32_t crc = 0; // CRC-32 of what the device holds over the operation's range
    QByteArray encode() const;
    static std::optional<EndReply> decode(QByteArrayView body);
};

// COMMAND (no data) and INTERNAL_DATA (with data).
struct CommandRequest {
    uint32_t address = 0;
    uint8_t command = 0;
    QByteArray data;
    QByteArray encode() const;
    static std::optional<CommandRequest> decode(QByteArrayView body);
};
