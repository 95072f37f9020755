#include "core/image/RecordWriters.h"

#include "core/common/JsonText.h"

#include <QString>

#include <algorithm>

namespace {
QString qstring(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QByteArrayView bytes(std::string_view s) { return QByteArrayView(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

void RecordTextWriter::begin(std::string_view title, int offset)
{
    m_out += '[';
    m_out += bytes(title);
    m_out += "] at ";
    m_out += QByteArray::number(offset);
    m_out += '\n';
}

void RecordTextWriter::field(std::string_view name, int offset, std::string_view value)
{
    // "  %5d ", or blanks for a meaning drawn from other fields.
    m_out += offset < 0 ? QByteArray("        ") : "  " + QByteArray::number(offset).rightJustified(5) + ' ';
    m_out += bytes(name);
    m_out += ": ";
    m_out += bytes(value);
    m_out += '\n';
}

void RecordJsonWriter::begin(std::string_view title, int offset)
{
    m_out += m_first ? "{\"record\":" : ",{\"record\":";
    m_first = false;
    m_names.clear();
    appendJsonString(m_out, qstring(title));
    m_out += ",\"offset\":";
    m_out += QByteArray::number(offset);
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

void RecordJsonWriter::end() { m_out += "}}"; }
