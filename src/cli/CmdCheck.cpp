#include "Commands.h"

#include <QTextStream>

int cmdCheck(const QStringList& args)
{
    Q_UNUSED(args);
    QTextStream(stderr) << "kx48r21-cli check: not available yet\n";
    return 1;
}
