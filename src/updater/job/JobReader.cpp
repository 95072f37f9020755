/*
 * Turns a job XML file into a TransferJob in stages: loadJob checks the file and its root,
 * readHeader and readOperations take values through Checker objects, and checkFit checks where
 * each device's files land. A Checker keeps only the first fault, and every later getter returns
 * zero or empty, so reading can go on without tests after each value. The checkers for Protections
 * and for each Operation copy their fault back into the outer one, which then stops further
 * reading. The caller's job is replaced only when every stage has passed.
 */
#include "updater/job/JobReader.h"

#include "core/common/FileRead.h"
#include "core/common/IntConv.h"
#include "core/common/XmlFile.h"
#include "core/update/JobFileNames.h"
#include "core/update/MemoryFit.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {
namespace jx = jobxml;

// Collects the first fault; every getter returns a harmless value after it.
class Checker {
public:
    // `where` is put before "element" in each message, for example "operation 2: ".
    Checker(pugi::xml_node parent, QString where)
        : m_parent(parent)
        , m_where(std::move(where))
    {
    }

    // A reference, so a nested checker's fault can be copied into this one.
    QString& error() { return m_error; }

    // Once any fault is recorded this returns false, even when the element is present.
    bool has(const char* name)
    {
        if (m_error.isEmpty() && !m_parent.child(name))
            fail(name, QStringLiteral("is missing"));
        return m_error.isEmpty();
    }
    QString text(const char* name) { return has(name) ? xmlText(m_parent.child(name)).trimmed() : QString(); }
    uint32_t number(const char* name, uint32_t max = 0xFFFFFFFFu)
    {
        const QString t = text(name);
        if (!m_error.isEmpty())
            return 0;
        int32_t v = 0;
        // A minus sign is refused outright, since the cast to uint32_t would turn a negative value
        // into a large one; `max` is 65535 for ports and 255 for one-byte fields.
        if (!TryStrToInt(t, v) || t.contains(QLatin1Char('-')) || uint32_t(v) > max) {
            fail(name, QStringLiteral("is not a valid number: \"%1\"").arg(t));
            return 0;
        }
        return uint32_t(v);
    }
    quint16 port(const char* name)
    {
        // After an earlier fault, number gives 0 without a new fault, and the zero check is
        // skipped, so only the first fault is kept.
        const uint32_t v = number(name, 65535);
        if (m_error.isEmpty() && v == 0)
            fail(name, QStringLiteral("is not a valid port: \"0\""));
        return quint16(v);
    }
    // Flags are "0" or "1"; an empty flag counts as not given.
    bool flag(const char* name, bool whenEmpty = false)
    {
        // After an earlier fault, text is empty and whenEmpty is returned. A text such as "yes"
        // records a fault and gives false.
        const QString t = text(name);
        if (t.isEmpty())
            return whenEmpty;
        if (t != QLatin1String("0") && t != QLatin1String("1"))
            fail(name, QStringLiteral("must be \"0\" or \"1\", not \"%1\"").arg(t));
        return t == QLatin1String("1");
    }
    QString address(const char* name, bool allowEmpty)
    {
        const QString t = text(name);
        // allowEmpty lets an operation leave its address empty to mean the job's. An invalid text
        // gives an empty string, because canonicalIPv4 returns empty then.
        if (m_error.isEmpty() && !(allowEmpty && t.isEmpty()) && !isValidIPv4(t))
            fail(name, QStringLiteral("is not a valid IPv4 address: \"%1\"").arg(t));
        return canonicalIPv4(t);
    }
    QByteArray bytes(const char* name)
    {
        // "1, 2,255" gives three bytes; a part such as "256" or "a" records a fault and gives an
        // empty array. After an earlier fault, text is empty, so nothing is parsed.
        const QString t = text(name);
        QByteArray out;
        if (t.isEmpty())
            return out;
        for (const QString& part : t.split(QLatin1Char(','))) {
            int32_t v = 0;
            if (!TryStrToInt(part.trimmed(), v) || v < 0 || v > 255) {
                fail(name, QStringLiteral("is not a list of byte values: \"%1\"").arg(t));
                return {};
            }
            out.append(char(v));
        }
        if (out.size() > 255)
            fail(name, QStringLiteral("holds more than 255 bytes"));
        return out;
    }
    void fail(const char* name, const QString& what)
    {
        // Messages read like "operation 1: element X is missing"; any later call is ignored.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1element %2 %3").arg(m_where, QLatin1String(name), what);
    }

private:
    pugi::xml_node m_parent;
    QString m_where;
    QString m_error;
};

