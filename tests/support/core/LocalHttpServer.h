#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP server on 127.0.0.1 for tests: answers every request with one
// canned reply and remembers the request lines. Runs on the test's thread, so
// it answers while the code under test waits in its local event loop.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Reply,         // status and body below, with a Content-Length
        ReplyNoLength, // status and body, the end marked by closing the connection
        Silent,        // accepts the connection and never answers
        Close,         // closes the connection without a word
    };

    LocalHttpServer();
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    Mode mode = Mode::Reply;
    QByteArray status = "200 OK";
    QByteArray body;
    QList<QByteArray> requestLines;

signals:
    // A request arrived; the reply is sent right after.
    void requested();

private:
    void answer(class QTcpSocket* socket);
    QTcpServer m_server;
};
