// kx48r21-gateway-sim: the gateway's side of the update protocol, for tests
// and demonstrations. Runs until SIGTERM or SIGINT, then writes what it
// received to the dump folder and ends with 0.
#include "GatewaySim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

namespace {
// The signal handler only sets this flag; a 20 ms timer in main reads it and quits the event loop,
// so no Qt code and no output runs inside the handler.
volatile std::sig_atomic_t g_stop = 0;
extern "C" void onSignal(int) { g_stop = 1; }

// Flushes after every line, so a process reading stdout through a pipe sees each line as soon as
// it is printed rather than when a buffer fills.
void print(const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Exit code 2 covers a bad command line and a failed --load; main uses 3 when a port cannot be
// bound and 4 when the dump fails.
int usage(const QString& why)
{
    std::fprintf(stderr, "kx48r21-gateway-sim: %s\n", why.toLocal8Bit().constData());
    return 2;
}

// The emulator's settings from the command line; an error text when they are unusable.
std::optional<QString> readOptions(const QCoreApplication& app, GatewaySim::Options& o, QString& dumpDir,
                                   QString& loadDir)
{
    // process() prints help or an unknown-option error and ends the program itself, so the checks
    // below only see options the parser accepted.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gateway emulator for the Ethernet update."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("IPv4 address to listen on (required)."),
                                     QStringLiteral("A"));
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Share of datagrams lost each way (0..1)."),
                                  QStringLiteral("P"));
    const QCommandLineOption duplicate(QStringLiteral("duplicate"),
                                       QStringLiteral("Share of datagrams repeated each way (0..1)."),
                                       QStringLiteral("P"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("Delay of every answer."),
                                   QStringLiteral("N"));
    const QCommandLineOption jitterOpt(
        QStringLiteral("jitter-ms"),
        QStringLiteral("Extra random delay up to N of every request and answer (reorders them)."), QStringLiteral("N"));
    const QCommandLineOption corrupt(QStringLiteral("corrupt-readback"),
                                     QStringLiteral("Flip one byte in what reads answer."));
    const QCommandLineOption corruptAt(QStringLiteral("corrupt-at"),
                                       QStringLiteral("Flip the byte at this address in what reads answer."),
                                       QStringLiteral("ADDRESS"));
    const QCommandLineOption protocolOpt(QStringLiteral("protocol"),
                                         QStringLiteral("Highest protocol version spoken, 1 or 2 (default 2)."),
                                         QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Folder for the memory regions at the end (required)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption load(
        QStringLiteral("load"), QStringLiteral("Folder of memory regions, as --dump writes them, held from the start."),
        QStringLiteral("DIR"));
    const QCommandLineOption appPort(QStringLiteral("app-port"), QStringLiteral("Application port (default 10000)."),
                                     QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption bootPort(QStringLiteral("boot-port"), QStringLiteral("Boot port (default 2008; 0: none)."),
                                      QStringLiteral("N"), QStringLiteral("2008"));
    const QCommandLineOption bootPortSec(QStringLiteral("boot-port-sec"),
                                         QStringLiteral("Second boot port (default 2007; 0: none)."),
                                         QStringLiteral("N"), QStringLiteral("2007"));
    const QCommandLineOption protection(QStringLiteral("protection"),
                                        QStringLiteral("Accept only this protection code."), QStringLiteral("CODE"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the fault generator."),
                                  QStringLiteral("N"));
    parser.addOptions({address, drop, duplicate, delay, jitterOpt, corrupt, corruptAt, protocolOpt, dump, load, appPort,
                       bootPort, bootPortSec, protection, seed});
    parser.process(app);

    if (!parser.isSet(address) || !parser.isSet(dump))
        return QStringLiteral("--address and --dump are required");
    // setAddress() also accepts IPv6 text, which is refused here because the sockets only speak
    // IPv4.
    if (!o.address.setAddress(parser.value(address)) || o.address.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("not an IPv4 address: %1").arg(parser.value(address));
    // An option not given leaves `out` at its default and `ok` true; text that is not a number
    // leaves `ok` false. For example "--drop 1.5" parses but fails the range check, "--drop abc"
    // fails the parse.
    auto share = [&](const QCommandLineOption& opt, double& out) {
        bool ok = true;
        if (parser.isSet(opt))
            out = parser.value(opt).toDouble(&ok);
        return ok && out >= 0 && out <= 1;
    };
    if (!share(drop, o.drop) || !share(duplicate, o.duplicate))
        return QStringLiteral("--drop and --duplicate take a share from 0 to 1");
    // The numeric options in the order they are checked; one without a
    // default is read only when given.
    struct Number {
        // Refers to the option objects above, which live until readOptions returns and so outlive
        // this table.
        const QCommandLineOption& option;
        quint64 min;
        quint64 max;
        QString error;
        std::function<void(quint64)> set;
    };
    // Each `set` narrows the value to its field's type only after the range check below, so for
    // example a port of 70000 is refused instead of wrapping.
    const Number numbers[] = {
        {delay, 0, 60000, QStringLiteral("--delay-ms takes 0 to 60000"), [&](quint64 v) { o.delayMs = int(v); }},
        {jitterOpt, 0, 60000, QStringLiteral("--jitter-ms takes 0 to 60000"), [&](quint64 v) { o.jitterMs = int(v); }},
        {corruptAt, 0, 0xFFFFFFFFu, QStringLiteral("bad --corrupt-at"),
         [&](quint64 v) { o.corruptAddress = uint32_t(v); }},
        {protocolOpt, 1, 2, QStringLiteral("--protocol takes 1 or 2"), [&](quint64 v) { o.protocol = uint8_t(v); }},
        {appPort, 1, 65535, QStringLiteral("bad --app-port"), [&](quint64 v) { o.appPort = quint16(v); }},
        {bootPort, 0, 65535, QStringLiteral("bad --boot-port"), [&](quint64 v) { o.bootPort = quint16(v); }},
        {bootPortSec, 0, 65535, QStringLiteral("bad --boot-port-sec"), [&](quint64 v) { o.bootPortSec = quint16(v); }},
        {protection, 0, 0xFFFFFFFFu, QStringLiteral("bad --protection"),
         [&](quint64 v) { o.protection = uint32_t(v); }},
        {seed, 0, ~quint64(0), QStringLiteral("bad --seed"), [&](quint64 v) { o.seed = v; }},
    };
    for (const Number& n : numbers) {
        // --delay-ms, --jitter-ms, --corrupt-at, --protection and --seed have no default, so when
        // absent they keep the Options values and the two optionals stay empty; --protocol and the
        // ports are always parsed, from their default text when not given.
        if (!parser.isSet(n.option) && n.option.defaultValues().isEmpty())
            continue;
        bool ok = true;
        // Base 0 takes C-style prefixes: "0x7800" is hexadecimal, "4096" decimal, and a leading
        // zero as in "010" means octal, giving 8.
        const quint64 v = parser.value(n.option).toULongLong(&ok, 0);
        // The first failing option in table order decides the message; "--protocol 3" fails here
        // because 3 is above its maximum of 2.
        if (!ok || v < n.min || v > n.max)
            return n.error;
        n.set(v);
    }
    o.corruptReadback = parser.isSet(corrupt);
    dumpDir = parser.value(dump);
    // Empty when --load is absent, which main takes as "start with nothing loaded".
    loadDir = parser.value(load);
    return std::nullopt;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx48r21-gateway-sim"));
    GatewaySim::Options o;
    QString dumpDir;
    QString loadDir;
    if (const auto error = readOptions(app, o, dumpDir, loadDir))
        return usage(*error);

    GatewaySim sim(o);
    sim.log = print;
    // The folder is read before any port is bound; a failed load ends with exit code 2 and nothing
    // is dumped.
    if (!loadDir.isEmpty()) {
        if (const Status s = sim.load(loadDir); !s)
            return usage(s.error);
    }
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "kx48r21-gateway-sim: %s\n", error.toLocal8Bit().constData());
        return 3;
    }
    // Installed only after a successful start: a signal that arrives earlier gets the default
    // action and ends the process without a dump.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A boot port of 0 is printed as 0 and means no listener on it.
    print(QStringLiteral("listening on %1 ports %2, %3, %4")
              .arg(o.address.toString())
              .arg(o.appPort)
              .arg(o.bootPort)
              .arg(o.bootPortSec));

    // The flag is checked every 20 ms, so the loop quits within about that long after SIGINT or
    // SIGTERM.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (g_stop)
            app.quit();
    });
    poll.start(20);
    app.exec();

    // The counts come from the device session; the dropped and duplicated counts come from the
    // link faults of GatewaySim itself.
    const auto& st = sim.device().stats();
    print(QStringLiteral("stopped: %1 datagrams received, %2 malformed, %3 repeated, %4 stale, %5 foreign, %6 dropped, "
                         "%7 duplicated")
              .arg(st.received)
              .arg(st.malformed)
              .arg(st.duplicates)
              .arg(st.stale)
              .arg(st.foreign)
              .arg(sim.droppedDatagrams())
              .arg(sim.duplicatedDatagrams()));
    // The dump happens only after the event loop has stopped, so no request can change memory
    // while it is written.
    if (const Status s = sim.dump(dumpDir); !s) {
        std::fprintf(stderr, "kx48r21-gateway-sim: %s\n", s.error.toLocal8Bit().constData());
        return 4;
    }
    return 0;
}
