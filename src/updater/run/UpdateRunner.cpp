/*
 * Carries out a TransferJob one operation after another. Each operation reads its file, reaches
 * the boot loader (asking the application to switch if needed), optionally unlocks, sends BEGIN,
 * writes the image in pieces with several requests in flight, sends END, and may send a command,
 * internal data or a jump. Read-backs are deferred: a checked operation is queued in m_written and
 * verified before the next jump to the application or after the last operation, and only then
 * reported as finished. probeBoot sets m_chunk and m_window, which the writes need. Every error
 * goes through fail(), which keeps the first message.
 */
#include "updater/run/UpdateRunner.h"

#include "core/common/FileRead.h"
#include "protocol/Crc32.h"
#include "updater/run/UpdaterTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace {
// An image cut into pieces of at most `chunk` bytes, written and read back
// piece by piece from `start`.
struct Pieces {
    uint32_t start;
    qsizetype total;
    int chunk;

    // Rounds up: 1000 bytes in 256-byte pieces give 4 pieces.
    int count() const { return int((total + chunk - 1) / chunk); }
    qsizetype offset(int i) const { return qsizetype(i) * chunk; }
    uint32_t address(int i) const { return uint32_t(start + offset(i)); }
    // The last piece holds the remainder: size(3) = 1000 - 768 = 232.
    int size(int i) const { return int(std::min<qsizetype>(chunk, total - offset(i))); }
};

// The device's status in the language of the window.
QString statusWords(MsgStatus status)
{
    // Indexed by the status's numeric value, so the order here has to follow MsgStatus's
    // numbering.
    static constexpr int kWords[] = {
        UpdaterText::kStatusOk,
        UpdaterText::kStatusNotInBoot,
        UpdaterText::kStatusLocked,
        UpdaterText::kStatusOutOfRange,
        UpdaterText::kStatusNoOperation,
        UpdaterText::kStatusVerifyFailed,
        UpdaterText::kStatusParamChecksum,
        UpdaterText::kStatusBadRequest,
        UpdaterText::kStatusUnknownSession,
    };
    const auto code = static_cast<size_t>(status);
    if (code < std::size(kWords))
        return updaterText(kWords[code]);
    // A status beyond the table is shown with its number.
    return updaterText(UpdaterText::kStatusOther).arg(code);
}
} // namespace

UpdateRunner::UpdateRunner(const TransferJob& job, HostLink::Options options, RunObserver& observer,
                           const std::atomic<bool>* cancel)
    : m_job(job)
    , m_observer(observer)
    , m_link(options)
    , m_cancel(cancel ? cancel : &m_noCancel)
{
    // With no flag from the caller, m_cancel points at m_noCancel, so later loads never go through
    // null. The link gets the same flag, so it stops waiting when the run is cancelled.
    m_link.setCancelFlag(m_cancel);
}

bool UpdateRunner::fail(const QString& text)
{
    // Only the first error is kept, so a later failure caused by it does not hide the cause. Once
    // the cancel flag is set, the cancel text is stored instead. Returning false lets callers
    // write `return fail(...)`.
    if (m_error.isEmpty())
        m_error = m_cancel->load() ? updaterText(UpdaterText::kCancelled) : text;
    return false;
}

QString UpdateRunner::noAnswer(const Target& to, const QString& what, HostLink::Failure why, int transmissions) const
{
    // When transmissions ran out, their count is shown. Otherwise the text names the silence, in
    // seconds: silenceMs 8000 shows 8.
    if (why == HostLink::Failure::Attempts)
        return updaterText(UpdaterText::kNoAnswerAfter)
            .arg(to.address.toString())
            .arg(to.port)
            .arg(what)
            .arg(transmissions);
    return updaterText(UpdaterText::kNoAnswerSilent)
        .arg(to.address.toString())
        .arg(to.port)
        .arg(what)
        .arg(m_link.options().silenceMs / 1000.0);
}

bool UpdateRunner::call(const Target& to, MsgType type, const QByteArray& payload, const QString& what, Message* reply)
{
    // A single request using the link's default number of attempts.
    const HostLink::Result r = m_link.request(to.address, to.port, type, payload);
    if (!r.answered)
        return fail(noAnswer(to, what, r.failure, r.transmissions));
    // The reply is handed over even when its status is not Ok, so a caller can inspect a refusal.
    if (reply)
        *reply = r.reply;
    if (r.status() != MsgStatus::Ok)
        return fail(updaterText(UpdaterText::kRefused).arg(what, statusWords(r.status())));
    return true;
}

