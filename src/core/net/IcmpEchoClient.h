#pragma once

#include "core/net/EchoClient.h"

#include <cstdint>

// ICMP echo over IPv4 sockets. Prefers the unprivileged datagram ICMP socket and
// falls back to a raw socket; fails with a clear text when neither is allowed.
class IcmpEchoClient final : public EchoClient {
public:
    enum class SocketKind { Any, Datagram, Raw };

    // Tests force one kind to check both receive paths.
    explicit IcmpEchoClient(SocketKind kind = SocketKind::Any);

protected:
    Status echo(int& bytesReceived) override;

private:
    SocketKind m_kind;
    uint16_t m_identifier;
    uint16_t m_sequence = 0;
};
