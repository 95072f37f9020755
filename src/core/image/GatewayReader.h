#pragma once

#include "core/common/Status.h"

#include <QString>

class LoRaDeviceList;
struct TLoRaWAN_ParGen;
struct TLoRaWAN_Infos;

// Fills the device and rule lists of `infos` from the LoRaWAN gateway file,
// read by the editor's reader, in the role and band of `par` (the header's
// DataRate is the devices' default RX2 index). A missing file gives empty
// lists. A file the editor's reader refuses, or a number that does not convert
// where one is needed, fails the build with a text that names the device and
// the rule.
Status Read_LoRaWAN_Gateway(const QString& path, const TLoRaWAN_ParGen& par, TLoRaWAN_Infos& infos);

// The same from the devices as read: the first `fileDevices` slots of `list`
// are the file's device elements (0 when there is no file).
Status Compile_LoRaWAN_Gateway(const LoRaDeviceList& list, int fileDevices, const TLoRaWAN_ParGen& par,
                               TLoRaWAN_Infos& infos);
