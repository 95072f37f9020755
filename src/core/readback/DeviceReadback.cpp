/*
 * Reads a gateway's two images back through its boot loader over HostLink. Reader owns the link
 * and what the boot loader's Hello reply settled: the port that answered, the chunk size and the
 * window. Every later request goes to that port. readDeviceImages calls Reader in a fixed order:
 * enter boot, unlock, read and inspect the parameter block, read and inspect the tables, leave.
 * readTables reads bank2 in three stages: the header, then everything up to the forwarder text,
 * then the text in pieces until its closing zero. The pair reaches the caller only when every
 * step, leave included, succeeded.
 */
#include "core/readback/DeviceReadback.h"

#include "core/image/ImageBuilder.h"
#include "core/image/ImageInspector.h"
#include "core/image/LoRaWANTables.h"
#include "core/update/UpdateJob.h"
#include "protocol/HostLink.h"
#include "protocol/Payloads.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {
// Where bank1 is read from; the parameter block is ParamBlock::kSize bytes long.
constexpr uint32_t kParamBlockAddress = 0x07000;
constexpr uint32_t kProtectionAddress = 0x07800;
// Offered in every Hello. The device's reply version also decides whether reads may be windowed
// (see probe).
constexpr uint8_t kProtocolVersion = 2;

// One readback session with one device. m_boot, m_chunk and m_window keep their defaults (port 0,
// 1024 bytes, window 1) until probe finds the boot loader, so enterBoot must succeed before
// unlock, read or leave.
class Reader {
public:
    Reader(const QHostAddress& address, const DeviceReadbackOptions& options)
        : m_address(address)
        , m_options(options)
        , m_link(linkOptions(options))
    {
        // Passes the caller's flag to the link. probe's loop and noAnswer consult it through
        // m_link.cancelled().
        m_link.setCancelFlag(options.cancel);
    }

    Status enterBoot()
    {
        // First a short probe of two rounds over both ports, in case the device is already in its
        // boot loader. In that case neither Hello nor ENTER_BOOT is sent to the application port.
        const QList<quint16> ports{m_options.bootPort, m_options.bootPortSec};
        if (probe(ports, 2))
            return Status::Ok();
        // The application starts the boot loader; its answer to ENTER_BOOT may
        // be lost as it switches, so only the boot ports decide.
        const HostLink::Result hello = m_link.request(m_address, m_options.applicationPort, MsgType::Hello, {}, 10);
        // ENTER_BOOT is sent only when the application answered Hello. Its own reply is not
        // checked.
        if (hello.ok())
            m_link.request(m_address, m_options.applicationPort, MsgType::EnterBoot, {}, 10);
        // With rounds 0, probe keeps asking until silenceMs has passed since it started. This
        // gives the boot loader time to come up.
        if (probe(ports, 0))
            return Status::Ok();
        return Status::Fail(QStringLiteral("The device at %1 does not answer on its boot ports %2 and %3.")
                                .arg(m_address.toString())
                                .arg(m_options.bootPort)
                                .arg(m_options.bootPortSec));
    }

    Status unlock()
    {
        // Base 0 lets the code text carry its own base prefix, e.g. a leading 0x makes it
        // hexadecimal. Text that does not parse gives 0.
        const uint32_t code = QString::fromLatin1(kUpdateProtectionCode).toUInt(nullptr, 0);
        return call(MsgType::Unlock, UnlockRequest{kProtectionAddress, code}.encode(),
                    QStringLiteral("the protection code"));
    }

