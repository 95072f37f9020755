#pragma once

#include <QString>

// Loads Qt's own translations (the file dialog, the standard buttons, the
// editing menus) for the language with code `code` ("it", "en"), replacing
// the ones loaded before. Looks in Qt's installation, then in "translations"
// beside the program. English, or a code with no file, leaves Qt's English.
// Returns whether a translation is installed now.
bool loadQtTranslations(const QString& code);

// The code the catalogue in use gives for its language.
QString catalogueLanguageCode();
