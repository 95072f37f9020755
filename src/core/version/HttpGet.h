#pragma once

#include <QByteArray>
#include <QUrl>

// Limits of one blocking GET.
struct HttpGetLimits {
    int timeoutMs = 10000;      // to connect, and between two pieces of the reply
    qint64 maxBodyBytes = 4096; // a longer reply counts as a failure
};

// GETs `url` and waits for the whole reply. The wait runs a local event loop that
// leaves user input queued, so windows keep painting but nobody can click into
// them meanwhile. Returns false on any failure: no connection, time-out, a status
// other than 2xx (redirects are not followed) or a body over the limit.
bool httpGet(const QUrl& url, QByteArray& body, const HttpGetLimits& limits = {});
