#pragma once

#include "core/common/Status.h"

#include <QString>

// What a language file really sets: the file applied to the built-in texts,
// then one line "STR<index> = ¶<text>¶" per entry it set, in index order,
// each line ending in "\n". The listing is itself a language file that sets
// the same entries to the same texts.
Status listLanguageFile(const QString& fileName, QString& listing);
