#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The text and JSON forms of inspected records, appended to `out` as UTF-8
// as the fields arrive. Between begin() and end() `out` may end in room not
// yet written: read it after end().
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
    // The names of the records so far, by place in the record.
    struct Place {
        std::string name;
        std::string json;   // the comma, the name as a JSON string and the colon; empty: written the slow way
        bool again = false; // an earlier place of the record has the same name
    };
    std::vector<Place> m_places;
    std::size_t m_fields = 0; // of this record
    bool m_asBefore = true;   // this record's names so far are those of m_places
};
