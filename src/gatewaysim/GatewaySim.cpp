#include "GatewaySim.h"

#include "ParameterBlock.h"
#include "core/common/AtomicFile.h"
#include "core/common/Paths.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

GatewaySim::GatewaySim(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_random(m_options.seed ? m_options.seed : QRandomGenerator::system()->generate64())
    , m_buffer(wire::kHeaderSize + wire::kMaxPayload + wire::kCrcSize + 1, Qt::Uninitialized)
{
    m_device.protectionCode = m_options.protection;
    m_device.corruptReadback = m_options.corruptReadback;
    m_device.corruptAddress = m_options.corruptAddress;
    m_device.maxVersion = m_options.protocol;
    m_device.log = [this](const QString& line) {
        if (log)
            log(line);
    };
    m_device.verifyImage = [](const BeginRequest& op, const QByteArray& image) {
        if (op.address == paramblock::kAddress && op.length == paramblock::kSize && !paramblock::checksumOk(image))
            return MsgStatus::ParamChecksum;
        return MsgStatus::Ok;
    };
}

GatewaySim::~GatewaySim() = default;

bool GatewaySim::start(QString* error)
{
    const std::pair<quint16, DeviceSession::Port> ports[] = {
        {m_options.appPort, DeviceSession::Port::Application},
        {m_options.bootPort, DeviceSession::Port::Boot},
        {m_options.bootPortSec, DeviceSession::Port::Boot},
    };
    for (const auto& [number, role] : ports) {
        if (number == 0)
            continue;
        auto* socket = new QUdpSocket(this);
        if (!socket->bind(m_options.address, number)) {
            if (error)
                *error = QStringLiteral("cannot listen on %1 port %2: %3")
                             .arg(m_options.address.toString())
                             .arg(number)
                             .arg(socket->errorString());
            return false;
        }
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kSocketBuffer));
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, r = role] { readPending(socket, r); });
        m_sockets.append(socket);
    }
    return true;
}

bool GatewaySim::chance(double share) { return share > 0 && m_random.generateDouble() < share; }

int GatewaySim::jitter() { return m_options.jitterMs > 0 ? int(m_random.bounded(m_options.jitterMs + 1)) : 0; }

bool GatewaySim::later(int ms, QUdpSocket* socket, std::function<void(QUdpSocket*)> what)
{
    if (ms <= 0) {
        what(socket);
        return true;
    }
    if (m_pending >= kMaxPending)
        return false;
    ++m_pending;
    QTimer::singleShot(ms, this, [this, guard = QPointer<QUdpSocket>(socket), what = std::move(what)] {
        --m_pending;
        if (guard)
            what(guard);
    });
    return true;
}

void GatewaySim::readPending(QUdpSocket* socket, DeviceSession::Port port)
{
    // Read until the socket is empty: one wake-up serves a whole burst of requests.
    QHostAddress from;
    quint16 fromPort = 0;
    for (;;) {
        const qint64 size = socket->readDatagram(m_buffer.data(), m_buffer.size(), &from, &fromPort);
        if (size < 0)
            return;
        const QByteArrayView in(m_buffer.constData(), size);
        for (int copy = copiesThrough(); copy > 0; --copy) {
            const int ms = jitter();
            if (ms == 0)
                deliver(socket, port, in, from, fromPort);
            else if (!later(ms, socket, [this, port, d = in.toByteArray(), from, fromPort](QUdpSocket* s) {
                         deliver(s, port, d, from, fromPort);
                     }))
                ++m_dropped;
        }
    }
}

void GatewaySim::deliver(QUdpSocket* socket, DeviceSession::Port port, QByteArrayView datagram,
                         const QHostAddress& from, quint16 fromPort)
{
    const std::optional<QByteArray> answer = m_device.handle(port, datagram, {from, fromPort});
    if (!answer)
        return;
    for (int copy = copiesThrough(); copy > 0; --copy) {
        const int ms = m_options.delayMs + jitter();
        if (ms == 0)
            send(socket, *answer, from, fromPort);
        else if (!later(ms, socket, [this, a = *answer, from, fromPort](QUdpSocket* s) { send(s, a, from, fromPort); }))
            ++m_dropped;
    }
}

int GatewaySim::copiesThrough()
{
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

void GatewaySim::send(QUdpSocket* socket, const QByteArray& datagram, const QHostAddress& to, quint16 toPort)
{
    socket->writeDatagram(datagram, to, toPort);
}

Status GatewaySim::dump(const QString& folder) const
{
    if (!QDir().mkpath(folder))
        return Status::Fail(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder)));
    const auto& regions = m_device.memory().regions();
    for (auto it = regions.begin(); it != regions.end(); ++it) {
        if (const Status st = writeFileAtomically(joinPath(folder, addressText(it.key()) + QStringLiteral(".bin")),
                                                  it.value());
            !st)
            return st;
    }
    return Status::Ok();
}
