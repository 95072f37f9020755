/*
 * Loads the gateway file with the editor's loader and builds the map only if that succeeds; on
 * failure `map` is left untouched.
 */
#include "core/map/DataAreaMapFile.h"

#include "core/lorawan/LoRaWANGatewayFile.h"

Status readDataAreaMap(const QString& gatewayFile, bool modeMaster, int diagnosticPosition, DataAreaMap& map)
{
    LoRaDeviceList list;
    if (const Status read = Load_Configuration(gatewayFile, list, modeMaster); !read)
        return read;
    map = DataAreaMap::build(list, modeMaster, diagnosticPosition);
    return Status::Ok();
}
