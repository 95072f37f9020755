#pragma once

#include "core/common/Status.h"
#include "core/map/DataAreaMap.h"

#include <QString>

// The data-area map of a project's LoRaWAN_Gateway.xml: the map that
// DataAreaMap::build gives for the list the editor would load from it, or the
// editor's error for a file it would refuse.
Status readDataAreaMap(const QString& gatewayFile, bool modeMaster, int diagnosticPosition, DataAreaMap& map);
