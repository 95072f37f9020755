#include "CliCommon.h"
#include "Commands.h"

#include "core/image/ImageBuilder.h"

#include <QTextStream>

int cmdBuild(const QStringList& args)
{
    if (args.size() != 1)
        return cli::usageError("build");
    const QString project = cli::projectFolder("build", args.first());
    if (project.isEmpty())
        return cli::kExitUsage;

    ImageBuilder builder;
    if (!cli::checkAndBuild(project, builder))
        return cli::kExitFailed;
    QTextStream(stdout) << "bank1.bin " << builder.bank1().size() << " bytes, bank2.bin " << builder.bank2().size()
                        << " bytes\n";
    return cli::kExitOk;
}