    Status read(uint32_t start, qsizetype length, QByteArray& out)
    {
        // The buffer is sized up front and each reply is copied into its slot. Example: length
        // 2500 with m_chunk 1024 gives count 3, with requests at start, start+1024 and start+2048
        // of 1024, 1024 and 452 bytes.
        out = QByteArray(length, '\0');
        const int count = int((length + m_chunk - 1) / m_chunk);
        const auto address = [&](int i) { return uint32_t(start + qsizetype(i) * m_chunk); };
        const auto size = [&](int i) { return int(std::min<qsizetype>(m_chunk, length - qsizetype(i) * m_chunk)); };
        QString fault;
        // m_window is handed to requestAll as the window the device offered in its Hello.
        const HostLink::BatchResult r = m_link.requestAll(
            m_address, m_boot, MsgType::Read, count,
            [&](int i) {
                return Span{address(i), uint16_t(size(i))}.encode();
            },
            m_window,
            [&](int i, const Message& reply) {
                const auto got = DataBlock::decode(reply.payload);
                // A reply is accepted only for exactly the address and length that were asked.
                // Otherwise the callback returns false to stop the batch, and the fault text is
                // reported ahead of the batch result.
                if (reply.status != MsgStatus::Ok || !got || got->address != address(i)
                    || got->data.size() != size(i)) {
                    fault = QStringLiteral("The device answered the read at %1 wrongly (%2).")
                                .arg(addressText(address(i)), statusText(reply.status));
                    return false;
                }
                // The data is placed by the chunk's index, not by the order of arrival.
                std::copy(got->data.begin(), got->data.end(), out.begin() + qsizetype(i) * m_chunk);
                return true;
            });
        if (!fault.isEmpty())
            return Status::Fail(fault);
        // The address of the unanswered request is named in the message. A negative index is
        // clamped so that the first address is named.
        if (!r.ok())
            return noAnswer(QStringLiteral("the read at %1").arg(addressText(address(std::max(r.index, 0)))));
        return Status::Ok();
    }

    Status leave() { return call(MsgType::JumpApp, {}, QStringLiteral("the jump to the application")); }

private:
    // Only silenceMs is carried over. The link's other options keep their defaults, including the
    // window that caps m_window.
    static HostLink::Options linkOptions(const DeviceReadbackOptions& o)
    {
        HostLink::Options l;
        l.silenceMs = o.silenceMs;
        return l;
    }

    // Sends Hello on the given ports until one answers in boot mode. With rounds > 0 the request
    // covers ports.size()*rounds attempts, and the loop ends after that many rounds. With rounds 0
    // the attempts are left to the link, and the loop ends after silenceMs. If no port answered at
    // all, the result is false at once.
    bool probe(const QList<quint16>& ports, int rounds)
    {
        const QByteArray offer = HelloRequest{kProtocolVersion}.encode();
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; !m_link.cancelled(); ++round) {
            const HostLink::Result r = m_link.request(m_address, ports, MsgType::Hello, offer,
                                                      rounds > 0 ? int(ports.size()) * rounds : 0);
            if (!r.answered)
                return false;
            const auto hello = HelloReply::decode(r.reply.payload);
            if (r.ok() && hello && hello->mode == DeviceMode::Boot) {
                m_boot = r.port;
                // The offered chunk is clamped into 1..wire::kMaxChunk, so an offer of 0 still
                // reads one byte per request and read never divides by zero.
                m_chunk = std::clamp<int>(hello->maxChunk, 1, wire::kMaxChunk);
                // Replies below version 2 get window 1. Later versions get their offer, capped by
                // the link's own window.
                m_window = hello->version >= 2 ? std::clamp<int>(hello->window, 1, m_link.options().window) : 1;
                return true;
            }
            // "Not in boot mode" while the boot loader starts: ask again a moment later.
            if ((rounds > 0 && round + 1 >= rounds) || clock.elapsed() >= m_options.silenceMs)
                return false;
            QThread::msleep(100);
        }
        return false;
    }

    // One request to the boot port found by probe. No answer and a status other than Ok produce
    // different messages.
    Status call(MsgType type, const QByteArray& payload, const QString& what)
    {
        const HostLink::Result r = m_link.request(m_address, m_boot, type, payload);
        if (!r.answered)
            return noAnswer(what);
        if (r.status() != MsgStatus::Ok)
            return Status::Fail(QStringLiteral("The device refused %1: %2.").arg(what, statusText(r.status())));
        return Status::Ok();
    }

    Status noAnswer(const QString& what) const
    {
        // Cancellation is checked first, so a cancelled session reports "Cancelled." rather than a
        // silent device.
        if (m_link.cancelled())
            return Status::Fail(QStringLiteral("Cancelled."));
        return Status::Fail(QStringLiteral("No answer from the device at %1 port %2 to %3.")
                                .arg(m_address.toString())
                                .arg(m_boot)
                                .arg(what));
    }

    QHostAddress m_address;
    DeviceReadbackOptions m_options;
    HostLink m_link;
    quint16 m_boot = 0;
    int m_chunk = 1024;
    int m_window = 1;
};

