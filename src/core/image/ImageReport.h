#pragma once

#include "core/image/ImageInspector.h"
#include "core/image/RecordWriters.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
// Header, every device and every rule with its test bytes, in image order.
// Keys are masked unless `withKeys`. Each record goes to `sink` as soon as it
// is made, so that a full image need not be held as text.
void describeTables(const InspectedTables& tables, bool withKeys, RecordSink& sink);
void describeTables(const InspectedTables& tables, bool withKeys, const std::function<void(const NamedRecord&)>& sink);
QList<NamedRecord> describeTables(const InspectedTables& tables, bool withKeys);

// The texts of identities as the project files write them.
QString hexText(const uint8_t* bytes, int count);         // in stored order
QString reversedHexText(const uint8_t* bytes, int count); // least significant byte stored first
QString zeroTerminatedText(const uint8_t* bytes, int count);

// "[title] at offset", then one "  offset name: value" line per field.
QString recordText(const NamedRecord& record);
QString recordsText(const QList<NamedRecord>& records);
// A compact JSON object: the record's title, its offset and its fields by name.
QByteArray recordJson(const NamedRecord& record);
