#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes the whole file or nothing: a failed write leaves the old file as it was.
Status writeFileAtomically(const QString& path, const QByteArray& data);
// The same for a writer that streams the content into `out` and returns false
// when it could not: large documents need not be held whole in memory first.
Status writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& write);
