#pragma once

#include "core/comm/ParGenForm.h"
#include "core/common/Status.h"
#include "core/image/ImageInspector.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QStringList>

// A configuration made again from the two images a gateway holds: every value
// the images keep, the rest at its default and named in `notHeld`.
struct ProjectFromImages {
    ParGenForm parGen;
    LoRaDeviceList devices;
    QStringList notHeld; // one line each: what the files hold that the device does not
};

// Fails, with the reason, when the images hold what no configuration gives
// (an end-node gateway, an unknown band, more devices or rules than the editor
// holds, rules out of their device order).
Status projectFromImages(const ParamBlock& block, const InspectedTables& tables, ProjectFromImages& out);

// Writes ParGen.xml and LoRaWAN_Gateway.xml into `folder`.
Status writeProjectFiles(const QString& folder, const ProjectFromImages& project);
