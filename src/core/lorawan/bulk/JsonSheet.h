#pragma once

#include "core/common/Status.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// Reads JSON objects written one after the other (an array of them is taken
// too) into `sheet`: each object is a row, each value a column named by its
// dotted path ("ids.dev_eui"); columns appear in the order first met.
// A row's line is the line where its object begins.
Status readJsonSheet(const QByteArray& bytes, DeviceSheet& sheet);

// The objects one after the other, one per line.
QByteArray writeJsonObjects(const QList<QJsonObject>& objects);
