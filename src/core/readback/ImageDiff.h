#pragma once

#include "core/common/Status.h"
#include "core/image/ImageInspector.h"

#include <QByteArray>
#include <QStringList>

// Two image pairs as inspect reads them, compared field by field.
struct ImagePair {
    QByteArray bank1;
    QByteArray bank2;
};

// Both images read back as inspect reads them (bank2 at the tables base);
// fails with the first image's fault.
Status inspectImagePair(const ImagePair& pair, ParamBlock& block, InspectedTables& tables);

// One line per field that differs, "TITLE: FIELD: FROM → TO", named as inspect
// names them (a device's title carries its EUI); lines of the packet forwarder
// text by number. Keys are compared whole but shown masked unless `withKeys`.
// A record on one side only is "TITLE: `onlyFrom`" or "TITLE: `onlyTo`".
// Fails when either pair does not inspect.
Status diffImagePairs(const ImagePair& from, const ImagePair& to, bool withKeys, QStringList& lines,
                      const QString& onlyFrom, const QString& onlyTo);
