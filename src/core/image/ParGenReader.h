#pragma once

#include "core/common/Status.h"

#include <QString>

namespace pugi {
class xml_document;
}
class ParamBlock;
struct TLoRaWAN_ParGen;
struct TLoRaWAN_Infos;

// One pass over the communication settings file: the parameter block fields,
// the LoRaWAN parameter set and the LoRaWAN header fields. A missing file
// leaves all three as they are; a missing or unusable element gives its field
// a default. Only a document that cannot be parsed (or a hexadecimal text too
// long for its field) fails.
Status Read_ParGen(const QString& path, ParamBlock& block, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos);
// The same from the file already read, with or without an element's text of
// blanks kept (the form's reader keeps it): such a text counts as empty.
Status Read_ParGen(const pugi::xml_document& doc, ParamBlock& block, TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos);
