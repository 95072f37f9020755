// What every command of the command-line tool has in common: help, version,
// usage errors and the message for a folder that is no project.
#include "core/common/ProjectLayout.h"

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the tool through runCli with informational or faulty arguments and checks the exit code,
// stdout and stderr. Help and version exit 0. Usage faults exit 2, print nothing on stdout and
// print one line on stderr.
class TestCliUsage : public QObject {
    Q_OBJECT
private slots:
    void help_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("--help") << "--help";
        // The bare word "help" is accepted as well as "--help".
        QTest::newRow("help") << "help";
    }
    void help()
    {
        QFETCH(QString, word);
        const ProcessRun r = runCli({word});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        // Each command's entry in the help follows a newline and two spaces.
        QVERIFY(r.out.startsWith("usage: kx48r21-cli COMMAND ARGS\n"));
        for (const char* command :
             {"lang FILE", "check PROJECT_DIR", "build PROJECT_DIR", "update PROJECT_DIR (--address"})
            QVERIFY2(r.out.contains(QByteArray("\n  ") + command), command);
    }

    void version()
    {
        const ProcessRun r = runCli({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("kx48r21-cli (KX48R21) 1.001\n"));
    }

    void nothingOrUnknown_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        // An unknown command word is a usage error just like no command at all.
        QTest::newRow("unknown command") << QStringList{"flash"};
    }
    void nothingOrUnknown()
    {
        QFETCH(QStringList, args);
        const ProcessRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY(!r.err.isEmpty());
    }

    // One line naming the command and how it is used.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("start");
        // The temporary folder exists, so in these rows the argument fault is reported, not the
        // folder.
        const QString dir = QDir::tempPath();
        QTest::newRow("lang without file") << QStringList{"lang"} << QByteArray("kx48r21-cli lang: ");
        QTest::newRow("check with two folders")
            << QStringList{"check", dir, dir} << QByteArray("kx48r21-cli check: usage: ");
        QTest::newRow("build without folder") << QStringList{"build"} << QByteArray("kx48r21-cli build: usage: ");
        QTest::newRow("update without address")
            << QStringList{"update", dir}
            << QByteArray(
                   "kx48r21-cli update: expected at least one --address or an --addresses file with one; usage: ");
        QTest::newRow("update without folder")
            << QStringList{"update", "--address", "10.0.0.1"}
            << QByteArray("kx48r21-cli update: expected one project folder; usage: ");
        // 256 is outside the 0 to 255 range of an address part.
        QTest::newRow("update with a bad address")
            << QStringList{"update", dir, "--address", "10.0.0.256"}
            << QByteArray("kx48r21-cli update: not an IPv4 address: 10.0.0.256; usage: ");
        QTest::newRow("update address missing")
            << QStringList{"update", dir, "--address"}
            << QByteArray("kx48r21-cli update: --address needs an address; usage: ");
        // 0 is below the allowed range of 1 to 64.
        QTest::newRow("update with no jobs")
            << QStringList{"update", dir, "--address", "10.0.0.1", "--jobs", "0"}
            << QByteArray("kx48r21-cli update: --jobs needs a number from 1 to 64; usage: ");
        // Only the command prefix is fixed for this row.
        QTest::newRow("update with a missing address file")
            << QStringList{"update", dir, "--addresses", dir + "/no-such-folder/gateways.txt"}
            << QByteArray("kx48r21-cli update: ");
        // The equals form of --address is accepted, since the fault reported is the value of
        // --option.
        QTest::newRow("update unknown option") << QStringList{"update", dir, "--address=10.0.0.1", "--option=all"}
                                               << QByteArray("kx48r21-cli update: unknown option: all; usage: ");
        QTest::newRow("update unknown argument")
            << QStringList{"update", dir, "--address", "10.0.0.1", "--force"}
            << QByteArray("kx48r21-cli update: unknown argument: --force; usage: ");
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, start);
        const ProcessRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith(start), r.err.constData());
        // The message must be exactly one line long.
        QCOMPARE(r.err.count('\n'), 1);
    }

    // Every command splits its options the same way: an unknown one is
    // refused, never taken for a file; an option does not take the next option
    // as its value; of an option given twice the last counts; "--" ends them.
    void optionFaults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("line");
        const QString dir = QDir::toNativeSeparators(QDir::tempPath());
        const QString b1 = QStringLiteral("bank1.bin");
        // Each case gives a row name, the arguments and the problem text, from which the expected
        // stderr start is built.
        const struct {
            const char* name;
            QStringList args;
            QString problem; // before "; usage: ", or the whole message when it ends in a newline
        } cases[] = {
            {"check unknown", {"check", dir, "--force"}, "unknown option --force"},
            {"check unknown alone", {"check", "--force"}, "unknown option --force"},
            {"build short option", {"build", "-x", dir}, "unknown option -x"},
            {"map flag with value", {"map", dir, "--json=yes"}, "unknown option --json=yes"},
            {"inspect unknown", {"inspect", b1, "--all"}, "unknown option --all"},
            {"lang unknown", {"lang", "--all"}, "unknown option --all"},
            {"devices value is an option",
             {"devices", "import", dir, "in.csv", "--format", "--dry-run"},
             "--format needs a value"},
            {"rules value is an option", {"rules", "apply", dir, "--from", "--to-all"}, "--from needs a value"},
            {"update value is an option", {"update", dir, "--address", "--jobs", "2"}, "--address needs an address"},
            {"update jobs value is an option",
             {"update", dir, "--address", "10.0.0.1", "--jobs", "--read-back"},
             "--jobs needs a number from 1 to 64"},
            {"update last jobs counts",
             {"update", dir, "--address", "10.0.0.1", "--jobs", "2", "--jobs", "0"},
             "--jobs needs a number from 1 to 64"},
            {"pull value is an option", {"pull", dir, "--address", "--images-only"}, "--address needs an address"},
            {"diff flag with value", {"diff", dir, "--with-keys=no"}, "unknown argument: --with-keys=no"},
            {"diff last address counts",
             {"diff", dir, "--address", "127.0.0.1", "--address", "10.0.0.256"},
             "not an IPv4 address: 10.0.0.256"},
            {"check after --", {"check", "--", "--force"}, "not a project folder: --force\n"},
        };
        for (const auto& c : cases) {
            const QString command = c.args.first();
            // For {"check", dir, "--force"}, the expected line is "kx48r21-cli check: unknown
            // option --force; usage: kx48r21-cli check ". The "check after --" case ends in a
            // newline, so its problem is the whole message: "kx48r21-cli check: not a project
            // folder: --force\n".
            const QString text = c.problem.endsWith(QLatin1String("\n"))
                                     ? c.problem
                                     : QStringLiteral("%1; usage: kx48r21-cli %2 ").arg(c.problem, command);
            // Converted to UTF-8, because it is compared against the raw stderr bytes.
            QTest::newRow(c.name) << c.args << QStringLiteral("kx48r21-cli %1: %2").arg(command, text).toUtf8();
        }
    }
    void optionFaults()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, line);
        const ProcessRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        // Only the start is compared, since the usage text goes on after the command name.
        QVERIFY2(r.err.startsWith(line), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
    }

    // Missing or a file: the same words from every command that takes a project.
    void notAProjectFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("check") << "check" << QStringList{};
        QTest::newRow("build") << "build" << QStringList{};
        QTest::newRow("update") << "update" << QStringList{"--address", "10.0.0.1"};
        QTest::newRow("map") << "map" << QStringList{};
        // update and diff get an address, so the folder is the only fault left.
        QTest::newRow("diff") << "diff" << QStringList{"--address", "10.0.0.1"};
    }
    void notAProjectFolder()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        // The missing path lies in a fresh temporary folder, so it never exists. The file is given
        // the ParGen.xml name to show that a file is refused even under that name.
        const QString missing = QDir::toNativeSeparators(dir.filePath(QStringLiteral("none")));
        const QString file = QDir::toNativeSeparators(dir.filePath(ProjectLayout::parGenFileName()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A missing path and a file path must give the same message, differing only in the path.
        for (const QString& path : {missing, file}) {
            const ProcessRun r = runCli(QStringList{command, path} + extra);
            QCOMPARE(r.exitCode, 2);
            QCOMPARE(QString::fromLocal8Bit(r.err),
                     QStringLiteral("kx48r21-cli %1: not a project folder: %2\n").arg(command, path));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"
