#include "core/lorawan/bulk/JsonSheet.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
class Flattener {
public:
    explicit Flattener(DeviceSheet& sheet)
        : m_sheet(sheet)
    {
    }

    void addRow(const QJsonObject& object, int line)
    {
        SheetRow row{line, QStringList(m_sheet.columns.size())};
        add(object, QString(), row);
        m_sheet.rows << row;
    }
    void finish()
    {
        for (SheetRow& r : m_sheet.rows)
            r.cells.resize(m_sheet.columns.size());
    }

private:
    void add(const QJsonObject& object, const QString& prefix, SheetRow& row)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString path = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
            const QJsonValue v = it.value();
            if (v.isObject()) {
                add(v.toObject(), path, row);
                continue;
            }
            QString text;
            if (v.isString())
                text = v.toString();
            else if (v.isBool())
                text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (v.isDouble())
                text = QString::number(v.toDouble(), 'g', 17);
            else
                continue; // arrays and nulls carry nothing a device field could take
            int col = m_index.value(path, -1);
            if (col < 0) {
                col = static_cast<int>(m_sheet.columns.size());
                m_index.insert(path, col);
                m_sheet.columns << path;
            }
            if (row.cells.size() <= col)
                row.cells.resize(col + 1);
            row.cells[col] = text;
        }
    }

    DeviceSheet& m_sheet;
    QHash<QString, int> m_index;
};

qsizetype skipBlanks(const QByteArray& text, qsizetype at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at;
}

int lineAt(const QByteArray& text, qsizetype at, qsizetype& countedTo, int& line)
{
    for (; countedTo < at; ++countedTo)
        if (text[countedTo] == '\n')
            ++line;
    return line;
}
} // namespace

Status readJsonSheet(const QByteArray& bytes, DeviceSheet& sheet)
{
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    Flattener rows(sheet);
    qsizetype countedTo = 0;
    int line = 1;
    qsizetype at = skipBlanks(text, 0);
    while (at < text.size()) {
        const int objectLine = lineAt(text, at, countedTo, line);
        // Qt reads one document; the rest of a stream shows up as "garbage at
        // the end", whose offset is where the next object starts.
        QJsonParseError error;
        const QByteArray rest = text.mid(at);
        QJsonDocument doc = QJsonDocument::fromJson(rest, &error);
        qsizetype used = rest.size();
        if (error.error == QJsonParseError::GarbageAtEnd) {
            used = error.offset;
            doc = QJsonDocument::fromJson(rest.left(used), &error);
        }
        if (error.error != QJsonParseError::NoError) {
            const int where = lineAt(text, at + error.offset, countedTo, line);
            return Status::Fail(QStringLiteral("line %1: not valid JSON (%2)").arg(where).arg(error.errorString()));
        }
        if (doc.isObject()) {
            rows.addRow(doc.object(), objectLine);
        } else {
            for (const QJsonValue& v : doc.array())
                if (v.isObject())
                    rows.addRow(v.toObject(), objectLine);
        }
        at = skipBlanks(text, at + used);
    }
    rows.finish();
    return Status::Ok();
}

QByteArray writeJsonObjects(const QList<QJsonObject>& objects)
{
    QByteArray out;
    for (const QJsonObject& o : objects)
        out += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    return out;
}
