#include "core/projects/ProjectNames.h"

int projectNameProblem(const QString& name)
{
    if (name.isEmpty())
        return kWhyNameEmpty;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return kWhyNameDots;
    for (const QChar c : name) {
        // Both separators everywhere: a configuration folder may be copied to another system.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return kWhyNameSeparator;
        if (c.category() == QChar::Other_Control)
            return kWhyNameControl;
    }
    return -1;
}

bool isSafeProjectName(const QString& name) { return projectNameProblem(name) < 0; }
