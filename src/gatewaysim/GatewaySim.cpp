/*
 * Runs the simulated device behind UDP sockets, with a lossy, slow network in between. start binds
 * one socket per configured port. readPending reads every waiting datagram, copies or drops it by
 * chance, and passes it to deliver at once or after jitter. deliver asks the DeviceSession for the
 * answer and sends it after service time, fixed delay and jitter. Held-back datagrams wait ordered
 * by due time and are released by one single-shot timer. dump and load save and restore device
 * memory as one file per region.
 */
#include "GatewaySim.h"

#include "ParameterBlock.h"
#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"
#include "core/common/Paths.h"

#include <QDir>

GatewaySim::GatewaySim(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_random(m_options.seed ? m_options.seed : QRandomGenerator::system()->generate64())
{
    m_device.protectionCode = m_options.protection;
    m_device.corruptReadback = m_options.corruptReadback;
    m_device.corruptAddress = m_options.corruptAddress;
    m_device.maxVersion = m_options.protocol;
    m_device.log = [this](const QString& line) {
        if (log)
            log(line);
    };
    // Only an operation covering exactly the parameter block gets the extra checksum test; every
    // other image passes.
    m_device.verifyImage = [](const BeginRequest& op, const QByteArray& image) {
        if (op.address == paramblock::kAddress && op.length == paramblock::kSize && !paramblock::checksumOk(image))
            return MsgStatus::ParamChecksum;
        return MsgStatus::Ok;
    };
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &GatewaySim::releaseDelayed);
    m_clock.start();
}

GatewaySim::~GatewaySim() = default;

bool GatewaySim::start(QString* error)
{
    // The second boot port also answers as the boot loader, and a port of 0 is not opened.
    const std::pair<quint16, DeviceSession::Port> ports[] = {
        {m_options.appPort, DeviceSession::Port::Application},
        {m_options.bootPort, DeviceSession::Port::Boot},
        {m_options.bootPortSec, DeviceSession::Port::Boot},
    };
    for (const auto& [number, role] : ports) {
        if (number == 0)
            continue;
        // Room for the largest datagram and one byte more, so a longer one shows by its size.
        auto socket = std::make_unique<DatagramSocket>(wire::kHeaderSize + wire::kMaxPayload + wire::kCrcSize + 1);
        QString why;
        if (!socket->bind(m_options.address, number, &why)) {
            if (error)
                *error = QStringLiteral("cannot listen on %1 port %2: %3")
                             .arg(m_options.address.toString())
                             .arg(number)
                             .arg(why);
            return false;
        }
        socket->setReceiveBuffer(kSocketBuffer);
        // The index is taken before the push, so it is the listener's position in m_listeners.
        const int index = int(m_listeners.size());
        socket->onReadable(this, [this, index] { readPending(index); });
        m_listeners.push_back({std::move(socket), role});
    }
    return true;
}

bool GatewaySim::chance(double share) { return share > 0 && m_random.generateDouble() < share; }

int GatewaySim::jitter() { return m_options.jitterMs > 0 ? int(m_random.bounded(m_options.jitterMs + 1)) : 0; }

void GatewaySim::holdBackNs(qint64 ns, Delayed what)
{
    // Once kMaxPending datagrams wait, further ones are thrown away and counted as dropped.
    if (m_delayed.size() >= size_t(kMaxPending)) {
        ++m_dropped;
        return;
    }
    const qint64 due = m_clock.nsecsElapsed() + ns;
    // The timer is restarted only when the new entry is due before every other; otherwise it
    // already fires early enough.
    const bool first = m_delayed.empty() || due < m_delayed.begin()->first;
    m_delayed.emplace(due, std::move(what));
    // Rounded up: a timer never fires early.
    if (first)
        m_delayTimer.start(int((ns + 999999) / 1000000));
}

void GatewaySim::releaseDelayed()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Every entry due by now goes out, in due-time order.
    while (!m_delayed.empty() && m_delayed.begin()->first <= now) {
        const Delayed what = std::move(m_delayed.begin()->second);
        m_delayed.erase(m_delayed.begin());
        // Held-back answers are only queued, while held-back requests reach the device now and may
        // hold back their own answers.
        if (what.answer)
            m_listeners[size_t(what.listener)].socket->queue(what.datagram, what.peer);
        else
            deliver(what.listener, what.datagram, what.peer);
    }
    flushAll();
    if (!m_delayed.empty()) {
        // Rounded up: a timer never fires early, so the next one is due when it does.
        const qint64 left = m_delayed.begin()->first - m_clock.nsecsElapsed();
        m_delayTimer.start(int(std::max<qint64>(0, (left + 999999) / 1000000)));
    }
}

