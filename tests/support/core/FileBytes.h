#pragma once

#include <QByteArray>
#include <QString>

// The whole file; empty when it cannot be read (tests compare it with what they expect).
QByteArray fileBytes(const QString& path);
