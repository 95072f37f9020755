#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/common/FileRead.h"
#include "core/common/JsonText.h"
#include "core/image/ImageInspector.h"
#include "core/image/ImageReport.h"

#include <QTextStream>

namespace {
// A FIFO, device or folder given as an image is refused, never waited on; a
// file larger than any image of its bank is refused unread.
bool readImage(const QString& path, qint64 maxBytes, QByteArray& bytes, QTextStream& err)
{
    if (const Status read = readRegularFile(path, bytes, maxBytes); !read) {
        err << read.error << "\n";
        return false;
    }
    return true;
}

// A record writer that hands the output on after each record.
template <class Writer>
class Flushing final : public Writer {
public:
    explicit Flushing(cli::Output& out)
        : Writer(out.buffer())
        , m_output(out)
    {
    }
    void end() override
    {
        Writer::end();
        m_output.flushWhenFull();
    }

private:
    cli::Output& m_output;
};

QByteArray jsonString(const QString& text)
{
    QByteArray out;
    appendJsonString(out, text);
    return out;
}
} // namespace

int cmdInspect(const QStringList& args)
{
    QTextStream err(stderr);
    cli::ParsedArguments a;
    if (!cli::parseCommandArguments("inspect", args, {{"--json", false}, {"--with-keys", false}}, a))
        return cli::kExitUsage;
    const QStringList& files = a.positional;
    if (files.isEmpty() || files.size() > 2)
        return cli::usageError("inspect");
    const bool json = a.has(QStringLiteral("--json"));
    const bool withKeys = a.has(QStringLiteral("--with-keys"));

    // Both images are checked before anything is printed.
    QByteArray bytes;
    if (!readImage(files[0], kBank1MaxBytes, bytes, err))
        return 1;
    ParamBlock block;
    if (const Status st = Inspect_Bank1(bytes, block); !st) {
        err << st.error << "\n";
        return 1;
    }
    InspectedTables tables;
    const bool hasBank2 = files.size() == 2;
    if (hasBank2) {
        if (!readImage(files[1], kBank2MaxBytes, bytes, err))
            return 1;
        if (const Status st = Inspect_Bank2(bytes, block.number(PF_TablesBase), tables); !st) {
            err << st.error << "\n";
            return 1;
        }
    }
    const NamedRecord bank1 = describeParamBlock(block);
    const QString conf = QString::fromLatin1(tables.conf);

    cli::Output out;
    if (json) {
        out << "{\"bank1\":[" << recordJson(bank1) << "]";
        if (hasBank2) {
            out << ",\"bank2\":{\"records\":[";
            Flushing<RecordJsonWriter> writer(out);
            describeTables(tables, withKeys, writer);
            out << "],\"forwarderConfig\":" << jsonString(conf) << "}";
        }
        out << "}\n";
        return out.finish("inspect");
    }
    out << recordText(bank1);
    if (hasBank2) {
        Flushing<RecordTextWriter> writer(out);
        describeTables(tables, withKeys, writer);
        out << QStringLiteral("[packet forwarder configuration] at %1\n")
                   .arg(tables.infos.Address_ConfFile - tables.infos.Address_DevList + kHeaderSize)
            << conf;
    }
    return out.finish("inspect");
}
