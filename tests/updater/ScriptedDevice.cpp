/*
 * Runs a UDP responder on a thread of its own. The constructor starts the thread and spins until
 * it has tried to bind every requested port on one random loopback address. The thread then polls
 * each socket, counts datagrams per port under the mutex and hands each datagram to the script.
 * The destructor raises m_stop and joins, and the thread deletes its sockets on the way out.
 */
#include "ScriptedDevice.h"

#include "LoopbackAddress.h"

ScriptedDevice::ScriptedDevice(const QList<quint16>& ports, Script script)
    : m_ports(ports)
    , m_script(std::move(script))
{
    m_thread.reset(QThread::create([this] {
        QList<QUdpSocket*> sockets;
        // Sockets belong to this thread; another run may hold an address, so try a few.
        for (int attempt = 0; attempt < 5 && sockets.size() < m_ports.size(); ++attempt) {
            qDeleteAll(sockets);
            sockets.clear();
            m_address = randomLoopbackAddress();
            for (quint16 port : m_ports) {
                auto* s = new QUdpSocket;
                // One failed bind abandons this address. The partial set is deleted at the next
                // attempt, or after five attempts it simply means listening stays false.
                if (!s->bind(QHostAddress(m_address), port)) {
                    delete s;
                    break;
                }
                sockets.append(s);
            }
        }
        // listening is stored before ready, so the caller sees its final value once the
        // constructor returns.
        m_listening = sockets.size() == m_ports.size();
        m_ready = true;
        while (m_listening && !m_stop) {
            for (QUdpSocket* s : sockets) {
                // A 5 ms wait per socket keeps the loop checking m_stop. The script runs outside
                // the lock, so received() never waits on it.
                s->waitForReadyRead(5);
                while (s->hasPendingDatagrams()) {
                    const QNetworkDatagram in = s->receiveDatagram();
                    {
                        std::lock_guard lock(m_mutex);
                        ++m_received[s->localPort()];
                    }
                    if (m_script)
                        m_script(*s, in);
                }
            }
        }
        qDeleteAll(sockets);
    }));
    m_thread->start();
    while (!m_ready)
        QThread::msleep(1);
}

ScriptedDevice::~ScriptedDevice()
{
    m_stop = true;
    m_thread->wait();
}

int ScriptedDevice::received(quint16 port) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_received.find(port);
    return it == m_received.end() ? 0 : it->second;
}
