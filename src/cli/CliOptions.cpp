/*
 * Splits a command's arguments in one pass into plain arguments, flags and option/value pairs kept
 * in argument order. Parsing stops at the first unknown option or missing value and describes it
 * in an ArgumentFault. ParsedArguments' queries then scan the pairs: last for the final value, all
 * for repeated options, given for presence. splitPair splits the NAME=VALUE texts that some option
 * values carry.
 */
#include "CliOptions.h"

#include <algorithm>

namespace cli {

namespace {
// A lone "-" is plain, since the size must exceed 1.
bool isOption(const QString& a) { return a.size() > 1 && a.startsWith(QLatin1Char('-')); }
} // namespace

QString ParsedArguments::last(const QString& name, const QString& otherwise) const
{
    // Later pairs overwrite earlier ones, so "--format csv --format xlsx" yields "xlsx".
    QString v = otherwise;
    for (const auto& [n, value] : values)
        if (n == name)
            v = value;
    return v;
}

QStringList ParsedArguments::all(const QString& name) const
{
    QStringList found;
    for (const auto& [n, value] : values)
        if (n == name)
            found << value;
    return found;
}

bool ParsedArguments::given(const QString& name) const
{
    return std::any_of(values.begin(), values.end(), [&name](const auto& v) { return v.first == name; });
}

QString ArgumentFault::text() const
{
    return unknown ? QStringLiteral("unknown option %1").arg(argument)
                   : QStringLiteral("%1 needs %2").arg(argument, valueWords);
}

bool parseArguments(const QStringList& args, std::initializer_list<OptionSpec> options, ParsedArguments& out,
                    ArgumentFault& fault)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (optionsEnded || !isOption(a)) {
            out.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits, so "--default=Class=A" has name "--default" and value
        // "Class=A". An '=' on a flag makes the whole argument an unknown option.
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&name](const OptionSpec& o) { return name == QLatin1String(o.name); });
        if (option == options.end() || (!option->takesValue && eq >= 0)) {
            fault = {true, a, {}};
            return false;
        }
        if (!option->takesValue) {
            out.flags << name;
        } else if (eq >= 0) {
            out.values.append({name, a.mid(eq + 1)});
        } else if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--"))) {
            // A value that starts with "--" is written --name=VALUE.
            out.values.append({name, args.at(++i)});
        } else {
            // For a missing value the fault names the bare option, so the message reads "--map
            // needs a value".
            fault = {false, name, QString::fromLatin1(option->valueWords)};
            return false;
        }
    }
    return true;
}

bool splitPair(const QString& text, QString& left, QString& right)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // eq < 0 means there is no '=', and eq == 0 means '=' comes first. So "=x" is refused, while
    // "a=" succeeds with an empty right side.
    if (eq <= 0)
        return false;
    left = text.left(eq).trimmed();
    right = text.mid(eq + 1).trimmed();
    return true;
}

} // namespace cli
