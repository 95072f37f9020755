#pragma once

#include <QDir>
#include <QString>

// Paths are kept with the platform's own separator, as the user sees them.
inline QString joinPath(const QString& folder, const QString& name) { return folder + QDir::separator() + name; }
