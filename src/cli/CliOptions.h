#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace cli {

// An option a command takes: "--name VALUE" (or "--name=VALUE") when it takes
// a value, else a flag.
struct OptionSpec {
    const char* name;
    bool takesValue;
    // What "--name needs ..." says is missing.
    const char* valueWords = "a value";
};

// The arguments of a command: the plain ones and the options, in order.
struct ParsedArguments {
    QStringList positional;
    QList<QPair<QString, QString>> values; // option and value, in argument order
    QStringList flags;

    // The value given last for `name`, or `otherwise` when none was.
    QString last(const QString& name, const QString& otherwise = {}) const;
    // Every value of an option that may be repeated, in order.
    QStringList all(const QString& name) const;
    bool has(const QString& flag) const { return flags.contains(flag); }
    // Whether an option that takes a value was given, even with an empty one.
    bool given(const QString& name) const;
};

// Why arguments were refused: an option the command does not take, or one
// whose value is missing.
struct ArgumentFault {
    bool unknown = false;
    QString argument; // as given; for a missing value, the option's name
    QString valueWords;
    // "unknown option --x" or "--x needs a value".
    QString text() const;
};

// Splits `args` by the command's table of options. Anything starting with '-'
// (but "-" itself) is an option; after "--" every argument is plain. An option
// never takes the next option as its value. False with `fault` set.
bool parseArguments(const QStringList& args, std::initializer_list<OptionSpec> options, ParsedArguments& out,
                    ArgumentFault& fault);

// "LEFT=RIGHT" with both sides trimmed; false when there is no '=' or nothing before it.
bool splitPair(const QString& text, QString& left, QString& right);

} // namespace cli
