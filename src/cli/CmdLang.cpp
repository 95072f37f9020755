#include "CliCommon.h"
#include "Commands.h"

#include "core/texts/LanguageListing.h"

#include <cstdio>

int cmdLang(const QStringList& args)
{
    if (args.size() != 1)
        return cli::usageError("lang", QStringLiteral("expected one language file"));
    QString listing;
    const Status status = listLanguageFile(args.first(), listing);
    if (!status) {
        cli::printError("lang", status.error);
        return cli::kExitFailed;
    }
    // Raw UTF-8 whatever the terminal's locale: the output is a language file.
    const QByteArray bytes = listing.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? cli::kExitOk : cli::kExitFailed;
}
