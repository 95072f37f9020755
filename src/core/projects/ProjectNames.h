#pragma once

#include <QString>

// A name that stays a single entry of its folder: not empty, not "." or "..",
// no path separator of any platform, no control character. Configuration names
// and language names become path parts, so both must pass this.
bool isSafeProjectName(const QString& name);
