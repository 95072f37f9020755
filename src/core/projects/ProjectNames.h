#pragma once

#include <QString>

// A name that stays a single entry of its folder: not empty, not "." or "..",
// no path separator of any platform, no control character. Configuration names
// and language names become path parts, so both must pass this.
bool isSafeProjectName(const QString& name);

// Catalogue entries that say why a name is refused.
inline constexpr int kWhyNameEmpty = 1901;
inline constexpr int kWhyNameDots = 1902;
inline constexpr int kWhyNameSeparator = 1903;
inline constexpr int kWhyNameControl = 1904;

// The entry that says why isSafeProjectName refuses `name`; -1 when it does not.
int projectNameProblem(const QString& name);
