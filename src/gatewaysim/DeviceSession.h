#pragma once

#include "DeviceMemory.h"
#include "MemoryMap.h"
#include "protocol/Message.h"
#include "protocol/Payloads.h"

#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The device side of the update protocol, without sockets: one datagram in,
// at most one answer out. Requests are applied exactly once per session:
// a repeated sequence number gets the cached answer again, an older one is
// dropped, so lost or duplicated datagrams never write anything twice or late.
// A session belongs to the address and port that opened it.
class DeviceSession {
public:
    enum class Port { Application, Boot };

    // Where a datagram came from.
    struct Peer {
        QHostAddress address;
        quint16 port = 0;
        bool operator==(const Peer& o) const { return port == o.port && address.isEqual(o.address); }
    };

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
        int foreign = 0; // from another peer than the session's
    };

    // A session not heard from for this long may be taken over by another peer
    // (as long as the host waits before it gives up).
    static constexpr qint64 kSessionHoldMs = 10000;
    // Write and read requests a version 2 host may have in flight.
    static constexpr uint16_t kWindow = 64;

    DeviceSession();

    // Any protection code opens the device unless one is set here.
    std::optional<uint32_t> protectionCode;
    // Flip one byte of memory in every read answer that covers it: the first
    // address read, or the one given here.
    bool corruptReadback = false;
    std::optional<uint32_t> corruptAddress;
    // Highest protocol version agreed in HELLO (1: stop and wait only).
    uint8_t maxVersion = 2;
    // Operations and reads must lie inside one of these.
    QList<MemoryRegion> memoryMap;
    // Milliseconds of a monotonic clock.
    std::function<qint64()> clock;
    // Extra check of a finished operation's image; Ok accepts it.
    std::function<MsgStatus(const BeginRequest& op, const QByteArray& image)> verifyImage;
    std::function<void(const QString&)> log;

    std::optional<QByteArray> handle(Port port, QByteArrayView datagram, const Peer& from);
    // Every datagram from the same peer.
    std::optional<QByteArray> handle(Port port, QByteArrayView datagram) { return handle(port, datagram, Peer{}); }

    DeviceMode mode() const { return m_mode; }
    uint8_t version() const { return m_version; }
    const DeviceMemory& memory() const { return m_memory; }
    // Memory the device holds before any host speaks to it; false when the
    // bytes do not lie wholly inside one region of the memory map.
    bool preload(uint32_t address, QByteArrayView data);
    const QList<ControlWrite>& controlWrites() const { return m_controls; }
    const Stats& stats() const { return m_stats; }

private:
    std::optional<Message> apply(Port port, const Message& req);
    std::optional<Message> applyBoot(const Message& req);
    Message helloReply(const Message& req, MsgStatus status, DeviceMode mode);
    Message endOperation(const Message& req);
    QByteArray answerTo(const Message& req, Message answer) const;
    bool held() const;
    void note(const QString& text);

    DeviceMode m_mode = DeviceMode::Application;
    bool m_hasSession = false;
    uint32_t m_session = 0;
    Peer m_owner;
    qint64 m_lastHeard = 0;
    bool m_released = false; // the session's host gave the device back (JUMP_APP)
    uint8_t m_version = 1;
    // Version 1: every request is applied in order; m_lastSeq is the last one.
    // Version 2: writes and reads after the last other request (m_lastSeq) are
    // applied in any order; m_highestSeq is the highest sequence number seen.
    uint32_t m_lastSeq = 0;
    uint32_t m_highestSeq = 0;
    QSet<uint32_t> m_windowSeen; // writes and reads since m_lastSeq, to count repeats
    static constexpr qsizetype kMaxWindowSeen = 65536;
    Message m_lastAnswer;
    bool m_unlocked = false;
    std::optional<BeginRequest> m_op;
    std::optional<uint32_t> m_badCell;
    DeviceMemory m_memory;
    QList<ControlWrite> m_controls;
    Stats m_stats;
};
