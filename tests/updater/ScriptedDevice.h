#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// A stand-in for the device that does exactly what a test scripts: sockets on
// a loopback address of its own, served on a thread of their own so that a
// blocking host can talk to it. Counts what arrives on each port.
class ScriptedDevice {
public:
    // Called on the device's thread for every datagram; `socket` is the port it came in on.
    using Script = std::function<void(QUdpSocket& socket, const QNetworkDatagram& in)>;

    ScriptedDevice(const QList<quint16>& ports, Script script);
    ~ScriptedDevice();

    bool listening() const { return m_listening; }
    QString address() const { return m_address; }
    int received(quint16 port) const;

private:
    QList<quint16> m_ports;
    Script m_script;
    QString m_address;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ready = false;
    std::atomic<bool> m_listening = false;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::map<quint16, int> m_received;
};
