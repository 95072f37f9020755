#include "Commands.h"

#include <QTextStream>

int cmdLang(const QStringList& args)
{
    Q_UNUSED(args);
    QTextStream(stderr) << "kx48r21-cli lang: not available yet\n";
    return 1;
}
