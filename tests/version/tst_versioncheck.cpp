/*
 * Tests the software version check: Conv_Version and Is_Newer_Version_Reply are checked directly
 * on strings, while Check_Version and httpGet run against a LocalHttpServer on localhost. Each
 * test points the service at its server with setVersionServiceBase, and cleanup clears that
 * override so the next test starts from the default base. The server records every request line,
 * so tests can check what was sent as well as what came back.
 */
#include "LocalHttpServer.h"

#include "core/app/AppState.h"
#include "core/version/HttpGet.h"
#include "core/version/VersionCheck.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void convVersion_data();
    void convVersion();
    void replyRules_data();
    void replyRules();
    void serviceUrl();
    void checkAgainstServer_data();
    void checkAgainstServer();
    void noServer();
    void silentServerTimesOut();
    void oversizedBodyFails_data();
    void oversizedBodyFails();
};

// checkAgainstServer expects the request to name KX48R21, so the code set here must be the one
// Check_Version sends.
void TestVersionCheck::init() { appState().SW_Code = QString::fromLatin1(kSwCode); }

// An empty QUrl drops the override; serviceUrl then expects versionServiceBase to fall back to an
// http base with a host.
void TestVersionCheck::cleanup() { setVersionServiceBase(QUrl()); }

// The digits are read from fixed places after an optional prefix, and the dot's place is skipped:
// "1x001" still gives 1001, and "1.0015" gives 1001 because the fifth digit is never read. A
// missing or non-digit place gives -1.
void TestVersionCheck::convVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("own version") << "1.001" << 1001;
    QTest::newRow("reply") << "VER. 1.002" << 1002;
    QTest::newRow("blanks around the version") << "VER.   2.345  " << 2345;
    QTest::newRow("the dot is not looked at") << "1x001" << 1001;
    QTest::newRow("extra characters ignored") << "1.0015" << 1001;
    QTest::newRow("zero") << "VER. 0.000" << 0;
    QTest::newRow("too short") << "1.01" << -1;
    QTest::newRow("short after the blank") << "VER. 1.01" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letter in a digit place") << "1.0a1" << -1;
    QTest::newRow("sign in a digit place") << "-.001" << -1;
    QTest::newRow("prefix only") << "VER." << -1;
}

void TestVersionCheck::convVersion()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(Conv_Version(text), expected);
}

// These rules are stricter than Conv_Version's. The reply must be exactly "VER. d.ddd", with the
// prefix in any case and blanks or line ends trimmed around it. It counts only if it is above the
// own version 1.001, so 1.010 is newer but 1.001 and 0.999 are not.
void TestVersionCheck::replyRules_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("newer");
    QTest::newRow("no version") << "VER. 0.000" << false;
    QTest::newRow("no version, small letters") << "ver. 0.000" << false;
    QTest::newRow("same version") << "VER. 1.001" << false;
    QTest::newRow("older version") << "VER. 0.999" << false;
    QTest::newRow("newer version") << "VER. 1.010" << true;
    QTest::newRow("newer, small letters and blanks") << "  ver. 1.002\r\n" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("no prefix") << "2.000" << false;
    QTest::newRow("other prefix") << "XYZ 2.000" << false;
    QTest::newRow("no dot") << "VER. 2x000" << false;
    QTest::newRow("two digits before the dot") << "VER. 12.000" << false;
    QTest::newRow("four digits after the dot") << "VER. 2.0000" << false;
    QTest::newRow("trailing text") << "VER. 2.000 beta" << false;
    QTest::newRow("error page") << "<html><body>Not here</body></html>" << false;
}

void TestVersionCheck::replyRules()
{
    QFETCH(QString, reply);
    QFETCH(bool, newer);
    QCOMPARE(Is_Newer_Version_Reply(reply, QStringLiteral("1.001")), newer);
}

void TestVersionCheck::serviceUrl()
{
    const QUrl url = Version_Service_Url(QUrl(QStringLiteral("http://example.test")), QStringLiteral("KX48R21"));
    QCOMPARE(url.toString(), QStringLiteral("http://example.test/home/download/GetversionSW.asp?nomesw=KX48R21"));
    QCOMPARE(versionServiceBase().scheme(), QStringLiteral("http"));
    QVERIFY(!versionServiceBase().host().isEmpty());
}

