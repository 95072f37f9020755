/*
 * Simulates the device end of the update protocol. handle decodes a datagram and keeps the session
 * rules: who owns the session, and which sequence numbers are new, repeated or stale. Fresh
 * requests go to apply, which answers by mode and port. applyBoot handles unlocking, operations,
 * writes, reads and control writes in the boot loader, and endOperation checks a finished
 * operation's CRC. Session state, the memory image and the control writes persist across calls.
 * The version agreed in helloReply changes both the sequence rules and the flags echoed in
 * answers.
 */
#include "DeviceSession.h"

#include "protocol/Crc32.h"

#include <QElapsedTimer>
#include <memory>

namespace {
QString hex(uint32_t v) { return addressText(v); }
QString code(uint32_t v)
{
    return QStringLiteral("0x%1").arg(QString::number(v, 16).toUpper().rightJustified(3, QLatin1Char('0')));
}
} // namespace

void DeviceSession::note(const QString& text)
{
    if (log)
        log(text);
}

DeviceSession::DeviceSession()
    : memoryMap(std::begin(kGatewayMemory), std::end(kGatewayMemory))
{
    // The timer is held by pointer because the lambda's call operator is const. It starts on the
    // first reading, so time counts from the first use.
    clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
}

// A session is held while it has not been released by JUMP_APP and was heard from within the last
// ten seconds.
bool DeviceSession::held() const { return m_hasSession && !m_released && clock() - m_lastHeard < kSessionHoldMs; }

std::optional<QByteArray> DeviceSession::handle(Port port, QByteArrayView datagram, const Peer& from)
{
    ++m_stats.received;
    Message req;
    // Replies are never taken as requests, and undecodable datagrams get no answer.
    if (decodeMessage(datagram, req) != DecodeError::None || req.isReply()) {
        ++m_stats.malformed;
        return std::nullopt;
    }
    if (!m_hasSession || req.session != m_session) {
        // Only HELLO opens a session; anything else from a stranger is refused
        // without touching the state.
        if (req.baseType() != MsgType::Hello)
            return encodeMessage(req.reply(MsgStatus::UnknownSession));
        // A stray HELLO must not take the device from a run that is still going.
        if (held() && !(from == m_owner)) {
            ++m_stats.foreign;
            return std::nullopt;
        }
        // The HELLO is applied before the session is taken, so a HELLO that gets no answer (on the
        // application port in boot mode) opens nothing.
        const std::optional<Message> answer = apply(port, req);
        if (!answer) {
            ++m_stats.ignored;
            return std::nullopt;
        }
        m_hasSession = true;
        m_session = req.session;
        m_owner = from;
        m_released = false;
        m_lastHeard = clock();
        // Both marks start at the HELLO's number, so only later numbers count as new.
        m_lastSeq = m_highestSeq = req.seq;
        m_windowSeen.clear();
        m_lastAnswer = *answer;
        return answerTo(req, m_lastAnswer);
    }
    if (!(from == m_owner)) {
        ++m_stats.foreign;
        return std::nullopt;
    }
    m_lastHeard = clock();
    // A repeat of the last in-order request gets the cached answer again only when its type
    // matches; a different request reusing the number is dropped.
    if (req.seq == m_lastSeq) {
        if (m_lastAnswer.type != (req.type | kReplyFlag)) {
            ++m_stats.ignored;
            return std::nullopt;
        }
        ++m_stats.duplicates;
        return answerTo(req, m_lastAnswer);
    }
    // Version 2 takes writes and reads in any order after the last other
    // request: the host never has two of them over the same bytes in flight,
    // so a repeated one writes the same bytes again and changes nothing.
    const bool windowed = m_version >= 2 && (req.baseType() == MsgType::Write || req.baseType() == MsgType::Read);
    // Any number below m_lastSeq is stale, and in-order requests also need a number above every
    // one seen. With m_lastSeq 10 and writes 11 to 13 seen, a version 2 write 12 passes again, but
    // an END 12 is dropped.
    if (req.seq < m_lastSeq || (!windowed && req.seq <= m_highestSeq)) {
        ++m_stats.stale;
        return std::nullopt;
    }
    // The set only counts repeats: a repeated windowed request is applied again anyway. Past
    // kMaxWindowSeen entries, new numbers are no longer recorded.
    if (windowed) {
        if (m_windowSeen.contains(req.seq))
            ++m_stats.duplicates;
        else if (m_windowSeen.size() < kMaxWindowSeen)
            m_windowSeen.insert(req.seq);
    }
    const std::optional<Message> answer = apply(port, req);
    if (!answer) {
        ++m_stats.ignored;
        return std::nullopt;
    }
    m_highestSeq = std::max(m_highestSeq, req.seq);
    // Windowed answers are not cached and leave m_lastSeq where it is; any other request becomes
    // the new baseline and clears the window.
    if (windowed)
        return answerTo(req, *answer);
    m_lastSeq = req.seq;
    m_windowSeen.clear();
    m_lastAnswer = *answer;
    return answerTo(req, m_lastAnswer);
}

