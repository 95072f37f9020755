// LoRaWAN_Gateway.xml as the image builder reads it. The first byte picks the
// communication settings (band and mode), the rest is the file.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "core/image/ImageBuilder.h"

#include <array>

namespace {
// Bits 0–1 pick the band and its RX2 rate, and bit 2 picks the mode; higher bits are ignored. For
// example, 6 (0b110) gives KR920, SF10BW125 and End Node.
QByteArray parGen(uint8_t pick)
{
    static const std::array<const char*, 4> bands = {"EU868", "US915", "KR920", "AS923"};
    static const std::array<const char*, 4> rx2 = {"SF9BW125", "SF9BW500", "SF10BW125", "SF7BW125"};
    const int band = pick & 3;
    const char* mode = (pick & 4) ? "End Node" : "Gateway";
    return QByteArray("<Par_Gen><LoRaWAN_Mode>") + mode + "</LoRaWAN_Mode><LoRaWAN_RF_Band>" + bands[band]
           + "</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>" + rx2[band]
           + "</LoRaWAN_RX2_Datarate><LoRaWAN_Frequency_Sub_Band>2</LoRaWAN_Frequency_Sub_Band></Par_Gen>";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Returning -1 tells libFuzzer not to keep the empty input.
    if (size == 0)
        return -1;
    // One folder serves every input; both files are overwritten on each call.
    static const ScratchFolder folder;
    const QString settings = folder.write("ParGen.xml", parGen(data[0]));
    const QString gateway = folder.write("LoRaWAN_Gateway.xml", data + 1, size - 1);
    ImageBuilder builder;
    if (!builder.Build(settings, gateway))
        return 0;
    // Only a successful build is checked; a refused file is an expected outcome.
    fuzzCheck(builder.bank2().size() <= ImageBuilder::kBank2Capacity, "bank2 is larger than the device");
    return 0;
}
