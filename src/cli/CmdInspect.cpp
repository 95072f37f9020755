#include "CliCommon.h"
#include "Commands.h"

#include "core/common/FileRead.h"
#include "core/common/JsonText.h"
#include "core/image/ImageInspector.h"
#include "core/image/ImageReport.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {
// A FIFO, device or folder given as an image is refused, never waited on.
bool readImage(const QString& path, QByteArray& bytes, QTextStream& err)
{
    if (const Status read = readRegularFile(path, bytes); !read) {
        err << read.error << "\n";
        return false;
    }
    return true;
}

// Output collected in a buffer and written in large pieces: a full image
// gives several megabytes of text.
class Output {
public:
    ~Output() { flush(); }
    Output& operator<<(const QByteArray& bytes)
    {
        m_buffer += bytes;
        flushWhenFull();
        return *this;
    }
    Output& operator<<(const QString& text) { return *this << text.toUtf8(); }
    Output& operator<<(const char* text) { return *this << QByteArray(text); }
    // Where record writers append.
    QByteArray& buffer() { return m_buffer; }
    void flushWhenFull()
    {
        if (m_buffer.size() > (1 << 16))
            flush();
    }
    void flush()
    {
        std::fwrite(m_buffer.constData(), 1, static_cast<size_t>(m_buffer.size()), stdout);
        m_buffer.resize(0); // keeps the memory for the next piece
    }

private:
    QByteArray m_buffer;
};

// A record writer that hands the output on after each record.
template <class Writer>
class Flushing final : public Writer {
public:
    explicit Flushing(Output& out)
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
    Output& m_output;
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
    QStringList files = args;
    const bool json = files.removeAll(QStringLiteral("--json")) > 0;
    const bool withKeys = files.removeAll(QStringLiteral("--with-keys")) > 0;
    const bool badOption = std::any_of(files.begin(), files.end(),
                                       [](const QString& a) { return a.startsWith(QLatin1String("--")); });
    if (files.isEmpty() || files.size() > 2 || badOption)
        return cli::usageError("inspect");

    // Both images are checked before anything is printed.
    QByteArray bytes;
    if (!readImage(files[0], bytes, err))
        return 1;
    ParamBlock block;
    if (const Status st = Inspect_Bank1(bytes, block); !st) {
        err << st.error << "\n";
        return 1;
    }
    InspectedTables tables;
    const bool hasBank2 = files.size() == 2;
    if (hasBank2) {
        if (!readImage(files[1], bytes, err))
            return 1;
        if (const Status st = Inspect_Bank2(bytes, block.number(PF_TablesBase), tables); !st) {
            err << st.error << "\n";
            return 1;
        }
    }
    const NamedRecord bank1 = describeParamBlock(block);
    const QString conf = QString::fromLatin1(tables.conf);

    Output out;
    if (json) {
        out << "{\"bank1\":[" << recordJson(bank1) << "]";
        if (hasBank2) {
            out << ",\"bank2\":{\"records\":[";
            Flushing<RecordJsonWriter> writer(out);
            describeTables(tables, withKeys, writer);
            out << "],\"forwarderConfig\":" << jsonString(conf) << "}";
        }
        out << "}\n";
        return 0;
    }
    out << recordText(bank1);
    if (hasBank2) {
        Flushing<RecordTextWriter> writer(out);
        describeTables(tables, withKeys, writer);
        out << QStringLiteral("[packet forwarder configuration] at %1\n")
                   .arg(tables.infos.Address_ConfFile - tables.infos.Address_DevList + kHeaderSize)
            << conf;
    }
    return 0;
}