QByteArray DeviceSession::answerTo(const Message& req, Message answer) const
{
    // Version 1 sends 0 here whatever the request holds.
    answer.flags = m_version >= 2 ? req.flags : 0;
    return encodeMessage(answer);
}

Message DeviceSession::helloReply(const Message& req, MsgStatus status, DeviceMode mode)
{
    HelloReply hello{mode, wire::kMaxChunk};
    const auto offer = HelloRequest::decode(req.payload);
    // A device of version 1 reads no body: only a host that offers more gets more.
    if (maxVersion >= 2 && offer && offer->version >= 2) {
        hello.version = std::min(offer->version, maxVersion);
        hello.window = kWindow;
    }
    m_version = hello.version;
    return req.reply(status, hello.encode());
}

std::optional<Message> DeviceSession::apply(Port port, const Message& req)
{
    if (m_mode == DeviceMode::Application) {
        if (port == Port::Boot) {
            // The boot loader is not running: say so, so the host need not wait.
            if (req.baseType() == MsgType::Hello)
                return helloReply(req, MsgStatus::NotInBoot, DeviceMode::Application);
            return req.reply(MsgStatus::NotInBoot);
        }
        switch (req.baseType()) {
        case MsgType::Hello: return helloReply(req, MsgStatus::Ok, DeviceMode::Application);
        case MsgType::EnterBoot:
            note(QStringLiteral("entering boot mode"));
            // Entering boot mode locks the device again and drops any open operation.
            m_mode = DeviceMode::Boot;
            m_unlocked = false;
            m_op.reset();
            return req.reply(MsgStatus::Ok);
        default: return req.reply(MsgStatus::NotInBoot);
        }
    }
    // In boot mode the application does not run: its port stays silent.
    if (port == Port::Application)
        return std::nullopt;
    return applyBoot(req);
}

