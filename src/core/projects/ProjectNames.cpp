#include "core/projects/ProjectNames.h"

bool isSafeProjectName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Both separators everywhere: a configuration folder may be copied to another system.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