bool UpdateRunner::callAll(const Target& to, MsgType type, int count, const HostLink::PayloadSource& payloadOf,
                           const std::function<QString(int)>& what, const HostLink::AnswerHandler& onAnswer)
{
    // Up to m_window requests in flight. A non-Ok status ends the batch, because the handler then
    // returns fail()'s false.
    const HostLink::BatchResult r = m_link.requestAll(
        to.address, to.port, type, count, payloadOf, m_window, [&](int index, const Message& reply) {
            if (reply.status != MsgStatus::Ok)
                return fail(updaterText(UpdaterText::kRefused).arg(what(index), statusWords(reply.status)));
            return onAnswer(index, reply);
        });
    // A transport failure names the piece that ran out of time through what(r.index).
    if (r.failure != HostLink::Failure::None)
        return fail(noAnswer(to, what(r.index), r.failure, r.transmissions));
    return r.ok();
}

bool UpdateRunner::run()
{
    const int count = int(m_job.operations.size());
    const auto failed = [&](int i) {
        m_observer.operationFinished(i, false);
        m_observer.log(QStringLiteral("%1 %2/%3 %4 %5")
                           .arg(updaterText(UpdaterText::kOperation))
                           .arg(i + 1)
                           .arg(count)
                           .arg(updaterText(UpdaterText::kOperationFailed), m_error));
        return false;
    };
    for (int i = 0; i < count; ++i) {
        const qsizetype before = m_written.size();
        if (!runOperation(i, m_job.operations[i]))
            return failed(m_verifying >= 0 ? m_verifying : i);
        // An operation that queued a read-back is reported later by verifyWritten.
        if (m_written.size() == before)
            m_observer.operationFinished(i, true);
    }
    // Checks the read-backs still queued after the last operation.
    if (!verifyWritten())
        return failed(m_verifying);
    m_observer.log(QStringLiteral("%1 %2: %3, %4: %5")
                       .arg(updaterText(UpdaterText::kCompleted), updaterText(UpdaterText::kDatagramsSent))
                       .arg(m_link.sent())
                       .arg(updaterText(UpdaterText::kSentAgain))
                       .arg(m_link.retransmissions()));
    return true;
}

bool UpdateRunner::verifyWritten()
{
    // Entries are checked in the order they were queued. An entry is removed only after it
    // matches, so on failure it stays queued and m_verifying still names its operation for run().
    while (!m_written.isEmpty()) {
        Written& w = m_written.first();
        m_verifying = w.operation;
        if (!readBack(w.boot, w.start, w.data, w.progress))
            return false;
        m_verifying = -1;
        m_observer.log(QStringLiteral("%1 %2: %3.")
                           .arg(updaterText(UpdaterText::kReadBackMatches))
                           .arg(w.operation + 1)
                           .arg(updaterText(UpdaterText::kMatches)));
        m_observer.operationFinished(w.operation, true);
        m_written.removeFirst();
    }
    return true;
}

bool UpdateRunner::jumpToApplication()
{
    // The boot loader is the only one that reads memory back.
    if (!verifyWritten() || !call(*m_boot, MsgType::JumpApp, {}, updaterText(UpdaterText::kJumpToApplication)))
        return false;
    // Forgetting the boot target makes the next operation look for the boot loader again, and
    // makes a goToAppBefore jump a no-op.
    m_boot.reset();
    return true;
}

std::optional<quint16> UpdateRunner::probeBoot(const QHostAddress& address, const TransferOperation& op, int rounds,
                                               bool stopOnApplication)
{
    // The second port is added only when it differs, so no port gets a double share of the
    // transmissions.
    QList<quint16> ports{op.port};
    if (op.portSec != op.port)
        ports.append(op.portSec);
    const QByteArray offer = HelloRequest{kProtocolVersion}.encode();
    // One HELLO sent to the ports in turn: a slow answer to an earlier
    // transmission still counts. "Not in boot mode" while the boot loader is
    // starting calls for a new HELLO a moment later, for as long as the device
    // would be given to answer at all.
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; !m_cancel->load(); ++round) {
        // Each port gets `rounds` transmissions: with 2 ports and 3 rounds, 6 transmissions
        // alternate between them. rounds 0 gives 0, which means the link's default.
        const HostLink::Result r = m_link.request(address, ports, MsgType::Hello, offer, int(ports.size()) * rounds);
        // When nothing answered at all, the probe ends without a new round.
        if (!r.answered)
            return std::nullopt;
        const auto hello = HelloReply::decode(r.reply.payload);
        if (r.status() == MsgStatus::Ok && hello && hello->mode == DeviceMode::Boot) {
            // The announced chunk is clamped to 1..kMaxChunk, so an announced 0 still yields
            // 1-byte pieces.
            m_chunk = std::clamp<int>(hello->maxChunk, 1, wire::kMaxChunk);
            // Only a device of version 2 or later gets more than one request in flight, and never
            // more than the host's own window option.
            m_window = hello->version >= 2 ? std::clamp<int>(hello->window, 1, m_link.options().window) : 1;
            m_observer.log(QStringLiteral("%1 %2, %3: %4.")
                               .arg(updaterText(UpdaterText::kProtocolVersion))
                               .arg(hello->version)
                               .arg(updaterText(UpdaterText::kInFlight))
                               .arg(m_window));
            return r.port;
        }
        // The probe stops on a non-boot answer when asked to, when the round limit is reached, or
        // once silenceMs has passed since the probe began.
        if (stopOnApplication || (rounds > 0 && round + 1 >= rounds) || clock.elapsed() >= m_link.options().silenceMs)
            return std::nullopt;
        // The pause is the time-out, but never more than 100 ms.
        QThread::msleep(std::min(m_link.options().timeoutMs, 100));
    }
    return std::nullopt;
}

