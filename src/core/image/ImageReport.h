#pragma once

#include "core/image/ImageInspector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Takes records one field at a time, so that a full image (some 15000 records)
// can be written out without a string per field. Texts are UTF-8 and last only
// for the call; `offset` is -1 for a meaning drawn from other fields.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void begin(std::string_view title, int offset) = 0;
    virtual void field(std::string_view name, int offset, std::string_view value) = 0;
    virtual void end() = 0;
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

// The same two forms appended to `out` as UTF-8 as the fields arrive.
class RecordTextWriter : public RecordSink {
public:
    explicit RecordTextWriter(QByteArray& out)
        : m_out(out)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
    void end() override {}

private:
    QByteArray& m_out;
};

// Successive records are separated by commas, as in a JSON array.
class RecordJsonWriter : public RecordSink {
public:
    explicit RecordJsonWriter(QByteArray& out)
        : m_out(out)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
    void end() override;

private:
    QByteArray& m_out;
    bool m_first = true;
    // The names of the record so far: reserved ranges share one.
    std::vector<std::string> m_names;
    std::size_t m_nameCount = 0;
};
