#pragma once

#include "core/common/Status.h"

#include <QString>

struct TLoRaWAN_ParGen;
struct TLoRaWAN_Infos;

// Fills the device and rule lists of `infos` from the LoRaWAN gateway file,
// in the role and band of `par` (the header's DataRate is the devices' default
// RX2 index). A missing file gives empty lists. A malformed document, a missing
// element or required attribute, or a number that does not convert where one
// is needed fails the build with a text that names the device and the rule.
Status Read_LoRaWAN_Gateway(const QString& path, const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos);
