/*
 * Turns a byte stream of JSON device objects into a DeviceSheet, and writes objects back one
 * compact object per line. readJsonSheet drops a UTF-8 byte order mark and walks the text itself.
 * It cuts out each top-level object, or each object inside a top-level array, by its brackets with
 * valueEnd. readObject parses that slice alone, unwraps console and listing envelopes and hands
 * each device to Flattener, which turns nested keys into dotted column names shared by all rows.
 * One LineCounter is moved forward through the text, so each row learns the line where its object
 * starts.
 */
#include "core/lorawan/bulk/JsonSheet.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {
// Holds the sheet it fills and a path-to-column index, so a dotted path met in any row maps to one
// column number for the whole sheet; one Flattener has to serve all rows of a sheet, or the index
// and sheet.columns would disagree.
class Flattener {
public:
    explicit Flattener(DeviceSheet& sheet)
        : m_sheet(sheet)
    {
    }

    Status addRow(const QJsonObject& object, int line)
    {
        // The limit is checked before flattening, so the row one past kMaxRows is refused with the
        // line where its object begins.
        if (m_sheet.rows.size() >= SheetLimits::kMaxRows)
            return Status::Fail(QStringLiteral("line %1: more than %2 devices").arg(line).arg(SheetLimits::kMaxRows));
        QList<std::pair<int, QString>> cells;
        // Errors from add carry no line; the line is put in front of them here.
        if (const Status added = add(object, QString(), cells); !added)
            return Status::Fail(QStringLiteral("line %1: %2").arg(line).arg(added.error));
        // Only the values present are kept, by column, so that wide files cost what they hold.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // columnOf and cells are parallel lists sorted by column: columnOf[i] is the sheet column
        // of cells[i], so fields met as columns 3 then 0 are stored as columnOf {0, 3}.
        SheetRow& row = m_sheet.rows.emplace_back();
        row.line = line;
        row.cells.reserve(cells.size());
        row.columnOf.reserve(cells.size());
        for (auto& [column, text] : cells) {
            row.columnOf << column;
            row.cells << std::move(text);
        }
        return Status::Ok();
    }

private:
    // Walks one object depth first, adding each key to prefix, so {"ids":{"dev_eui":"x"}} yields
    // the path ids.dev_eui; a failure inside a nested object stops the walk and is returned
    // unchanged.
    Status add(const QJsonObject& object, const QString& prefix, QList<std::pair<int, QString>>& cells)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString path = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
            const QJsonValue v = it.value();
            if (v.isObject()) {
                if (const Status added = add(v.toObject(), path, cells); !added)
                    return added;
                continue;
            }
            // Numbers keep 17 significant digits in the shorter of fixed or exponent form, so 868
            // becomes "868" and a double keeps its exact value as text.
            QString text;
            if (v.isString())
                text = v.toString();
            else if (v.isBool())
                text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (v.isDouble())
                text = QString::number(v.toDouble(), 'g', 17);
            else
                continue; // arrays and nulls carry nothing a device field could take
            // A path not seen in any earlier row takes the next column number; the cap counts
            // distinct paths across the whole sheet, not per row.
            int col = m_index.value(path, -1);
            if (col < 0) {
                if (m_sheet.columns.size() >= SheetLimits::kMaxColumns)
                    return Status::Fail(QStringLiteral("more than %1 different fields").arg(SheetLimits::kMaxColumns));
                col = static_cast<int>(m_sheet.columns.size());
                m_index.insert(path, col);
                m_sheet.columns << path;
            }
            cells.append({col, text});
        }
        return Status::Ok();
    }

    DeviceSheet& m_sheet;
    QHash<QString, int> m_index;
};

// The four JSON whitespace characters.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

qsizetype skipBlanks(const QByteArray& text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Just past the object or array that begins at `at`, found by its brackets
// outside strings; the text's end when it is not closed. Qt parses one whole
// document and has no stream reader: each object is cut out first and parsed
// alone, so a stream costs time in proportion to its size.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash inside a string skips the escaped character, so \" does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Braces and brackets are counted alike; whether their kinds match is left to the
            // parser, which sees the cut slice.
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    // An unclosed value runs to the end of the text, and parsing that slice then reports the
    // error.
    return text.size();
}