void GatewaySim::flushAll()
{
    for (Listener& l : m_listeners)
        l.socket->flush();
}

void GatewaySim::readPending(int listener)
{
    // Every request waiting is read and answered before the answers leave together.
    m_listeners[size_t(listener)].socket->receive([&](QByteArrayView in, const DatagramSocket::Peer& from) {
        ++m_received;
        // A decodable request with flags above 1 is counted in m_repeated; the datagram passes on
        // either way.
        if (Message m; decodeMessage(in, m) == DecodeError::None && m.flags > 1)
            ++m_repeated;
        // Zero, one or two copies pass, each with its own jitter.
        for (int copy = copiesThrough(); copy > 0; --copy) {
            const int ms = jitter();
            if (ms == 0)
                deliver(listener, in, from);
            else
                holdBack(ms, {listener, false, in.toByteArray(), from});
        }
        return true;
    });
    flushAll();
}

void GatewaySim::deliver(int listener, QByteArrayView datagram, const DatagramSocket::Peer& from)
{
    const std::optional<QByteArray> answer = m_device.handle(m_listeners[size_t(listener)].role, datagram,
                                                             {QHostAddress(from.address), from.port});
    if (!answer)
        return;
    // A device works through its requests one at a time: a burst is answered
    // over the time the whole burst takes.
    qint64 serviceNs = 0;
    if (m_options.serviceUs > 0) {
        const qint64 now = m_clock.nsecsElapsed();
        // Each answer is due one service time after the later of now and the previous answer.
        // Three requests arriving at once with serviceUs 100 are answered after 100, 200 and 300
        // µs.
        m_busyUntil = std::max(now, m_busyUntil) + qint64(m_options.serviceUs) * 1000;
        serviceNs = m_busyUntil - now;
    }
    // Answers face the same duplicate and drop chances as requests. Each copy waits the service
    // time plus delayMs plus fresh jitter.
    for (int copy = copiesThrough(); copy > 0; --copy) {
        const qint64 ns = serviceNs + qint64(m_options.delayMs + jitter()) * 1000000;
        if (ns == 0)
            m_listeners[size_t(listener)].socket->queue(*answer, from);
        else
            holdBackNs(ns, {listener, true, *answer, from});
    }
}

int GatewaySim::copiesThrough()
{
    // A duplicate makes two copies, and each copy is then dropped on its own chance, so a
    // duplicated datagram can still arrive only once.
    const int copies = chance(m_options.duplicate) ? 2 : 1;
    m_duplicated += copies - 1;
    int through = 0;
    for (int copy = 0; copy < copies; ++copy) {
        if (chance(m_options.drop))
            ++m_dropped;
        else
            ++through;
    }
    return through;
}

Status GatewaySim::dump(const QString& folder) const
{
    if (!QDir().mkpath(folder))
        return Status::Fail(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder)));
    const auto& regions = m_device.memory().regions();
    for (auto it = regions.begin(); it != regions.end(); ++it) {
        // Each region goes to a file named by its start address, written atomically.
        if (const Status st = writeFileAtomically(joinPath(folder, addressText(it.key()) + QStringLiteral(".bin")),
                                                  it.value());
            !st)
            return st;
    }
    return Status::Ok();
}

Status GatewaySim::load(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return Status::Fail(QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(folder)));
    // Files are loaded in name order; where they overlap, the bytes merge in memory and later
    // files overwrite earlier ones.
    const QStringList names = dir.entryList({QStringLiteral("0x*.bin")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return Status::Fail(QStringLiteral("no 0x....bin files in %1").arg(QDir::toNativeSeparators(folder)));
    for (const QString& name : names) {
        bool ok = false;
        // The name without ".bin" is read as hexadecimal.
        const uint address = name.chopped(4).toUInt(&ok, 16);
        if (!ok)
            return Status::Fail(QStringLiteral("%1: not named by an address").arg(name));
        QByteArray bytes;
        if (const Status read = readRegularFile(dir.filePath(name), bytes); !read)
            return read;
        // A load stops at the first bad file, and the files before it stay loaded.
        if (!m_device.preload(address, bytes))
            return Status::Fail(QStringLiteral("%1: %2 bytes at %3 do not lie inside one memory region")
                                    .arg(name)
                                    .arg(bytes.size())
                                    .arg(addressText(address)));
    }
    return Status::Ok();
}
