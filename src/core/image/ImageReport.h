#pragma once

#include "core/image/ImageInspector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
// can be written out without a string per field. Texts are UTF-8; a name lasts
// until end(), a title or value only for the call. `offset` is -1 for a
// meaning drawn from other fields.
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

// The same two forms appended to `out` as UTF-8 as the fields arrive. Between
// begin() and end() `out` may end in room not yet written: read it after end().
class RecordWriter : public RecordSink {
public:
    void end() override;

protected:
    explicit RecordWriter(QByteArray& out)
        : m_out(out)
    {
    }
    // Writing goes on at the end of `out`, as it is now.
    void resume() { m_used = m_out.size(); }
    // Where `n` more bytes can be written; wrote() passes what was.
    char* room(std::size_t n);
    void wrote(const char* end) { m_used = end - m_out.constData(); }
    void settle() { m_out.resize(m_used); }

    QByteArray& m_out;

private:
    qsizetype m_used = 0;
};

class RecordTextWriter : public RecordWriter {
public:
    explicit RecordTextWriter(QByteArray& out)
        : RecordWriter(out)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
};

// Successive records are separated by commas, as in a JSON array.
class RecordJsonWriter : public RecordWriter {
public:
    explicit RecordJsonWriter(QByteArray& out)
        : RecordWriter(out)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
    void end() override;

private:
    // `before`, then `text` through the JSON classes, for text beyond ASCII;
    // what is written so far is settled first.
    void appendSlowly(std::string_view before, std::string_view text);

    bool m_first = true;
    std::vector<std::string_view> m_names; // of the record so far: reserved ranges share one
};
