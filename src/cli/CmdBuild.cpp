/*
 * Runs the build command. It takes one project folder, checks and builds it through the shared
 * helper, and prints one line with each bank file name and its byte size. The exit code comes from
 * finish, so a failed write to standard output still fails the command.
 */
#include "CliCommon.h"
#include "CliOutput.h"
#include "Commands.h"

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"

int cmdBuild(const QStringList& args)
{
    const QString project = cli::soleProjectFolder("build", args);
    if (project.isEmpty())
        return cli::kExitUsage;

    ImageBuilder builder;
    if (!cli::checkAndBuild(project, builder))
        return cli::kExitFailed;
    cli::Output out;
    out << ProjectLayout::bank1FileName() << " " << builder.bank1().size() << " bytes, "
        << ProjectLayout::bank2FileName() << " " << builder.bank2().size() << " bytes\n";
    return out.finish("build");
}
