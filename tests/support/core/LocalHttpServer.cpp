/*
 * Accepts local connections, gathers each request until its headers end, records the request line
 * and answers according to the current mode.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free port; baseUrl reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Parented to the server, so a socket still open is deleted with it.
            socket->setParent(this);
            if (mode == Mode::Close) {
                socket->close();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

QUrl LocalHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

void LocalHttpServer::answer(QTcpSocket* socket)
{
    // Bytes from earlier readyRead signals are kept in a socket property, so a request split
    // across packets is handled once the blank line ending its headers arrives.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    requestLines << request.left(request.indexOf("\r\n"));
    emit requested();
    if (mode == Mode::Silent)
        return;
    // HTTP/1.0 with Connection: close, so in ReplyNoLength the closed connection marks the end of
    // the body.
    QByteArray head = "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\n";
    if (mode == Mode::Reply)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket->write(head + "\r\n" + body);
    socket->disconnectFromHost();
}
