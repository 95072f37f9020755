#include "core/texts/BuiltinTexts.h"

QStringList builtinEnglishTexts()
{
    QStringList texts(5600, QStringLiteral(" "));
    texts[18] = QStringLiteral("Error! Project not Valid");
    return texts;
}
