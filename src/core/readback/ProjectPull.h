#pragma once

#include "core/common/Status.h"
#include "core/readback/ImageDiff.h"

#include <QStringList>

// A new configuration folder from the images a gateway holds.
struct PullOutcome {
    QStringList notHeld;     // what the rebuilt files could not take from the images
    QStringList differences; // where building the rebuilt files would not give the images back
};

// Empty when `folder` may take a pulled configuration (missing, or an empty
// folder), else the reason.
QString pullFolderFault(const QString& folder);

// Writes bin/bank1.bin and bin/bank2.bin and, unless `imagesOnly`, ParGen.xml
// and LoRaWAN_Gateway.xml made from them; then a "pull" line in update.log.
// Images that do not inspect, or that no configuration can be made from, are
// refused and nothing is written.
Status pullProject(const QString& folder, const ImagePair& images, bool imagesOnly, const QString& address,
                   PullOutcome& out);
