/*
 * Converts between tab-separated clipboard text and rows of cells. Parsing hands the UTF-8 bytes
 * to libcsv with a tab delimiter, and its callbacks fill a Reader; formatting writes tabs, quotes
 * and line ends directly.
 */
#include "core/common/TabSeparated.h"

#include <csv.h>

namespace {
// Shared by both callbacks through libcsv's user pointer; row gathers the current row's cells
// until the row ends.
struct Reader {
    CellBlock block;
    QStringList row;
};

void onField(void* data, size_t len, void* out)
{
    auto* r = static_cast<Reader*>(out);
    // A null field pointer gives an empty cell.
    r->row.append(data ? QString::fromUtf8(static_cast<const char*>(data), static_cast<qsizetype>(len)) : QString());
}

void onRowEnd(int, void* out)
{
    auto* r = static_cast<Reader*>(out);
    r->block.append(r->row);
    r->row.clear();
}

// Blanks are part of a cell's value: nothing is trimmed.
int noSpace(unsigned char) { return 0; }
} // namespace

CellBlock parseTabSeparated(const QString& text)
{
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
        return {};
    csv_set_delim(&parser, '\t');
    csv_set_space_func(&parser, noSpace);
    Reader reader;
    const QByteArray bytes = text.toUtf8();
    csv_parse(&parser, bytes.constData(), static_cast<size_t>(bytes.size()), onField, onRowEnd, &reader);
    // Delivers the last field and row when the text does not end with a line break.
    csv_fini(&parser, onField, onRowEnd, &reader);
    csv_free(&parser);
    return reader.block;
}

QString formatTabSeparated(const CellBlock& block)
{
    // Written by hand: libcsv's writer quotes every cell, and a spreadsheet
    // would then keep the quotes of plain values.
    QString out;
    for (const QStringList& row : block) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            QString cell = row.at(c);
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))
                || cell.contains(QLatin1Char('"'))) {
                // Inner quotes are doubled before wrapping: a"b becomes "a""b".
                cell.replace(QLatin1String("\""), QLatin1String("\"\""));
                cell = QLatin1Char('"') + cell + QLatin1Char('"');
            }
            out += cell;
        }
        // Every row ends with a line break, the last one included; an empty block gives empty
        // text.
        out += QLatin1Char('\n');
    }
    return out;
}
