// LoRaWAN_Gateway.xml as the rules editor reads it, in both modes, the checks
// of OK, and a load-save-load round trip: a file the editor wrote reads back
// to the same model and is written again byte for byte.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "core/common/XmlFile.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"

#include <QFile>

namespace {
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    fuzzCheck(f.open(QIODevice::ReadOnly), "the saved file cannot be read");
    return f.readAll();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    const QString input = folder.write("LoRaWAN_Gateway.xml", data, size);

    // Models of 1000 devices are large: build them once and clear them per input.
    static LoRaDeviceList endNode;
    endNode.Clear_Rules_List();
    if (Load_Configuration(input, endNode, false))
        (void)Check_Data(endNode, false);

    static LoRaDeviceList first;
    first.Clear_Rules_List();
    if (!Load_Configuration(input, first, true))
        return 0;
    (void)Check_Data(first, true);

    const QString saved = folder.path("saved.xml");
    fuzzCheck(bool(Save_Configuration(saved, first)), "the model cannot be saved");
    const QByteArray savedBytes = fileBytes(saved);
    static LoRaDeviceList second;
    second.Clear_Rules_List();
    fuzzCheck(bool(Load_Configuration(saved, second, true)), "a saved file does not load");

    fuzzCheck(bool(Save_Configuration(saved, second)), "the reloaded model cannot be saved");
    fuzzCheck(fileBytes(saved) == savedBytes, "a saved file changes on load and save");
    static LoRaDeviceList third;
    third.Clear_Rules_List();
    fuzzCheck(bool(Load_Configuration(saved, third, true)), "a saved file does not load twice");
    fuzzCheck(third == second, "a saved file loads to another model");
    return 0;
}
