#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const QStringList&);
};

const Command kCommands[] = {
    {"lang", "lang FILE          print the entries that a language file sets", cmdLang},
    {"check", "check PROJECT_DIR  run the checks of the project's files", cmdCheck},
    {"build", "build PROJECT_DIR  build bin/bank1.bin and bin/bank2.bin", cmdBuild},
    {"map", "map PROJECT_DIR [--json]  show which rules write and read the data area, and their overlaps", cmdMap},
    {"inspect", "inspect BANK1 [BANK2] [--json] [--with-keys]  decode built images back to named fields",
     cmdInspect},
};

int usage()
{
    QTextStream err(stderr);
    err << "usage: kx48r21-cli COMMAND ARGS\n";
    for (const Command& c : kCommands)
        err << "  " << c.usage << "\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    return usage();
}
