#include "core/common/XmlFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"

#include <QByteArrayView>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>
#include <utility>

namespace {
// A file's text in memory from pugixml's own allocator, which a document can take over.
class PugiBuffer {
public:
    PugiBuffer() = default;
    PugiBuffer(const PugiBuffer&) = delete;
    PugiBuffer& operator=(const PugiBuffer&) = delete;
    ~PugiBuffer()
    {
        if (m_data)
            pugi::get_memory_deallocation_function()(m_data);
    }

    char* resize(qsizetype size)
    {
        auto* bigger = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<size_t>(size)));
        if (!bigger)
            throw std::bad_alloc();
        if (m_data) {
            std::memcpy(bigger, m_data, static_cast<size_t>(std::min(m_size, size)));
            pugi::get_memory_deallocation_function()(m_data);
        }
        m_data = bigger;
        m_size = size;
        return m_data;
    }
    char* data() const { return m_data; }
    char* release() { return std::exchange(m_data, nullptr); }

private:
    char* m_data = nullptr;
    qsizetype m_size = 0;
};
} // namespace

Status loadXmlFile(const QString& path, pugi::xml_document& doc, unsigned options)
{
    // Read straight into memory the document takes over, so that it is parsed
    // where it lies instead of copied first.
    PugiBuffer buffer;
    qsizetype size = 0;
    if (const Status read = readRegularFile(
            path, [&buffer](qsizetype n) { return buffer.resize(n); }, size);
        !read)
        return read;
    // Asked before parsing: the parser rewrites the text in place.
    const bool plain = plainUtf8(QByteArrayView(buffer.data(), size));
    const pugi::xml_parse_result r = doc.load_buffer_inplace_own(buffer.release(), static_cast<size_t>(size), options);
    if (!r)
        return Status::Fail(QStringLiteral("%1: %2 at offset %3")
                                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(r.description()))
                                .arg(r.offset));
    return plain ? Status::Ok() : checkUtf8Text(doc, path);
}

Status loadProjectXmlFile(const QString& path, pugi::xml_document& doc, bool& present, unsigned options)
{
    present = fileKind(path) != FileKind::Missing;
    return present ? loadXmlFile(path, doc, options) : Status::Ok();
}

bool plainUtf8(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Project files are mostly ASCII: whole words are passed over up to the first other byte.
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            break;
        p += 8;
    }
    if (!QByteArrayView(p, end - p).isValidUtf8())
        return false;
    // A character reference can name a code point that UTF-8 cannot carry.
    for (const char* a = bytes.data(); (a = static_cast<const char*>(std::memchr(a, '&', size_t(end - a)))); ++a)
        if (a + 1 < end && a[1] == '#')
            return false;
    return true;
}

namespace {
bool validText(const char* text)
{
    const char* p = text;
    while (static_cast<unsigned char>(*p) - 1u < 0x7Fu)
        ++p;
    return !*p || QByteArrayView(p, static_cast<qsizetype>(std::strlen(p))).isValidUtf8();
}

// "Par_Gen/Ethernet_IP4" or "LoRaWAN_Gateway/LoRaWAN_Devices_List/LoRaWAN_Device[3]":
// where a value is, by element names and, among equal names, the 1-based position.
QString elementPath(pugi::xml_node e)
{
    QStringList parts;
    for (; e && e.type() == pugi::node_element; e = e.parent()) {
        // The innermost levels say where; a document nested without end would
        // otherwise give a message as long as itself.
        if (parts.size() == 16) {
            parts.prepend(QStringLiteral("..."));
            break;
        }
        int position = 0;
        int count = 0;
        for (pugi::xml_node s = e.parent().first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element || std::strcmp(s.name(), e.name()) != 0)
                continue;
            ++count;
            if (s == e)
                position = count;
        }
        QString part = QString::fromUtf8(e.name());
        if (count > 1)
            part += QStringLiteral("[%1]").arg(position);
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}
} // namespace

Status checkUtf8Text(const pugi::xml_document& doc, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& what) {
        return Status::Fail(QStringLiteral("%1: %2 holds text that is not valid UTF-8").arg(file, what));
    };
    // Walked without recursion: a document can be nested deeper than the stack allows.
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            if (!validText(n.name()))
                return refuse(QStringLiteral("the name of the element %1").arg(elementPath(n)));
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (!validText(a.name()) || !validText(a.value()))
                    return refuse(QStringLiteral("the attribute \"%1\" of the element %2")
                                      .arg(QString::fromUtf8(a.name()), elementPath(n)));
        } else if (!validText(n.value())) {
            const pugi::xml_node owner = n.parent();
            return refuse(owner.type() == pugi::node_element ? QStringLiteral("the element %1").arg(elementPath(owner))
                                                             : QStringLiteral("a comment or instruction"));
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return Status::Ok();
}

QByteArray xmlToBytes(const pugi::xml_document& doc)
{
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(text.str());
}

Status saveXmlFile(const QString& path, const pugi::xml_document& doc)
{
    return writeFileAtomically(path, xmlToBytes(doc));
}

pugi::xml_node firstElement(const pugi::xml_document& doc)
{
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return {};
}

qsizetype elementChildCount(pugi::xml_node parent)
{
    qsizetype n = 0;
    for (pugi::xml_node x = parent.first_child(); x; x = x.next_sibling())
        n += x.type() == pugi::node_element;
    return n;
}