std::optional<quint16> UpdateRunner::enterBoot(const QHostAddress& address, const TransferOperation& op)
{
    // Unless the job requires a switch, check first whether the boot loader already answers;
    // stopOnApplication moves on at the first non-boot answer.
    if (!op.goToBootBefore) {
        if (const auto port = probeBoot(address, op, kProbeRounds, true))
            return port;
    }
    const Target app{address, m_job.applicationPort};
    m_observer.log(QStringLiteral("%1 %2.").arg(updaterText(UpdaterText::kAskingApplication)).arg(app.port));
    // HELLO opens the session for the application; ENTER_BOOT may lose its
    // answer when the device switches at once, so only the boot ports decide.
    const int tries = m_link.options().attempts > 0 ? std::min(m_link.options().attempts, kApplicationTries)
                                                    : kApplicationTries;
    const HostLink::Result hello = m_link.request(app.address, app.port, MsgType::Hello, {}, tries);
    // ENTER_BOOT is sent only after the application accepted HELLO, and its outcome is ignored.
    if (hello.answered && hello.status() == MsgStatus::Ok)
        m_link.request(app.address, app.port, MsgType::EnterBoot, {}, tries);
    // This probe does not stop on application answers, so it keeps asking while the device
    // restarts into the boot loader.
    if (const auto port = probeBoot(address, op, m_link.options().attempts, false))
        return port;
    // The message depends on whether the application had answered HELLO.
    fail(updaterText(hello.answered ? UpdaterText::kNoBootApplication : UpdaterText::kNoBootNorApplication)
             .arg(address.toString())
             .arg(op.port)
             .arg(op.portSec)
             .arg(app.port));
    return std::nullopt;
}

