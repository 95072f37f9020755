#pragma once

#include "core/common/Status.h"

#include <QString>

class ParamBlock;
struct TLoRaWAN_ParGen;
struct TLoRaWAN_Infos;

// One pass over the communication settings file: the parameter block fields,
// the LoRaWAN parameter set and the LoRaWAN header fields. A missing file
// leaves all three as they are; a missing or unusable element gives its field
// a default. Only a document that cannot be parsed (or a hexadecimal text too
// long for its field) fails.
Status Read_ParGen(const QString& path, ParamBlock& block, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos);
