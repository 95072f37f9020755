#pragma once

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

class TextPieces;

// The text and JSON forms of inspected records, appended to `pieces` as UTF-8
// as the fields arrive; each record's end lets them go out.
class RecordWriter : public RecordSink {
public:
    void end() override;

protected:
    explicit RecordWriter(TextPieces& pieces);

    TextPieces& m_pieces;
    std::string& m_out;
};

class RecordTextWriter : public RecordWriter {
public:
    explicit RecordTextWriter(TextPieces& pieces)
        : RecordWriter(pieces)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
};

// Successive records are separated by commas, as in a JSON array.
class RecordJsonWriter : public RecordWriter {
public:
    explicit RecordJsonWriter(TextPieces& pieces)
        : RecordWriter(pieces)
    {
    }
    void begin(std::string_view title, int offset) override;
    void field(std::string_view name, int offset, std::string_view value) override;
    void end() override;

private:
    bool m_first = true;
    std::vector<std::string> m_names; // of this record's fields so far
};