// A relative name is resolved against the job's folder, and the absolute path is written back into
// `name`; the size check in readOperation and checkFit both rely on it.
QString checkFile(const QString& jobFolder, QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("names no file");
    QFileInfo info(name);
    if (info.isRelative())
        info = QFileInfo(QDir(jobFolder), name);
    name = info.absoluteFilePath();
    if (!info.exists())
        return QStringLiteral("names a file that does not exist: %1").arg(QDir::toNativeSeparators(name));
    if (!info.isFile())
        return QStringLiteral("names something that is not a file: %1").arg(QDir::toNativeSeparators(name));
    if (info.size() == 0)
        return QStringLiteral("names an empty file: %1").arg(QDir::toNativeSeparators(name));
    return {};
}

// The document's root, when the file can be read and is a job file at all.
QString loadJob(const QString& path, pugi::xml_document& doc, pugi::xml_node& root)
{
    // Existence is tested first for a plain message. For anything that is not a regular file,
    // loadXmlFile's own error is passed on unchanged.
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file does not exist");
    if (const Status s = loadXmlFile(path, doc); !s)
        return fileKind(path) == FileKind::Regular ? QStringLiteral("not well-formed XML (%1)").arg(s.error) : s.error;
    root = firstElement(doc);
    if (QLatin1String(root.name()) != QLatin1String(jx::Root))
        return QStringLiteral("the root element is \"%1\", not %2")
            .arg(QString::fromUtf8(root.name()), QLatin1String(jx::Root));
    return {};
}

// The elements before the operations.
void readHeader(pugi::xml_node root, Checker& c, TransferJob& j)
{
    j.version = c.text(jx::Version);
    // The version must equal kFormatVersion exactly; any other text refuses the job.
    if (c.error().isEmpty() && j.version != QLatin1String(jx::kFormatVersion))
        c.fail(jx::Version, QStringLiteral("holds \"%1\"; this updater reads version %2")
                                .arg(j.version, QLatin1String(jx::kFormatVersion)));
    j.title = c.text(jx::Title);
    j.ipAddress = c.address(jx::IP_Address_Dev, false);
    j.applicationPort = c.port(jx::Application_Port);
    j.bootPort = c.port(jx::Boot_Port);
    j.bootPortSec = c.port(jx::Boot_Port_Sec);
    j.addressProtection = c.number(jx::Address_Protection);
    // Skipped when an earlier fault exists, because has returns false then; otherwise c has no
    // fault, so copying p's error back loses nothing.
    if (c.has(jx::Protections)) {
        Checker p(root.child(jx::Protections), QStringLiteral("Protections: "));
        j.protection = p.number(jx::Protection);
        c.error() = p.error();
    }
}

