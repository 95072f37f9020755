/*
 * Fetches one URL with a blocking GET: the request always goes to the network, never follows
 * redirects and does not use HTTP/2. Signal handlers collect the body piece by piece and abort
 * once the announced length or the collected bytes pass the limit. A single-shot timer aborts the
 * whole transfer after twice the time-out. After the local loop ends, the rest of the body is
 * read. Success needs no error, no overrun and a 2xx status; on failure the body is left empty.
 */
#include "core/version/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool httpGet(const QUrl& url, QByteArray& body, const HttpGetLimits& limits)
{
    body.clear();
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = manager.get(request);
    bool tooLong = false;
    const auto keep = [&] {
        body += reply->readAll();
        if (body.size() > limits.maxBodyBytes) {
            tooLong = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBodyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, keep);

    // The transfer time-out only sees silence; a server that trickles bytes
    // forever is stopped by this overall limit (connection plus reading).
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(2 * limits.timeoutMs);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished before the connect would never emit finished, so the loop runs only
    // otherwise.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    // Bytes that arrived after the last readyRead are still waiting in the reply.
    if (!tooLong && reply->error() == QNetworkReply::NoError)
        keep();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !tooLong && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    delete reply;
    if (!ok)
        body.clear();
    return ok;
}
