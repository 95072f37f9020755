/*
 * Runs the check command. It takes only the project folder and runs the project file checks. The
 * first fault is printed to stderr in the built-in English texts with exit code 1; otherwise it
 * exits 0 without output.
 */
#include "CliCommon.h"
#include "Commands.h"

#include "core/projects/ProjectChecks.h"
#include "core/texts/Catalogue.h"

#include <QTextStream>

int cmdCheck(const QStringList& args)
{
    const QString projectDir = cli::soleProjectFolder("check", args);
    if (projectDir.isEmpty())
        return cli::kExitUsage;

    // Messages as the windows show them: the built-in English texts.
    Catalogue texts;
    texts.Fill_Default_Texts();
    if (const auto fault = checkProjectFiles(projectDir)) {
        QTextStream(stderr) << fault->text(texts, true) << "\n";
        return cli::kExitFailed;
    }
    return cli::kExitOk;
}
