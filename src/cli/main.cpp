/*
 * Runs the command-line tool. The first argument names a command, which is looked up in the
 * kCommands table; the remaining arguments go to that row's run function, and its return value
 * becomes the exit code. The same table yields the usage text and, through cli::commandArguments,
 * the argument text of a command by name. help, --help, -h and --version are answered before the
 * table is searched. No arguments, or an unknown name, print to stderr and end with
 * cli::kExitUsage.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/app/AppState.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
// A row of the table. name, arguments and summary make up one usage line. Several rows may share a
// name and a run function, with each row describing one sub-form of the command.
struct Command {
    const char* name;
    const char* arguments;
    const char* summary;
    // Gets the arguments after the command name, so a sub-command word such as import stays first,
    // and returns the process exit code.
    int (*run)(const QStringList&);
};

// One row per command.
const Command kCommands[] = {
    {"lang", "FILE", "print the entries that a language file sets", cmdLang},
    {"check", "PROJECT_DIR", "run the checks of the project's files", cmdCheck},
    {"build", "PROJECT_DIR", "check the project, then build bin/bank1.bin and bin/bank2.bin", cmdBuild},
    {"devices",
     "import PROJECT_DIR FILE [--format auto|csv|tts-csv|tts-json] [--map COLUMN=FIELD]... [--default FIELD=VALUE]..."
     " [--mode append|update|replace] [--address-from HEX] [--encoding NAME] [--skip-bad] [--dry-run]",
     "bring devices from a CSV or JSON list into LoRaWAN_Gateway.xml", cmdDevices},
    {"devices",
     "export PROJECT_DIR [--format csv|tts-csv|tts-json] [--with-keys] [--default lorawan_version=V]..."
     " [--output FILE]",
     "write the devices in use as a list", cmdDevices},
    {"rules",
     "apply PROJECT_DIR --from EUI (--to EUI[,EUI...] | --to-all | --match TEXT) [--mode append|replace]"
     " [--first-position N] [--stride N] [--dry-run]",
     "copy one device's rules to others, laid out in the data area one after the other", cmdRules},
    {"rules", "import PROJECT_DIR FILE [--mode append|replace] [--encoding NAME] [--skip-bad] [--dry-run]",
     "bring rules from a CSV file into LoRaWAN_Gateway.xml", cmdRules},
    {"rules", "export PROJECT_DIR [--output FILE]", "write every device's rules as a CSV file", cmdRules},
    {"map", "PROJECT_DIR [--json]", "show which rules write and read the data area, and their overlaps", cmdMap},
    {"inspect", "BANK1 [BANK2] [--json] [--with-keys]", "decode built images back to named fields", cmdInspect},
    {"update",
     "PROJECT_DIR (--address A.B.C.D [--address ...] | --addresses FILE) [--jobs N]"
     " [--option both|firmware|configuration] [--read-back]",
     "check, build and write the images into each device, up to N at once", cmdUpdate},
    {"pull", "PROJECT_DIR --address A.B.C.D [--images-only]",
     "read a gateway's images back into a new configuration folder", cmdPull},
    {"diff", "PROJECT_DIR (--address A.B.C.D | BANK1 BANK2) [--with-keys]",
     "list the fields in which a gateway or two images differ from the configuration", cmdDiff},
};

// One line per command, "  name ARGS  what it does": the man page and the
// shell completion are made from these lines.
QByteArray usageText()
{
    QByteArray text = "usage: kx48r21-cli COMMAND ARGS\n";
    for (const Command& c : kCommands)
        text += QByteArray("  ") + c.name + " " + c.arguments + "  " + c.summary + "\n";
    return text + "  help  print this text (also --help)\n  --version  print the name and version\n";
}
} // namespace

QString cli::commandArguments(const char* command)
{
    // Returns the first row with that name, so a name with several rows gives only its first form;
    // for example, devices gives the import form. An unknown name gives an empty string.
    for (const Command& c : kCommands)
        if (qstrcmp(c.name, command) == 0)
            return QString::fromLatin1(c.arguments);
    return {};
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program path so that args begins with the command name.
    args.removeFirst();
    if (args.isEmpty()) {
        QTextStream(stderr) << usageText();
        return cli::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        cli::Output out;
        out << usageText();
        return out.finish("help");
    }
    if (name == QLatin1String("--version")) {
        cli::Output out;
        out << "kx48r21-cli (" << kSwCode << ") " << kSwVersion << "\n";
        return out.finish("--version");
    }
    // Any row of the name will do, because rows of one name share their run function, which tells
    // the sub-forms apart from the remaining arguments.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    QTextStream(stderr) << "kx48r21-cli: unknown command \"" << name << "\"; kx48r21-cli --help lists the commands\n";
    return cli::kExitUsage;
}
