/*
 * Reads the project's ParGen file into a form, calls Move_GroupBoxs and then runs the form's data
 * checks. The load error, or the first failure formatted through the catalogue, goes to stderr on
 * one line with exit code 1. A clean pass returns 0 and prints nothing.
 */
#include "CheckCommunication.h"
#include "core/common/ProjectLayout.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/Paths.h"
#include "core/texts/Catalogue.h"

#include <QTextStream>

namespace {
// Each CR or LF becomes a blank, so a CRLF pair turns into two blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

int checkCommunicationSettings(const QString& projectDir, const Catalogue& texts)
{
    QTextStream err(stderr);
    ParGenForm form;
    const Status loaded = ParGenFile::read(ProjectLayout::parGenFile(projectDir), form);
    if (!loaded) {
        err << oneLine(loaded.error) << "\n";
        return 1;
    }
    // Move_GroupBoxs is called before Controllo_Dati, the order the form is prepared in here
    // before its checks.
    form.Move_GroupBoxs();
    if (const auto failure = form.Controllo_Dati()) {
        err << oneLine(texts.format(*failure)) << "\n";
        return 1;
    }
    return 0;
}
