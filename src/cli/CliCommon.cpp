/*
 * Holds the helpers every command shares. Errors print as "kx48r21-cli COMMAND: text" on one line.
 * A usage error appends the command's argument synopsis and returns exit code 2. soleProjectFolder
 * chains the option parser, a count of exactly one plain argument and the folder check, stopping
 * at the first one that fails. checkAndBuild runs the project check and image build with the
 * built-in texts.
 */
#include "CliCommon.h"

#include "core/projects/ProjectBuild.h"
#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace cli {

void printError(const char* command, const QString& text)
{
    QTextStream(stderr) << "kx48r21-cli " << command << ": " << oneLine(text) << "\n";
}

int usageError(const char* command, const QString& problem)
{
    // For "build" with problem "unknown option --x", the line reads "kx48r21-cli build: unknown
    // option --x; usage: kx48r21-cli build ARGS".
    const QString usage =
        QStringLiteral("usage: kx48r21-cli %1 %2").arg(QLatin1String(command), commandArguments(command));
    printError(command, problem.isEmpty() ? usage : problem + QStringLiteral("; ") + usage);
    return kExitUsage;
}

QString projectFolder(const char* command, const QString& argument)
{
    // The path is cleaned and made native first, so the error message shows the cleaned form. An
    // empty argument is refused outright, whatever cleaning makes of it.
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(argument));
    if (argument.isEmpty() || !QFileInfo(path).isDir()) {
        printError(command, QStringLiteral("not a project folder: %1").arg(path));
        return {};
    }
    return path;
}

bool parseCommandArguments(const char* command, const QStringList& args, std::initializer_list<OptionSpec> options,
                           ParsedArguments& out)
{
    ArgumentFault fault;
    if (parseArguments(args, options, out, fault))
        return true;
    usageError(command, fault.text());
    return false;
}

QString soleProjectFolder(const char* command, const QStringList& args)
{
    ParsedArguments a;
    // The option list is empty, so any option here becomes an "unknown option" usage error.
    if (!parseCommandArguments(command, args, {}, a))
        return {};
    if (a.positional.size() != 1) {
        usageError(command);
        return {};
    }
    return projectFolder(command, a.positional.first());
}

bool checkAndBuild(const QString& project, ImageBuilder& builder)
{
    Catalogue texts;
    texts.Fill_Default_Texts();
    if (const Status st = checkAndBuildProject(project, texts, builder); !st) {
        QTextStream(stderr) << oneLine(st.error) << "\n";
        return false;
    }
    return true;
}

QString oneLine(QString text)
{
    // "\r\n" is replaced first, so a Windows line break becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace cli
