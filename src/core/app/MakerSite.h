#pragma once

#include <QString>
#include <QUrl>

// The maker's web site. Only the host is ours to choose; every page, the
// version service included, is built from it so that it is changed in one place.
inline constexpr const char* kMakerHost = "www.tarvex.com";

inline QString makerAddress() { return QString::fromLatin1(kMakerHost); }

inline QUrl makerUrl(const QString& pathAndQuery)
{
    return QUrl(QStringLiteral("http://") + makerAddress() + pathAndQuery);
}

// Home page, opened by the address link of the main window and the about box.
inline QUrl makerHomeUrl() { return makerUrl(QStringLiteral("/HOME/default.asp?frompg=KX48R21")); }

// Download page, shown when a newer version exists.
inline QUrl makerDownloadUrl() { return makerUrl(QStringLiteral("/Home/download/download.asp#GW48R21")); }
