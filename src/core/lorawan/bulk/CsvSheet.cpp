#include "core/lorawan/bulk/CsvSheet.h"

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";

char detectSeparator(const QByteArray& text)
{
    const QByteArray heading = text.left(text.indexOf('\n'));
    char best = ';';
    qsizetype most = 0;
    for (char c : {';', ',', '\t'}) {
        const qsizetype n = heading.count(c);
        if (n > most) {
            best = c;
            most = n;
        }
    }
    return best;
}

// libcsv reports fields and record ends; this collects them with the line
// where each record begins, which libcsv does not track.
struct Collector {
    QList<SheetRow> records;
    QStringList fields;
    int recordLine = 0;
    bool inRecord = false;
    // Columns repeat their value row after row (flags, methods, classes, time-outs):
    // a cell equal to the one above shares its text instead of a new copy.
    // Per column, the bytes of the cell in the last record that had it.
    std::vector<std::string> above;
    bool tooWide = false; // a record with more fields than a sheet may have

    static void onField(void* data, size_t len, void* self)
    {
        auto* c = static_cast<Collector*>(self);
        const char* bytes = static_cast<const char*>(data);
        const size_t column = static_cast<size_t>(c->fields.size());
        if (column >= static_cast<size_t>(SheetLimits::kMaxColumns)) {
            c->tooWide = true;
            return;
        }
        if (column >= c->above.size())
            c->above.resize(column + 1);
        std::string& raw = c->above[column];
        if (raw.size() == len && (len == 0 || std::memcmp(raw.data(), bytes, len) == 0)) {
            // The same bytes; shared only when they were the record right above.
            if (!c->records.isEmpty() && c->records.constLast().cells.size() > c->fields.size()) {
                c->fields << c->records.constLast().cells.at(c->fields.size());
                return;
            }
        } else {
            raw.assign(bytes, len);
        }
        c->fields << QString::fromUtf8(bytes, static_cast<qsizetype>(len));
    }
    static void onRecord(int, void* self)
    {
        auto* c = static_cast<Collector*>(self);
        c->records.append({c->recordLine, std::move(c->fields), {}});
        c->fields = QStringList();
        c->fields.reserve(c->records.last().cells.size());
        c->inRecord = false;
    }
};

bool blankLine(QByteArrayView line, char separator)
{
    return std::all_of(line.begin(), line.end(), [separator](char c) {
        return c == ' ' || c == '\r' || c == '\n' || (c == '\t' && separator != '\t');
    });
}

bool emptyRecord(const QStringList& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString& s) { return QStringView(s).trimmed().isEmpty(); });
}
} // namespace

Status readCsvSheet(const QByteArray& bytes, DeviceSheet& sheet)
{
    const QByteArray text = bytes.startsWith(kBom) ? bytes.mid(3) : bytes;
    const char separator = detectSeparator(text);

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return Status::Fail(QStringLiteral("Out of memory"));
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    Collector c;
    Status result;
    int line = 0;
    // Fed one line at a time, so that a parse error and each record know their line.
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView chunk(text.constData() + from, end - from);
        from = end;
        ++line;
        if (!c.inRecord && !blankLine(chunk, separator)) {
            c.inRecord = true;
            c.recordLine = line;
        }
        const size_t len = static_cast<size_t>(chunk.size());
        if (csv_parse(&parser, chunk.data(), len, Collector::onField, Collector::onRecord, &c) != len) {
            result = Status::Fail(QStringLiteral("line %1: not valid CSV (a quote out of place)").arg(line));
            break;
        }
        if (c.tooWide) {
            result = Status::Fail(
                QStringLiteral("line %1: more than %2 columns").arg(c.recordLine).arg(SheetLimits::kMaxColumns));
            break;
        }
        // The heading is a record too.
        if (c.records.size() > SheetLimits::kMaxRows + 1) {
            result = Status::Fail(QStringLiteral("more than %1 rows").arg(SheetLimits::kMaxRows));
            break;
        }
    }
    if (result && !c.tooWide && csv_fini(&parser, Collector::onField, Collector::onRecord, &c) != 0)
        result = Status::Fail(
            QStringLiteral("line %1: not valid CSV (a quoted value is not closed)").arg(c.recordLine));
    csv_free(&parser);
    if (!result)
        return result;

    c.records.removeIf([](const SheetRow& r) { return emptyRecord(r.cells); });
    if (c.records.isEmpty())
        return Status::Fail(QStringLiteral("no heading row"));
    sheet.columns = c.records.takeFirst().cells;
    for (QString& h : sheet.columns)
        h = h.trimmed();
    sheet.rows = std::move(c.records);
    return Status::Ok();
}

QByteArray writeCsvRecords(const QList<QStringList>& records)
{
    // libcsv's writer quotes every field; readers of our lists expect plain
    // values where nothing needs quoting, so the few rules are written here.
    QByteArray out;
    for (const QStringList& record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += ';';
            const QString& v = record.at(i);
            const bool quote = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"'))
                               || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'))
                               || v != v.trimmed(); // edge blanks are trimmed on reading
            if (quote) {
                QString q = v;
                q.replace(QLatin1Char('"'), QLatin1String("\"\""));
                out += '"' + q.toUtf8() + '"';
            } else {
                out += v.toUtf8();
            }
        }
        out += "\r\n";
    }
    return out;
}
