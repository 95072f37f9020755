#include "core/image/ParamBlock.h"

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

void ParamBlock::Seal()
{
    uint32_t sum = 0;
    for (int i = 0; i < kParamBlockLayout[PF_Checksum].offset; ++i)
        sum += m_bytes[static_cast<std::size_t>(i)];
    setNumber(PF_Checksum, sum);
}
