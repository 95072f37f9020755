#pragma once

#include "core/image/ImageLayout.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// Fields of the gateway's 2048-byte parameter block (bank1.bin). Most of the
// record belongs to settings this gateway does not have; those ranges hold
// constants that are part of the image.
enum ParamField : int {
    PF_Fixed0,
    PF_Fixed4,
    PF_Reserved8,
    PF_Fixed12,
    PF_Reserved16,
    PF_DeviceIp,
    PF_SubnetMask,
    PF_GatewayIp,
    PF_Fixed52,
    PF_Fixed54,
    PF_Fixed56,
    PF_Reserved58,
    PF_SerialBaudRate,
    PF_Reserved404,
    PF_SerialParity,
    PF_Reserved425,
    PF_SerialStopBits,
    PF_Reserved431,
    PF_SerialDataBits,
    PF_Fixed437,
    PF_Reserved444,
    PF_DhcpFlags,
    PF_Reserved1258,
    PF_HostName,
    PF_Reserved1332,
    PF_SecondaryDns,
    PF_Reserved1344,
    PF_PrimaryDns,
    PF_Reserved1424,
    PF_SerialInterface,
    PF_Reserved1524,
    PF_FormatVersion,
    PF_TablesBase,
    PF_Reserved1656,
    PF_Checksum,
};

inline constexpr LayoutField kParamBlockLayout[] = {
    {PF_Fixed0, 0, 4, "fixed 250000"},
    {PF_Fixed4, 4, 4, "fixed 250000"},
    {PF_Reserved8, 8, 4, "reserved"},
    {PF_Fixed12, 12, 4, "fixed 9600"},
    {PF_Reserved16, 16, 24, "reserved"},
    {PF_DeviceIp, 40, 4, "device IP address, first octet first"},
    {PF_SubnetMask, 44, 4, "subnet mask"},
    {PF_GatewayIp, 48, 4, "default gateway address"},
    {PF_Fixed52, 52, 2, "fixed 10000"},
    {PF_Fixed54, 54, 2, "fixed 10001"},
    {PF_Fixed56, 56, 2, "fixed 10001"},
    {PF_Reserved58, 58, 342, "reserved"},
    {PF_SerialBaudRate, 400, 4, "serial baud rate, bit/s"},
    {PF_Reserved404, 404, 20, "reserved"},
    {PF_SerialParity, 424, 1, "serial parity: 0 none, 1 odd, 2 even"},
    {PF_Reserved425, 425, 5, "reserved"},
    {PF_SerialStopBits, 430, 1, "serial stop bits: 0 one, 2 two"},
    {PF_Reserved431, 431, 5, "reserved"},
    {PF_SerialDataBits, 436, 1, "serial data bits"},
    {PF_Fixed437, 437, 7, "fixed 8 in each byte"},
    {PF_Reserved444, 444, 812, "reserved"},
    {PF_DhcpFlags, 1256, 2, "DHCP flags, bit 0 wired DHCP"},
    {PF_Reserved1258, 1258, 42, "reserved"},
    {PF_HostName, 1300, 32, "host name, zero-terminated"},
    {PF_Reserved1332, 1332, 8, "reserved"},
    {PF_SecondaryDns, 1340, 4, "secondary DNS server"},
    {PF_Reserved1344, 1344, 76, "reserved"},
    {PF_PrimaryDns, 1420, 4, "primary DNS server"},
    {PF_Reserved1424, 1424, 96, "reserved"},
    {PF_SerialInterface, 1520, 4, "serial interface: 1 RS232, 0 RS485"},
    {PF_Reserved1524, 1524, 120, "reserved"},
    {PF_FormatVersion, 1644, 8, "format version text"},
    {PF_TablesBase, 1652, 4, "LoRaWAN tables base address"},
    {PF_Reserved1656, 1656, 388, "reserved"},
    {PF_Checksum, 2044, 4, "sum of bytes 0..2043"},
};

class ParamBlock {
public:
    static constexpr int kSize = 2048;
    static_assert(layoutIsComplete(kParamBlockLayout, kSize));

    ParamBlock() { Reset(); }

    // The state before anything is read from the project.
    void Reset();

    void setNumber(ParamField f, uint32_t value) { putNumber(m_bytes.data(), kParamBlockLayout[f], value); }
    uint32_t number(ParamField f) const { return getNumber(m_bytes.data(), kParamBlockLayout[f]); }
    void setBytes(ParamField f, const uint8_t* bytes, std::size_t count)
    {
        putBytes(m_bytes.data(), kParamBlockLayout[f], bytes, count);
    }
    void setBytes(ParamField f, const QByteArray& bytes)
    {
        setBytes(f, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
    void setOctets(ParamField f, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        const uint8_t o[4] = {a, b, c, d};
        setBytes(f, o, 4);
    }

    // Stores the sum of every byte before the checksum field into it.
    void Seal();
    // The sum Seal() stores, computed from the bytes as they are now.
    uint32_t checksum() const;
    // Takes the bytes of an image as they are; false when the size is not kSize.
    bool load(const QByteArray& image);

    const uint8_t* data() const { return m_bytes.data(); }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), kSize); }

private:
    std::array<uint8_t, kSize> m_bytes{};
};
