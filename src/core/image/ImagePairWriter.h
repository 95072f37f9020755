#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

// Puts a new bank1.bin/bank2.bin pair into the project's bin folder, replacing
// the old pair as one (see the .cpp for how). On failure the error names the
// file or folder and the system's reason, and the old pair is still in place.
Status writeImagePair(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2);

// Completes a pair that a write, killed or failed between its last two steps,
// left half in place (only where bin could not be exchanged as a whole);
// writeImagePair does it first on its own. Nothing to do is success.
Status finishImagePair(const QString& projectPath);