// Prefixes table faults with the image's file name, as inspect names it.
QString bank2Fault(const QString& what) { return QStringLiteral("bank2.bin: ") + what; }

// The tables as far as the header says, then the forwarder text up to its
// closing zero, all inside the room the device has for them.
Status readTables(Reader& reader, QByteArray& bank2)
{
    const uint32_t base = ImageBuilder::kTablesBase;
    const qint64 room = ImageBuilder::kBank2Capacity;
    QByteArray header;
    if (const Status st = reader.read(base, kHeaderSize, header); !st)
        return st;
    TLoRaWAN_Infos infos;
    infos.loadHeader(reinterpret_cast<const uint8_t*>(header.constData()));
    // Room for at least kMinDeviceSlots device records is reserved even when fewer devices are
    // listed, so the rules and the text begin after that many records.
    const qint64 slotCount = std::max<qint64>(infos.Num_Devices, kMinDeviceSlots);
    const qint64 tables = kHeaderSize + slotCount * kDeviceRecordSize + qint64(infos.Num_Rules) * kRuleRecordSize;
    const qint64 conf = qint64(infos.Address_ConfFile) - base;
    // The tables must fit in the room, and the text must start at or after their end and inside
    // the room. conf < tables would overlap the rules, and conf >= room would leave no byte for
    // the text.
    if (tables > room || conf < tables || conf >= room)
        return Status::Fail(bank2Fault(QStringLiteral("the header (%1 devices, %2 rules, text at %3) points outside "
                                                      "the %4 bytes from %5")
                                           .arg(infos.Num_Devices)
                                           .arg(infos.Num_Rules)
                                           .arg(addressText(infos.Address_ConfFile))
                                           .arg(room)
                                           .arg(addressText(base))));
    QByteArray body;
    // Everything between the header and the start of the text: conf - kHeaderSize bytes.
    if (const Status st = reader.read(base + kHeaderSize, conf - kHeaderSize, body); !st)
        return st;
    bank2 = header + body;
    // The text's length is known only by its closing zero.
    constexpr qint64 kPiece = 4096;
    // Each piece is at most 4096 bytes and never reaches past room. The piece holding the first
    // zero is cut just after it, so bank2 ends with that zero.
    for (qint64 at = conf; at < room; at += kPiece) {
        QByteArray piece;
        if (const Status st = reader.read(uint32_t(base + at), std::min(kPiece, room - at), piece); !st)
            return st;
        const qsizetype zero = piece.indexOf('\0');
        bank2 += zero < 0 ? piece : piece.left(zero + 1);
        if (zero >= 0)
            return Status::Ok();
    }
    // Reached only when no zero was found before the end of the room.
    return Status::Fail(bank2Fault(
        QStringLiteral("the packet forwarder text does not end before %1").arg(addressText(uint32_t(base + room)))));
}
} // namespace

Status readDeviceImages(const QHostAddress& address, const DeviceReadbackOptions& options, ImagePair& out)
{
    Reader reader(address, options);
    // If boot mode was never reached there is nothing to leave, so the failure is returned at
    // once.
    Status st = reader.enterBoot();
    if (!st)
        return st;
    ImagePair read;
    ParamBlock block;
    InspectedTables tables;
    // Each step runs only while every step before it succeeded; st carries the first failure.
    st = reader.unlock();
    if (st)
        st = reader.read(kParamBlockAddress, ParamBlock::kSize, read.bank1);
    // A bad parameter block is refused before the tables are read at all.
    if (st)
        st = Inspect_Bank1(read.bank1, block);
    if (st)
        st = readTables(reader, read.bank2);
    if (st)
        st = Inspect_Bank2(read.bank2, ImageBuilder::kTablesBase, tables);
    // Back to the application whatever was read: the gateway must go on working.
    const Status left = reader.leave();
    // A failure of the readback is reported ahead of a failure to leave.
    if (!st)
        return st;
    if (!left)
        return left;
    // out is written only here, so it stays untouched on any failure.
    out = read;
    return Status::Ok();
}
