#pragma once

#include <QStringList>

// The 5600 built-in English texts in index order; unused slots hold " ".
QStringList builtinEnglishTexts();
