/*
 * Buffers standard output and writes it in blocks through a checked write. The first error code is
 * kept, later pieces are dropped, and finish turns a kept error into a message and exit code 1.
 * writeResult chooses between the atomic file writer and this buffered output.
 */
#include "CliOutput.h"
#include "CliCommon.h"

#include "core/common/AtomicFile.h"
#include "core/common/CheckedFileOps.h"

#include <unistd.h>

namespace cli {

namespace {
constexpr qsizetype kBlock = 1 << 16;
}

Output& Output::operator<<(QByteArrayView bytes)
{
    if (!m_error)
        m_buffer.append(bytes);
    // The buffer is written once it exceeds kBlock, so one write can run past 65536 bytes by the
    // size of the last piece.
    if (m_buffer.size() > kBlock)
        flush();
    return *this;
}

void Output::flush()
{
    // writeAll's result is stored as the error; finish passes a nonzero value to systemError for
    // the message.
    if (!m_error && !m_buffer.isEmpty())
        m_error = CheckedFileOps::writeAll(STDOUT_FILENO, m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0); // keeps the memory for the next block
}

int Output::finish(const char* command, int exitCode)
{
    flush();
    if (!m_error)
        return exitCode;
    printError(command, QStringLiteral("Cannot write standard output: %1").arg(CheckedFileOps::systemError(m_error)));
    return kExitFailed;
}

int writeResult(const char* command, const QString& file, const QByteArray& data)
{
    if (!file.isEmpty()) {
        if (const Status written = writeFileAtomically(file, data); !written) {
            printError(command, written.error);
            return kExitFailed;
        }
        return kExitOk;
    }
    Output out;
    out << data;
    return out.finish(command);
}

} // namespace cli
