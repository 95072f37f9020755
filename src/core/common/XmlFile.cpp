#include "core/common/XmlFile.h"

#include "core/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

struct DeviceWriter : pugi::xml_writer {
    explicit DeviceWriter(QIODevice& out) : out(out) {}
    void write(const void* data, size_t size) override
    {
        ok = ok && out.write(static_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
    }
    QIODevice& out;
    bool ok = true;
};
} // namespace

Status loadXmlFile(const QString& path, pugi::xml_document& doc, unsigned options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Fail(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options);
    if (!r)
        return Status::Fail(QStringLiteral("%1: %2 at offset %3")
                                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(r.description()))
                                .arg(r.offset));
    return Status::Ok();
}

QByteArray xmlToBytes(const pugi::xml_document& doc)
{
    ByteWriter w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.bytes;
}

Status saveXmlFile(const QString& path, const pugi::xml_document& doc)
{
    // Streamed: pugixml writes in blocks, so the text is never held whole.
    return writeFileAtomically(path, [&doc](QIODevice& out) {
        DeviceWriter w(out);
        doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        return w.ok;
    });
}

pugi::xml_node firstElement(const pugi::xml_document& doc)
{
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return {};
}
