#pragma once

#include "DeviceMemory.h"
#include "Message.h"
#include "Payloads.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The device side of the update protocol, without sockets: one datagram in,
// at most one answer out. Requests are applied exactly once per session:
// a repeated sequence number gets the cached answer again, an older one is
// dropped, so lost or duplicated datagrams never write anything twice or late.
class DeviceSession {
public:
    enum class Port { Application, Boot };

    // A write to the boot loader's control area (protection code, command,
    // internal data). Kept apart from the memory image.
    struct ControlWrite {
        MsgType type;
        uint32_t address;
        uint32_t value; // protection code or command
        QByteArray data;
    };

    struct Stats {
        int received = 0;
        int malformed = 0;
        int duplicates = 0;
        int stale = 0;
        int ignored = 0;
    };

    // Any protection code opens the device unless one is set here.
    std::optional<uint32_t> protectionCode;
    // Flip one byte of memory (always the same address) in every read answer.
    bool corruptReadback = false;
    // Extra check of a finished operation's image; Ok accepts it.
    std::function<MsgStatus(const BeginRequest& op, const QByteArray& image)> verifyImage;
    std::function<void(const QString&)> log;

    std::optional<QByteArray> handle(Port port, QByteArrayView datagram);

    DeviceMode mode() const { return m_mode; }
    const DeviceMemory& memory() const { return m_memory; }
    const QList<ControlWrite>& controlWrites() const { return m_controls; }
    const Stats& stats() const { return m_stats; }

private:
    std::optional<Message> apply(Port port, const Message& req);
    std::optional<Message> applyBoot(const Message& req);
    Message endOperation(const Message& req);
    void note(const QString& text);

    DeviceMode m_mode = DeviceMode::Application;
    bool m_hasSession = false;
    uint32_t m_session = 0;
    uint32_t m_lastSeq = 0;
    QByteArray m_lastAnswer;
    uint8_t m_lastAnswerType = 0;
    bool m_unlocked = false;
    std::optional<BeginRequest> m_op;
    std::optional<uint32_t> m_badCell;
    DeviceMemory m_memory;
    QList<ControlWrite> m_controls;
    Stats m_stats;
};