std::optional<Message> DeviceSession::applyBoot(const Message& req)
{
    switch (req.baseType()) {
    case MsgType::Hello: return helloReply(req, MsgStatus::Ok, DeviceMode::Boot);
    case MsgType::EnterBoot: return req.reply(MsgStatus::Ok);
    case MsgType::Unlock: {
        const auto u = UnlockRequest::decode(req.payload);
        if (!u)
            return req.reply(MsgStatus::BadRequest);
        // Without a configured code any code unlocks; a wrong code also locks a device that was
        // open.
        if (protectionCode && *protectionCode != u->code) {
            note(QStringLiteral("protection code %1 refused").arg(code(u->code)));
            m_unlocked = false;
            return req.reply(MsgStatus::Locked);
        }
        m_unlocked = true;
        m_controls.append({MsgType::Unlock, u->address, u->code, {}});
        note(QStringLiteral("protection code %1 at %2").arg(code(u->code), hex(u->address)));
        return req.reply(MsgStatus::Ok);
    }
    case MsgType::JumpApp:
        note(QStringLiteral("jump to application"));
        // JUMP_APP marks the session released, so held() turns false and another peer's HELLO may
        // take the device at once.
        m_released = true;
        m_mode = DeviceMode::Application;
        m_unlocked = false;
        m_op.reset();
        return req.reply(MsgStatus::Ok);
    default: break;
    }
    // Everything past this point needs a successful UNLOCK.
    if (!m_unlocked)
        return req.reply(MsgStatus::Locked);

    switch (req.baseType()) {
    case MsgType::Begin: {
        const auto b = BeginRequest::decode(req.payload);
        if (!b)
            return req.reply(MsgStatus::BadRequest);
        // Refused at once: memory is only ever held for the device's own regions.
        if (!insideOneRegion(memoryMap, b->address, b->length)) {
            note(QStringLiteral("operation of %1 bytes at %2 refused: outside the device's memory")
                     .arg(b->length)
                     .arg(hex(b->address)));
            // A refused BEGIN also ends any earlier operation.
            m_op.reset();
            return req.reply(MsgStatus::OutOfRange);
        }
        m_op = b;
        note(QStringLiteral("operation: %1 bytes at %2, bank type %3")
                 .arg(b->length)
                 .arg(hex(b->address))
                 .arg(b->bankType));
        return req.reply(MsgStatus::Ok);
    }
    case MsgType::Write: {
        if (!m_op)
            return req.reply(MsgStatus::NoOperation);
        const auto d = DataBlock::decode(req.payload);
        if (!d)
            return req.reply(MsgStatus::BadRequest);
        // The 64-bit sums keep an address near the top of the 32-bit range from wrapping past the
        // operation's end.
        if (d->address < m_op->address
            || uint64_t(d->address) + d->data.size() > uint64_t(m_op->address) + m_op->length)
            return req.reply(MsgStatus::OutOfRange);
        m_memory.write(d->address, d->data);
        return req.reply(MsgStatus::Ok, Span{d->address, static_cast<uint16_t>(d->data.size())}.encode());
    }
    case MsgType::Read: {
        const auto s = Span::decode(req.payload);
        if (!s)
            return req.reply(MsgStatus::BadRequest);
        if (!insideOneRegion(memoryMap, s->address, s->length))
            return req.reply(MsgStatus::OutOfRange);
        QByteArray data = m_memory.read(s->address, s->length);
        // The corrupted address is fixed at the first such read and flipped in every later read
        // that covers it; the memory itself stays unchanged.
        if (corruptReadback || corruptAddress) {
            if (!m_badCell)
                m_badCell = corruptAddress.value_or(s->address);
            if (*m_badCell >= s->address && *m_badCell - s->address < s->length)
                data[*m_badCell - s->address] = static_cast<char>(data[*m_badCell - s->address] ^ 0xFF);
        }
        return req.reply(MsgStatus::Ok, DataBlock{s->address, data}.encode());
    }
    case MsgType::End: return endOperation(req);
    case MsgType::Command:
    case MsgType::InternalData: {
        const auto c = CommandRequest::decode(req.payload);
        // COMMAND must carry no data, and INTERNAL_DATA must carry some.
        if (!c || (req.baseType() == MsgType::Command) != c->data.isEmpty())
            return req.reply(MsgStatus::BadRequest);
        m_controls.append({req.baseType(), c->address, c->command, c->data});
        note(QStringLiteral("%1 0x%2 at %3%4")
                 .arg(req.baseType() == MsgType::Command ? QStringLiteral("command")
                                                         : QStringLiteral("internal data, command"))
                 .arg(QString::number(c->command, 16).toUpper().rightJustified(2, QLatin1Char('0')))
                 .arg(hex(c->address))
                 .arg(c->data.isEmpty() ? QString()
                                        : QStringLiteral(", data ") + QString::fromLatin1(c->data.toHex(' '))));
        return req.reply(MsgStatus::Ok);
    }
    default: return req.reply(MsgStatus::BadRequest);
    }
}

Message DeviceSession::endOperation(const Message& req)
{
    if (!m_op)
        return req.reply(MsgStatus::NoOperation);
    // The operation is closed before the check, so an END after a failed check gets NoOperation.
    const BeginRequest op = *m_op;
    m_op.reset();
    // Bytes never written read as 0xFF and count in the CRC.
    const QByteArray image = m_memory.read(op.address, op.length);
    const uint32_t crc = crc32(image);
    if (crc != op.crc) {
        note(QStringLiteral("operation at %1: memory check failed").arg(hex(op.address)));
        return req.reply(MsgStatus::VerifyFailed, EndReply{crc}.encode());
    }
    // The extra check runs only after the CRC matches, and its status is sent along with the CRC.
    const MsgStatus extra = verifyImage ? verifyImage(op, image) : MsgStatus::Ok;
    note(QStringLiteral("operation at %1 complete: %2").arg(hex(op.address), statusText(extra)));
    return req.reply(extra, EndReply{crc}.encode());
}

bool DeviceSession::preload(uint32_t address, QByteArrayView data)
{
    // Preloading skips the session, unlocking and operation checks; only the memory map bounds it.
    if (!insideOneRegion(memoryMap, address, uint64_t(data.size())))
        return false;
    m_memory.write(address, data);
    return true;
}