// One operation, its file looked up from `jobFolder`; the first fault in `e`.
TransferOperation readOperation(Checker& e, const QString& jobFolder)
{
    // Checks every listed element first, so a missing element is reported before any bad value, in
    // the list's order.
    for (const char* name : jx::kOperationElements)
        e.has(name);
    TransferOperation op;
    op.protectionEnabled = e.flag(jx::Ope_Protection_Enabled, true);
    op.goToBootBefore = e.flag(jx::Ope_GoToBoot_Before);
    op.goToAppBefore = e.flag(jx::Ope_GoToApp_Before);
    op.ipAddress = e.address(jx::Ope_IP_Address, true);
    op.port = e.port(jx::Ope_Port);
    op.portSec = e.port(jx::Ope_Port_Sec);
    op.eraseMemory = e.flag(jx::Ope_Erase_Memory);
    op.fileName = e.text(jx::Ope_FileName);
    op.startAddress = e.number(jx::Ope_Start_Address);
    op.memoryType = uint8_t(e.number(jx::Ope_Memory_Type, 255));
    op.bankType = uint8_t(e.number(jx::Ope_Bank_Type, 255));
    op.readBack = e.flag(jx::Ope_Read_Back);
    op.writeCss = e.flag(jx::Ope_Write_CSS);
    op.addressCss = e.number(jx::Ope_Address_CSS);
    op.commandCss = uint8_t(e.number(jx::Ope_Command_CSS, 255));
    op.writeInternalData = e.flag(jx::Ope_Write_Internal_Data);
    op.widAddress = e.number(jx::Ope_WID_Address);
    op.widCommand = uint8_t(e.number(jx::Ope_WID_Command, 255));
    op.widData = e.bytes(jx::Ope_WID_Data);
    if (e.error().isEmpty() && op.writeInternalData && op.widData.isEmpty())
        e.fail(jx::Ope_WID_Data,
               QStringLiteral("is empty but %1 is \"1\"").arg(QLatin1String(jx::Ope_Write_Internal_Data)));
    op.goToAppAfter = e.flag(jx::Ope_GoToApp_After);
    if (e.error().isEmpty()) {
        if (const QString why = checkFile(jobFolder, op.fileName); !why.isEmpty())
            e.fail(jx::Ope_FileName, why);
        else if (uint64_t(op.startAddress) + uint64_t(QFileInfo(op.fileName).size()) > 0x100000000ull)
            e.fail(jx::Ope_FileName, QStringLiteral("does not fit in the device's address range"));
    }
    return op;
}

void readOperations(pugi::xml_node root, Checker& c, const QString& jobFolder, TransferJob& j)
{
    if (!c.has(jx::Operations))
        return;
    // Counted from 1 for messages. The loop stops at the first fault; the faulty operation is
    // still appended, but a faulty job is discarded by readTransferJob.
    int index = 0;
    for (pugi::xml_node o = root.child(jx::Operations).child(jx::Operation); o && c.error().isEmpty();
         o = o.next_sibling(jx::Operation)) {
        ++index;
        Checker e(o, QStringLiteral("operation %1: ").arg(index));
        j.operations.append(readOperation(e, jobFolder));
        c.error() = e.error();
    }
    if (c.error().isEmpty() && index == 0)
        c.fail(jx::Operations, QStringLiteral("holds no %1").arg(QLatin1String(jx::Operation)));
}

// Files of one device must each keep to their room: a firmware reaching the
// tables, or a file written over an earlier one, would be reported as
// written while the device holds something else.
QString checkFit(const TransferJob& j)
{
    // Groups files by each operation's effective device address, its own or else the job's, and
    // reports only the first fault found. The names are the absolute paths checkFile wrote back.
    QMap<QString, QList<PlacedFile>> byDevice;
    for (const TransferOperation& op : j.operations)
        byDevice[op.ipAddress.isEmpty() ? j.ipAddress : op.ipAddress].append(
            {QDir::toNativeSeparators(op.fileName), op.startAddress, QFileInfo(op.fileName).size()});
    for (const QList<PlacedFile>& files : std::as_const(byDevice))
        if (const MemoryFitFault fault = checkMemoryFit(files))
            return memoryFitReason(files, fault);
    return {};
}
} // namespace

bool isValidIPv4(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

QString canonicalIPv4(const QString& text)
{
    if (!isValidIPv4(text))
        return {};
    QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (QString& p : parts)
        p = QString::number(p.toInt());
    return parts.join(QLatin1Char('.'));
}

// Faults are reported with the job path in front. `j` is built locally, so on any refusal the
// caller's job stays untouched.
Status readTransferJob(const QString& path, TransferJob& job)
{
    const auto refuse = [&](const QString& why) {
        return Status::Fail(QStringLiteral("Job file %1 refused: %2").arg(QDir::toNativeSeparators(path), why));
    };
    pugi::xml_document doc;
    pugi::xml_node root;
    if (const QString why = loadJob(path, doc, root); !why.isEmpty())
        return refuse(why);
    TransferJob j;
    // An empty prefix, so faults in the header read "element X …" with nothing before it.
    Checker c(root, QString());
    readHeader(root, c, j);
    readOperations(root, c, QFileInfo(path).absolutePath(), j);
    if (!c.error().isEmpty())
        return refuse(c.error());
    if (const QString why = checkFit(j); !why.isEmpty())
        return refuse(why);
    job = std::move(j);
    return Status::Ok();
}
