#pragma once

#include "core/common/Status.h"
#include "core/readback/ImageDiff.h"

#include <QStringList>

class Catalogue;

// The configuration checked and built in memory (its bin folder is left as it
// is), then compared with what a device holds: one line per field that
// differs, device value first. A refused check fails with the check's message.
Status compareProjectWithImages(const QString& projectDir, const Catalogue& texts, const ImagePair& device,
                                bool withKeys, QStringList& lines);
