#pragma once

#include <QString>
#include <QUrl>

// Version number of a version text, "1.001" or a reply "VER. 1.002": after the
// first blank (the whole text when there is none), blanks around removed, the
// 1st, 3rd, 4th and 5th characters read as one decimal number. -1 when those
// are not four digits or the text is shorter than five characters.
int Conv_Version(const QString& Ver_str);

// Whether a reply of the version service names a newer version than
// `ownVersion`. Only "VER." + blank + one digit, a dot and three digits counts.
bool Is_Newer_Version_Reply(const QString& reply, const QString& ownVersion);

// The version service's address for `productCode` on the site `base`.
QUrl Version_Service_Url(const QUrl& base, const QString& productCode);

// The site the version service is asked at: the maker's, unless a test has
// pointed it at a local server. An empty url restores the maker's site.
QUrl versionServiceBase();
void setVersionServiceBase(const QUrl& base);

// Asks the version service whether a version newer than this software's
// exists, for the product code SW_Code. Blocks, without taking user input,
// until the reply or a time-out; any failure means no newer version. A check
// asked for while another one is waiting finds nothing.
bool Check_Version();
// The same question, telling a service that could not be reached (no reply,
// an HTTP error, a time-out) from one that knows no newer version.
enum class VersionAnswer { Newer, NotNewer, Unreachable };
VersionAnswer Ask_Version();
bool Version_Check_Running();
