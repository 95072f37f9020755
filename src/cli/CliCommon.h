#pragma once

#include "CliOptions.h"

#include <QString>
#include <QStringList>

class ImageBuilder;

// What every command shares: exit codes, one-line errors, the usage error and
// the check of the project folder argument.
namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// `text` on one line of stderr, after "kx48r21-cli COMMAND: ".
void printError(const char* command, const QString& text);

// "kx48r21-cli COMMAND: usage: kx48r21-cli COMMAND ARGS" (ARGS from the table
// of commands) on stderr, with `problem` in front when given. Returns kExitUsage.
int usageError(const char* command, const QString& problem = {});

// The argument as a cleaned native path, or an empty text after printing the
// one message every command gives for a missing or non-project folder.
QString projectFolder(const char* command, const QString& argument);

// Splits `args` by the command's options; false after printing the usage
// error with what is wrong (the command then exits kExitUsage).
bool parseCommandArguments(const char* command, const QStringList& args, std::initializer_list<OptionSpec> options,
                           ParsedArguments& out);

// The project folder of a command that takes it and nothing else; empty after
// printing the usage or the folder's fault (the command then exits kExitUsage).
QString soleProjectFolder(const char* command, const QStringList& args);

// Line breaks become blanks, so that an error stays on its line.
QString oneLine(QString text);

// Checks the project's files and builds its images with the built-in texts;
// false after printing the first fault on one line of stderr.
bool checkAndBuild(const QString& project, ImageBuilder& builder);

// The arguments of `command` as the table of commands in main.cpp gives them.
QString commandArguments(const char* command);

} // namespace cli
