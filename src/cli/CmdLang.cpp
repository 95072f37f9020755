/*
 * Prints the listing that listLanguageFile produces for exactly one language file. A listing error
 * is printed and returns kExitFailed.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/texts/LanguageListing.h"

int cmdLang(const QStringList& args)
{
    cli::ParsedArguments a;
    if (!cli::parseCommandArguments("lang", args, {}, a))
        return cli::kExitUsage;
    if (a.positional.size() != 1)
        return cli::usageError("lang", QStringLiteral("expected one language file"));
    QString listing;
    const Status status = listLanguageFile(a.positional.first(), listing);
    if (!status) {
        cli::printError("lang", status.error);
        return cli::kExitFailed;
    }
    // Raw UTF-8 whatever the terminal's locale: the output is a language file.
    cli::Output out;
    out << listing;
    return out.finish("lang");
}
