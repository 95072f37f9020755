#pragma once

#include "core/image/ImageInspector.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

// Inspected images as named fields, for people: the names are those of the
// layout tables, the values decoded as the project files spell them.

struct NamedField {
    QString name;
    int offset = 0; // in the image file; -1 for a meaning drawn from other fields
    QString value;
};

struct NamedRecord {
    QString title;
    int offset = 0;
    QList<NamedField> fields;
};

// Reserved ranges appear only when they are not zero.
NamedRecord describeParamBlock(const ParamBlock& block);
// Header, every device, every rule and the test bytes. Keys are masked unless `withKeys`.
QList<NamedRecord> describeTables(const InspectedTables& tables, bool withKeys);

// The texts of identities as the project files write them.
QString hexText(const uint8_t* bytes, int count);         // in stored order
QString reversedHexText(const uint8_t* bytes, int count); // least significant byte stored first
QString zeroTerminatedText(const uint8_t* bytes, int count);

QStringList recordsText(const QList<NamedRecord>& records);
QJsonArray recordsJson(const QList<NamedRecord>& records);
