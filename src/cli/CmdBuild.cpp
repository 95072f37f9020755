#include "Commands.h"

#include <QTextStream>

int cmdBuild(const QStringList& args)
{
    Q_UNUSED(args);
    QTextStream(stderr) << "kx48r21-cli build: not available yet\n";
    return 1;
}
