#include "CliOptions.h"

#include <algorithm>

namespace cli {

QString ParsedArguments::last(const QString& name, const QString& otherwise) const
{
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

bool parseArguments(const QStringList& args, std::initializer_list<OptionSpec> options, ParsedArguments& out,
                    QString& error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            out.positional << a;
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&name](const OptionSpec& o) { return name == QLatin1String(o.name); });
        if (option == options.end() || (!option->takesValue && eq >= 0)) {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
        if (!option->takesValue) {
            out.flags << name;
        } else if (eq >= 0) {
            out.values.append({name, a.mid(eq + 1)});
        } else if (i + 1 < args.size()) {
            out.values.append({name, args.at(++i)});
        } else {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
    }
    return true;
}

bool splitPair(const QString& text, QString& left, QString& right)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    left = text.left(eq).trimmed();
    right = text.mid(eq + 1).trimmed();
    return true;
}

} // namespace cli
