#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

// Writes the whole file or nothing: a failed write leaves the old file as it was.
Status writeFileAtomically(const QString& path, const QByteArray& data);