// Only a 200 status with a valid, newer body gives true. A 404, 500 or 302 carrying "VER. 9.999"
// still gives false, and the Location header must not be followed.
void TestVersionCheck::checkAgainstServer_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer") << QByteArray("200 OK") << QByteArray("VER. 1.010") << true;
    QTest::newRow("newer with line end") << QByteArray("200 OK") << QByteArray("VER. 1.002\r\n") << true;
    QTest::newRow("same") << QByteArray("200 OK") << QByteArray("VER. 1.001") << false;
    QTest::newRow("none, small letters") << QByteArray("200 OK") << QByteArray("ver. 0.000") << false;
    QTest::newRow("empty body") << QByteArray("200 OK") << QByteArray() << false;
    QTest::newRow("malformed") << QByteArray("200 OK") << QByteArray("VERSION 2") << false;
    QTest::newRow("not found") << QByteArray("404 Not Found") << QByteArray("VER. 9.999") << false;
    QTest::newRow("server error") << QByteArray("500 Internal Server Error") << QByteArray("VER. 9.999") << false;
    QTest::newRow("redirect not followed")
        << QByteArray("302 Found\r\nLocation: /elsewhere") << QByteArray("VER. 9.999") << false;
}

void TestVersionCheck::checkAgainstServer()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, newer);
    LocalHttpServer server;
    server.status = status;
    server.body = body;
    setVersionServiceBase(server.baseUrl());

    QCOMPARE(Check_Version(), newer);
    // Exactly one request line shows there was no retry and no redirect hop.
    QCOMPARE(server.requestLines.size(), 1);
    QVERIFY2(server.requestLines.first().startsWith("GET /home/download/GetversionSW.asp?nomesw=KX48R21 HTTP/"),
             server.requestLines.first().constData());
    // After Check_Version returns, no check may be left running.
    QVERIFY(!Version_Check_Running());
}

void TestVersionCheck::noServer()
{
    // Listening on port 0 gets a free port, and closing it at once leaves that port refusing
    // connections.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    setVersionServiceBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    QVERIFY(!Check_Version());

    LocalHttpServer closing;
    // This second case reaches a server that accepts the connection and then closes it without a
    // reply.
    closing.mode = LocalHttpServer::Mode::Close;
    setVersionServiceBase(closing.baseUrl());
    QVERIFY(!Check_Version());
}

void TestVersionCheck::silentServerTimesOut()
{
    LocalHttpServer server;
    server.mode = LocalHttpServer::Mode::Silent;
    // The body starts with text so the test can show that a failed request empties it.
    QByteArray body = "left over";
    // Timers (and painting) go on while the request waits.
    bool timerRan = false;
    QTimer::singleShot(20, this, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    // The request gets a 300 ms timeout and a 4096-byte limit. The 5000 ms bound only proves the
    // timeout cut the wait short.
    QVERIFY(!httpGet(server.baseUrl(), body, {300, 4096}));
    QVERIFY(timerRan);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(body.isEmpty());
    QCOMPARE(server.requestLines.size(), 1);
}

// The default limit must be 4096 bytes, since exactly 4096 succeeds and 4097 fails. ReplyNoLength
// checks the limit while reading a body with no announced length, here 200000 bytes.
void TestVersionCheck::oversizedBodyFails_data()
{
    QTest::addColumn<LocalHttpServer::Mode>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("at the limit") << LocalHttpServer::Mode::Reply << 4096 << true;
    QTest::newRow("announced too long") << LocalHttpServer::Mode::Reply << 4097 << false;
    QTest::newRow("unannounced at the limit") << LocalHttpServer::Mode::ReplyNoLength << 4096 << true;
    QTest::newRow("unannounced too long") << LocalHttpServer::Mode::ReplyNoLength << 200000 << false;
}

void TestVersionCheck::oversizedBodyFails()
{
    QFETCH(LocalHttpServer::Mode, mode);
    QFETCH(int, size);
    QFETCH(bool, ok);
    LocalHttpServer server;
    server.mode = mode;
    server.body = QByteArray(size, 'x');
    QByteArray body;
    QCOMPARE(httpGet(server.baseUrl(), body), ok);
    // A rejected body must come back empty, not cut off at the limit.
    QCOMPARE(body.size(), ok ? size : 0);
}

// Runs with a core application and no GUI; its event loop is what lets the timer in
// silentServerTimesOut fire.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