// Lines counted once, forward, as the reading goes on.
class LineCounter {
public:
    explicit LineCounter(const QByteArray& text)
        : m_text(text)
    {
    }
    // Offsets have to come in non-decreasing order: the count never goes back, so an earlier
    // offset gets the line already reached. Lines are 1-based: one plus the newlines before
    // offset.
    int at(qsizetype offset)
    {
        for (; m_counted < offset && m_counted < m_text.size(); ++m_counted)
            if (m_text[m_counted] == '\n')
                ++m_line;
        return m_line;
    }

private:
    // Held by reference, so the text has to outlive the counter.
    const QByteArray& m_text;
    qsizetype m_counted = 0;
    int m_line = 1;
};

// A console's template wraps the device as {"end_device": {...}}.
QJsonObject unwrapped(const QJsonObject& object)
{
    const QString wrapper = QStringLiteral("end_device");
    if (object.size() == 1 && object.contains(wrapper) && object.value(wrapper).isObject())
        return object.value(wrapper).toObject();
    return object;
}

// The object in text[from, to) with the line where it begins.
Status readObject(const QByteArray& text, qsizetype from, qsizetype to, LineCounter& lines, Flattener& rows)
{
    // Taken before parsing so the row's line is where the object starts; an error's line is
    // counted from from plus the parser's offset, which is relative to the slice.
    const int line = lines.at(from);
    QJsonParseError error;
    // fromRawData wraps the slice without copying its bytes.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(text.constData() + from, to - from),
                                                      &error);
    if (error.error != QJsonParseError::NoError)
        return Status::Fail(
            QStringLiteral("line %1: not valid JSON (%2)").arg(lines.at(from + error.offset)).arg(error.errorString()));
    if (!doc.isObject())
        return Status::Fail(QStringLiteral("line %1: not a device object").arg(line));
    const QJsonObject object = doc.object();
    // A listing's answer holds its devices under "end_devices".
    if (object.size() == 1 && object.value(QStringLiteral("end_devices")).isArray()) {
        // Every device of a listing gets the line where the listing object begins.
        for (const QJsonValue& v : object.value(QStringLiteral("end_devices")).toArray())
            if (const Status added = rows.addRow(unwrapped(v.toObject()), line); !added)
                return added;
        return Status::Ok();
    }
    return rows.addRow(unwrapped(object), line);
}
} // namespace

Status readJsonSheet(const QByteArray& bytes, DeviceSheet& sheet)
{
    // After the byte order mark is dropped, text is a local that the LineCounter refers to for the
    // rest of the call.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    Flattener rows(sheet);
    LineCounter lines(text);
    qsizetype at = skipBlanks(text, 0);
    // Top-level values may follow one another with only blanks between, such as the
    // one-object-per-line output of writeJsonObjects.
    while (at < text.size()) {
        if (text[at] == '{') {
            const qsizetype end = valueEnd(text, at);
            // A failure returns at once; rows added before it stay in sheet.
            if (const Status read = readObject(text, at, end, lines, rows); !read)
                return read;
            at = skipBlanks(text, end);
            continue;
        }
        if (text[at] != '[')
            return Status::Fail(
                QStringLiteral("line %1: not valid JSON (an object or array expected)").arg(lines.at(at)));
        // An array's objects each with their own line.
        at = skipBlanks(text, at + 1);
        // Commas are passed over wherever they stand between the array's elements.
        bool closed = false;
        while (at < text.size()) {
            if (text[at] == ']') {
                closed = true;
                at = skipBlanks(text, at + 1);
                break;
            }
            if (text[at] == ',') {
                at = skipBlanks(text, at + 1);
                continue;
            }
            if (text[at] != '{')
                return Status::Fail(QStringLiteral("line %1: not a device object").arg(lines.at(at)));
            const qsizetype end = valueEnd(text, at);
            if (const Status read = readObject(text, at, end, lines, rows); !read)
                return read;
            at = skipBlanks(text, end);
        }
        // Reaching the end of the text without a ] leaves closed false.
        if (!closed)
            return Status::Fail(QStringLiteral("line %1: not valid JSON (the array is not closed)").arg(lines.at(at)));
    }
    return Status::Ok();
}

// Each object is written compact and followed by a newline, which readJsonSheet reads back as
// separate top-level objects.
QByteArray writeJsonObjects(const QList<QJsonObject>& objects)
{
    QByteArray out;
    for (const QJsonObject& o : objects)
        out += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    return out;
}
