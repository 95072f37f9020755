#include "Commands.h"

#include "core/image/ImageInspector.h"
#include "core/image/ImageReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {
bool readImage(const QString& path, QByteArray& bytes, QTextStream& err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << path << ": " << f.errorString() << "\n";
        return false;
    }
    bytes = f.readAll();
    return true;
}
} // namespace

int cmdInspect(const QStringList& args)
{
    QTextStream err(stderr);
    QStringList files = args;
    const bool json = files.removeAll(QStringLiteral("--json")) > 0;
    const bool withKeys = files.removeAll(QStringLiteral("--with-keys")) > 0;
    const bool badOption = std::any_of(files.begin(), files.end(),
                                       [](const QString& a) { return a.startsWith(QLatin1String("--")); });
    if (files.isEmpty() || files.size() > 2 || badOption) {
        err << "usage: kx48r21-cli inspect BANK1 [BANK2] [--json] [--with-keys]\n";
        return 2;
    }

    QByteArray bytes;
    if (!readImage(files[0], bytes, err))
        return 1;
    ParamBlock block;
    if (const Status st = Inspect_Bank1(bytes, block); !st) {
        err << st.error << "\n";
        return 1;
    }
    const QList<NamedRecord> bank1{describeParamBlock(block)};

    InspectedTables tables;
    QList<NamedRecord> bank2;
    const bool hasBank2 = files.size() == 2;
    if (hasBank2) {
        if (!readImage(files[1], bytes, err))
            return 1;
        if (const Status st = Inspect_Bank2(bytes, block.number(PF_TablesBase), tables); !st) {
            err << st.error << "\n";
            return 1;
        }
        bank2 = describeTables(tables, withKeys);
    }
    const QString conf = QString::fromLatin1(tables.conf);

    QTextStream out(stdout);
    if (json) {
        QJsonObject doc{{QStringLiteral("bank1"), recordsJson(bank1)}};
        if (hasBank2)
            doc.insert(QStringLiteral("bank2"), QJsonObject{{QStringLiteral("records"), recordsJson(bank2)},
                                                            {QStringLiteral("forwarderConfig"), conf}});
        out << QJsonDocument(doc).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const QString& line : recordsText(bank1))
        out << line << "\n";
    if (hasBank2) {
        for (const QString& line : recordsText(bank2))
            out << line << "\n";
        out << "[packet forwarder configuration] at "
            << tables.infos.Address_ConfFile - tables.infos.Address_DevList + kHeaderSize << "\n"
            << conf;
    }
    return 0;
}
