#include "Commands.h"

#include "core/texts/LanguageListing.h"

#include <QTextStream>

#include <cstdio>

int cmdLang(const QStringList& args)
{
    if (args.size() != 1) {
        QTextStream(stderr) << "kx48r21-cli lang: expected one language file, usage: kx48r21-cli lang FILE\n";
        return 1;
    }
    QString listing;
    const Status status = listLanguageFile(args.first(), listing);
    if (!status) {
        QTextStream(stderr) << "kx48r21-cli lang: " << status.error << "\n";
        return 1;
    }
    // Raw UTF-8 whatever the terminal's locale: the output is a language file.
    const QByteArray bytes = listing.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
