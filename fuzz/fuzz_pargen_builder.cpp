// ParGen.xml as the image builder reads it, through the whole build: the
// parameter block, the LoRaWAN header, a device that takes the band's RX2
// table, and the packet forwarder text.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "core/image/ImageBuilder.h"

namespace {
const QByteArray kOneDevice =
    "<LoRaWAN_Gateway><LoRaWAN_Devices_List>"
    "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"0000000000000001\" DeviceName=\"Pump\""
    " ActivationMethod=\"Activation by Personalization [ABP]\" NetworkSessionKey=\"000102030405060708090A0B0C0D0E0F\""
    " ApplicationSessionKey=\"000102030405060708090A0B0C0D0E0F\" ApplicationKey=\"\" DeviceAddress=\"26011F3A\""
    " Class=\"A\" DiagTimeOut=\"0\" RX2_Datarate=\"SF9BW125\" Mnemonic=\"\">"
    "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>"
    "<Rule Enable=\"Y\" Port=\"1\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" StartBit=\"0\""
    " NumberBits=\"4\" PositionBit=\"0\" Mnemonic=\"\"/>"
    "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"
    "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const QString gateway = folder.write("LoRaWAN_Gateway.xml", kOneDevice);
    ImageBuilder builder;
    if (!builder.Build(folder.write("ParGen.xml", data, size), gateway))
        return 0;
    fuzzCheck(builder.bank1().size() == 2048, "the parameter block is not 2048 bytes");
    fuzzCheck(builder.bank2().size() <= ImageBuilder::kBank2Capacity, "bank2 is larger than the device");
    return 0;
}
