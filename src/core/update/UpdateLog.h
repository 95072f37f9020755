#pragma once

#include "core/common/Status.h"

#include <QDateTime>
#include <QString>

struct UpdateAttempt;

// Adds `line` and a line end at the end of the file, creating it when
// missing. What is already there is never rewritten.
Status appendLine(const QString& path, const QString& line);

// Local time with its offset from UTC, e.g. "2026-12-13T02:30:05+01:00".
QString isoLocalTime(const QDateTime& when);

// One line of update.log: time, address, option, read-back, result and the
// SHA-256 of each image, separated by tabs.
QString updateLogLine(const UpdateAttempt& attempt, const QDateTime& when);

// Appends the attempt's line to the project's update.log.
Status appendUpdateLog(const QString& projectPath, const UpdateAttempt& attempt);
