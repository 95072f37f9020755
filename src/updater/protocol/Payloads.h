#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// Bodies of the requests and answers that carry data. Decoders refuse a body
// of the wrong size, so a short or padded datagram is never half-applied.

enum class DeviceMode : uint8_t { Application = 0, Boot = 1 };

struct HelloReply {
    DeviceMode mode = DeviceMode::Application;
    uint16_t maxChunk = 0;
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
