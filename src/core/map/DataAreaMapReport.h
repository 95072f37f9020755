#pragma once

#include "core/map/DataAreaMap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// Plain-text and JSON forms of a data-area map, for the command line.

// Receives UTF-8 text piece by piece: a full project's map runs to megabytes,
// which need not be held at once.
using MapTextSink = std::function<void(QByteArrayView)>;

// `device 1 "Boiler room" uplink rule 2 "alarm frame"`.
QString describeRule(const MapRule& rule);
// One line per overlap: `bytes 4..9: <rule>, <rule>`.
QStringList overlapLines(const DataAreaMap& map);
// The same lines, each ending in a line feed.
void writeOverlapLines(const DataAreaMap& map, const MapTextSink& sink);
// How much of the area is in use, on one line.
QString summaryLine(const DataAreaMap& map);
// Every rule with its bytes, every byte in use with its rules (indexes into
// the rules), the overlaps and the summary, as one compact JSON document.
QByteArray mapToJson(const DataAreaMap& map);
void writeMapJson(const DataAreaMap& map, const MapTextSink& sink);
