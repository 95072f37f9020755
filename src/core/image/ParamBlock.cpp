/*
 * Keeps the 2048-byte parameter block as raw bytes. Reset() writes its fixed constants and
 * defaults, and Seal() stores the sum of bytes 0..2043 into the last field, so Seal() must follow
 * the last change.
 */
#include "core/image/ParamBlock.h"

#include <algorithm>

void ParamBlock::Reset()
{
    m_bytes.fill(0);
    setNumber(PF_Fixed0, 250000);
    setNumber(PF_Fixed4, 250000);
    setNumber(PF_Fixed12, 9600);
    setOctets(PF_DeviceIp, 192, 168, 2, 205);
    setOctets(PF_SubnetMask, 255, 255, 255, 0);
    setOctets(PF_GatewayIp, 255, 255, 255, 255);
    setNumber(PF_Fixed52, 10000);
    setNumber(PF_Fixed54, 10001);
    setNumber(PF_Fixed56, 10001);
    setNumber(PF_SerialDataBits, 8);
    fillBytes(m_bytes.data(), kParamBlockLayout[PF_Fixed437], 8);
}

uint32_t ParamBlock::checksum() const
{
    uint32_t sum = 0;
    // Each byte adds as an unsigned value: 2044 bytes of at most 255 sum to at most 521220, so the
    // 32-bit sum cannot wrap.
    for (int i = 0; i < kParamBlockLayout[PF_Checksum].offset; ++i)
        sum += m_bytes[static_cast<std::size_t>(i)];
    return sum;
}

void ParamBlock::Seal() { setNumber(PF_Checksum, checksum()); }

bool ParamBlock::load(const QByteArray& image)
{
    if (image.size() != kSize)
        return false;
    std::copy_n(reinterpret_cast<const uint8_t*>(image.constData()), kSize, m_bytes.begin());
    return true;
}
