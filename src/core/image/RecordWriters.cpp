/*
 * Renders inspected records as text or JSON, one field at a time, into the string held by a
 * TextPieces. Both writers append to m_out, a reference to pieces.text(). Each record's end()
 * calls mayFlush so that record's text can go out. Calls for each record come as begin, then the
 * fields, then end.
 */
#include "core/image/RecordWriters.h"

#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"

#include <QString>

#include <algorithm>

namespace {
QString qstring(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
} // namespace

RecordWriter::RecordWriter(TextPieces& pieces)
    : m_pieces(pieces)
    , m_out(pieces.text())
{
}

void RecordWriter::end() { m_pieces.mayFlush(); }

void RecordTextWriter::begin(std::string_view title, int offset)
{
    m_out += '[';
    m_out += title;
    m_out += "] at ";
    appendNumber(m_out, offset);
    m_out += '\n';
}

void RecordTextWriter::field(std::string_view name, int offset, std::string_view value)
{
    // "  %5d ", or blanks for a meaning drawn from other fields.
    if (offset < 0) {
        m_out += "        ";
    } else {
        std::string number;
        appendNumber(number, offset);
        m_out += "  ";
        // Numbers right-align in five columns: offset 42 gives two blanks, three blanks of
        // padding, "42" and a blank. Numbers of six digits or more widen the column.
        m_out.append(number.size() < 5 ? 5 - number.size() : 0, ' ');
        m_out += number;
        m_out += ' ';
    }
    m_out += name;
    m_out += ": ";
    m_out += value;
    m_out += '\n';
}

void RecordJsonWriter::begin(std::string_view title, int offset)
{
    m_out += m_first ? "{\"record\":" : ",{\"record\":";
    m_first = false;
    m_names.clear();
    appendJsonString(m_out, qstring(title));
    m_out += ",\"offset\":";
    appendNumber(m_out, offset);
    m_out += ",\"fields\":{";
}

void RecordJsonWriter::field(std::string_view name, int offset, std::string_view value)
{
    if (!m_names.empty())
        m_out += ',';
    // Reserved ranges share a name; their offset tells them apart.
    const bool again = std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    m_names.emplace_back(name);
    appendJsonString(m_out, again ? qstring(name) + QLatin1Char(' ') + QString::number(offset) : qstring(name));
    m_out += ':';
    appendJsonString(m_out, qstring(value));
}

void RecordJsonWriter::end()
{
    m_out += "}}";
    RecordWriter::end();
}