bool UpdateRunner::runOperation(int index, const TransferOperation& op)
{
    // A FIFO or device named by the job must not block the run.
    QByteArray data;
    if (const Status read = readRegularFile(op.fileName, data); !read)
        return fail(read.error);
    // An empty file is refused before the device is contacted.
    if (data.isEmpty())
        return fail(updaterText(UpdaterText::kFileEmpty).arg(QDir::toNativeSeparators(op.fileName)));
    // The operation's own address takes precedence over the job's.
    const QHostAddress address(op.ipAddress.isEmpty() ? m_job.ipAddress : op.ipAddress);
    m_observer.log(QStringLiteral("%1 %2: %3 (%4 %5 %6).")
                       .arg(updaterText(UpdaterText::kOperation))
                       .arg(index + 1)
                       .arg(QDir::toNativeSeparators(op.fileName))
                       .arg(data.size())
                       .arg(updaterText(UpdaterText::kBytesAt), addressText(op.startAddress)));

    // A boot loader left active by an earlier operation is first sent to the application;
    // jumpToApplication verifies the queued read-backs on the way.
    if (op.goToAppBefore && m_boot && !jumpToApplication())
        return false;
    const auto port = enterBoot(address, op);
    if (!port)
        return false;
    const Target boot{address, *port};
    // Set before the later steps, so a later jump uses this target even if this operation fails
    // after this point.
    m_boot = boot;
    m_observer.log(QStringLiteral("%1 %2.").arg(updaterText(UpdaterText::kBootLoaderPort)).arg(boot.port));

    // The protection address and code come from the job and are the same for every operation.
    if (op.protectionEnabled
        && !call(boot, MsgType::Unlock, UnlockRequest{m_job.addressProtection, m_job.protection}.encode(),
                 updaterText(UpdaterText::kProtectionCode)))
        return false;

    // BEGIN announces the file's length and CRC-32 and passes the erase option as 0 or 1.
    const BeginRequest begin{op.startAddress, uint32_t(data.size()), crc32(data),
                             op.memoryType,   op.bankType,           uint8_t(op.eraseMemory ? 1 : 0)};
    if (!call(boot, MsgType::Begin, begin.encode(), updaterText(UpdaterText::kOperationStart)))
        return false;

    // m_chunk comes from probeBoot. With read-back the total doubles: 4 pieces give 8 steps, 4 for
    // writing and 4 for reading.
    const int chunks = Pieces{op.startAddress, data.size(), m_chunk}.count();
    Progress progress{index, 0, op.readBack ? 2 * chunks : chunks};
    m_observer.progress(index, 0, progress.total);
    if (!writeImage(boot, op.startAddress, data, progress))
        return false;

    Message endReply;
    if (!call(boot, MsgType::End, {}, updaterText(UpdaterText::kOperationEnd), &endReply))
        return false;

    // The check is queued rather than run now; verifyWritten handles it before the next jump or at
    // the end of the run.
    if (op.readBack)
        m_written.append({index, boot, op.startAddress, data, progress});

    // The command and the internal data are sent after END and before any jump.
    if (op.writeCss
        && !call(boot, MsgType::Command, CommandRequest{op.addressCss, op.commandCss, {}}.encode(),
                 updaterText(UpdaterText::kCommandAt).arg(addressText(op.addressCss))))
        return false;
    if (op.writeInternalData
        && !call(boot, MsgType::InternalData, CommandRequest{op.widAddress, op.widCommand, op.widData}.encode(),
                 updaterText(UpdaterText::kInternalDataAt).arg(addressText(op.widAddress))))
        return false;
    if (op.goToAppAfter) {
        if (!jumpToApplication())
            return false;
        m_observer.log(updaterText(UpdaterText::kStartsApplication));
    }
    return true;
}

bool UpdateRunner::writeImage(const Target& boot, uint32_t start, const QByteArray& data, Progress& progress)
{
    const Pieces pieces{start, data.size(), m_chunk};
    return callAll(
        boot, MsgType::Write, pieces.count(),
        [&](int i) {
            // Each piece's payload is built from its index when the link is ready to send it.
            return DataBlock{pieces.address(i), data.mid(pieces.offset(i), pieces.size(i))}.encode();
        },
        [&](int i) { return updaterText(UpdaterText::kWriteAt).arg(addressText(pieces.address(i))); },
        [&](int i, const Message& reply) {
            const auto ack = Span::decode(reply.payload);
            // The acknowledgement must echo exactly this piece's address and length.
            if (!ack || ack->address != pieces.address(i) || ack->length != pieces.size(i))
                return fail(updaterText(UpdaterText::kWriteAcknowledgedWrongly).arg(addressText(pieces.address(i))));
            // Within the window, answers can come in any order, so done counts answers, not
            // indices.
            m_observer.progress(progress.operation, ++progress.done, progress.total);
            return true;
        });
}

bool UpdateRunner::readBack(const Target& boot, uint32_t start, const QByteArray& data, Progress& progress)
{
    const Pieces pieces{start, data.size(), m_chunk};
    return callAll(
        boot, MsgType::Read, pieces.count(),
        [&](int i) {
            return Span{pieces.address(i), uint16_t(pieces.size(i))}.encode();
        },
        [&](int i) { return updaterText(UpdaterText::kReadAt).arg(addressText(pieces.address(i))); },
        [&](int i, const Message& reply) {
            // The bytes this piece should hold, taken from the image written earlier.
            const QByteArrayView expected = QByteArrayView(data).sliced(pieces.offset(i), pieces.size(i));
            const auto got = DataBlock::decode(reply.payload);
            if (!got || got->address != pieces.address(i) || got->data.size() != expected.size())
                return fail(updaterText(UpdaterText::kReadAnsweredWrongly).arg(addressText(pieces.address(i))));
            // The bytes are compared one by one to report the first difference: a mismatch at b =
            // 5 in the piece at 0x01000 names 0x01005, with both values in two hex digits.
            for (qsizetype b = 0; b < expected.size(); ++b) {
                if (got->data[b] != expected[b])
                    return fail(updaterText(UpdaterText::kReadBackMismatch)
                                    .arg(addressText(uint32_t(pieces.address(i) + b)))
                                    .arg(uint8_t(expected[b]), 2, 16, QLatin1Char('0'))
                                    .arg(uint8_t(got->data[b]), 2, 16, QLatin1Char('0')));
            }
            m_observer.progress(progress.operation, ++progress.done, progress.total);
            return true;
        });
}
