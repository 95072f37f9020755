// The settings file beside the program, read at every start, and the same
// choices written back and read again.
#include "FuzzCheck.h"

#include "core/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Settings read = parseSettings(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    fuzzCheck(parseSettings(settingsToXml(read)) == read, "the settings change on save and load");
    return 0;
}
