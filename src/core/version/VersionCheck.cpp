/*
 * Asks the version service whether newer software exists and interprets its answer. Ask_Version
 * builds the service URL from the base, which tests can override, and SW_Code, then fetches it
 * with httpGet. Is_Newer_Version_Reply compares the reply with kSwVersion: it accepts only the
 * exact "VER. d.ddd" form, then compares the numbers that Conv_Version reads. A static flag marks
 * a check in progress, so a check started from inside the wait returns at once.
 */
#include "core/version/VersionCheck.h"

#include "core/app/AppState.h"
#include "core/app/MakerSite.h"
#include "core/version/HttpGet.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {
const char* const kServicePath = "/home/download/GetversionSW.asp";

QUrl& overriddenBase()
{
    static QUrl base;
    return base;
}

bool& running()
{
    static bool flag = false;
    return flag;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

int Conv_Version(const QString& Ver_str)
{
    const qsizetype blank = Ver_str.indexOf(QLatin1Char(' '));
    const QString v = (blank < 0 ? Ver_str : Ver_str.mid(blank + 1)).trimmed();
    if (v.size() < 5)
        return -1;
    int number = 0;
    // Characters 0, 2, 3 and 4 skip the dot: "1.002" gives 1002, and "VER. 2.010" gives 2010 after
    // the blank.
    for (const qsizetype i : {0, 2, 3, 4}) {
        if (!isAsciiDigit(v[i]))
            return -1;
        number = number * 10 + (v[i].unicode() - '0');
    }
    return number;
}

bool Is_Newer_Version_Reply(const QString& reply, const QString& ownVersion)
{
    const QString trimmed = reply.trimmed();
    const QString upper = trimmed.toUpper();
    // A reply of version 0.000 counts as no newer version, whatever the own version is.
    if (upper.isEmpty() || upper == QLatin1String("VER. 0.000"))
        return false;
    // An error page or anything else the site might send is no version.
    static const QRegularExpression form(QStringLiteral("^VER\\. +[0-9]\\.[0-9]{3}$"));
    if (!form.match(upper).hasMatch())
        return false;
    const int own = Conv_Version(ownVersion);
    const int offered = Conv_Version(trimmed);
    // An unreadable own version makes every reply count as not newer.
    return own != -1 && offered != -1 && offered > own;
}

QUrl Version_Service_Url(const QUrl& base, const QString& productCode)
{
    QUrl url = base;
    url.setPath(QString::fromLatin1(kServicePath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("nomesw"), productCode);
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

QUrl versionServiceBase()
{
    const QUrl& base = overriddenBase();
    return base.isEmpty() ? makerUrl(QString()) : base;
}

void setVersionServiceBase(const QUrl& base) { overriddenBase() = base; }

bool Version_Check_Running() { return running(); }

VersionAnswer Ask_Version()
{
    // The wait lets timers run, so a timer could start a second check inside the first.
    if (running())
        return VersionAnswer::NotNewer;
    running() = true;
    QByteArray body;
    const QUrl url = Version_Service_Url(versionServiceBase(), appState().SW_Code);
    // Uses the default limits: a body of at most 4096 bytes and a ten-second time-out.
    const bool got = httpGet(url, body);
    running() = false;
    if (!got)
        return VersionAnswer::Unreachable;
    return Is_Newer_Version_Reply(QString::fromUtf8(body), QString::fromLatin1(kSwVersion)) ? VersionAnswer::Newer
                                                                                            : VersionAnswer::NotNewer;
}

bool Check_Version() { return Ask_Version() == VersionAnswer::Newer; }
