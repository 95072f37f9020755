/*
 * Decodes one or two image files and prints what they hold, either as JSON or as text. Bank1 is
 * decoded into a parameter block. When a second file is given, it is decoded as bank2 using the
 * tables base read from that block, so bank1 must succeed first. Output is appended to the
 * TextPieces buffer, whose sink lambda forwards it to cli::Output. Every read or decode error goes
 * to stderr and returns 1.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/common/FileRead.h"
#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"
#include "core/image/ImageInspector.h"
#include "core/image/ImageReport.h"

#include <QTextStream>

namespace {
// A FIFO, device or folder given as an image is refused, never waited on; a
// file larger than any image of its bank is refused unread.
bool readImage(const QString& path, qint64 maxBytes, QByteArray& bytes, QTextStream& err)
{
    // maxBytes is passed through so an oversized file is refused before its contents are read.
    if (const Status read = readRegularFile(path, bytes, maxBytes); !read) {
        err << read.error << "\n";
        return false;
    }
    return true;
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
    // The same buffer is reused for bank2; bank1's bytes are no longer needed once the block is
    // decoded.
    if (hasBank2) {
        if (!readImage(files[1], kBank2MaxBytes, bytes, err))
            return 1;
        // The bank2 tables are located through PF_TablesBase taken from the decoded bank1 block.
        if (const Status st = Inspect_Bank2(bytes, block.number(PF_TablesBase), tables); !st) {
            err << st.error << "\n";
            return 1;
        }
    }
    const NamedRecord bank1 = describeParamBlock(block);
    const QString conf = QString::fromLatin1(tables.conf);

    cli::Output out;
    // Text appended to pieces.text() reaches out only through this lambda, so the flush before
    // finish is needed.
    TextPieces pieces([&out](QByteArrayView piece) { out << piece; });
    std::string& text = pieces.text();
    if (json) {
        // JSON shape: {"bank1":[record]} or, with bank2,
        // {"bank1":[record],"bank2":{"records":[...],"forwarderConfig":"..."}}.
        text += "{\"bank1\":[";
        appendBytes(text, recordJson(bank1));
        text += ']';
        if (hasBank2) {
            text += ",\"bank2\":{\"records\":[";
            RecordJsonWriter writer(pieces);
            describeTables(tables, withKeys, writer);
            text += "],\"forwarderConfig\":";
            appendJsonString(text, conf);
            text += '}';
        }
        text += "}\n";
    } else {
        appendUtf8(text, recordText(bank1));
        if (hasBank2) {
            RecordTextWriter writer(pieces);
            describeTables(tables, withKeys, writer);
            text += "[packet forwarder configuration] at ";
            // Offset of the configuration file relative to the device list plus kHeaderSize; e.g.
            // a device list at 1000 and a configuration file at 5000 print 4000 + kHeaderSize.
            appendNumber(text, tables.infos.Address_ConfFile - tables.infos.Address_DevList + kHeaderSize);
            text += '\n';
            appendUtf8(text, conf);
        }
    }
    pieces.flush();
    return out.finish("inspect");
}
