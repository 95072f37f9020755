#pragma once

#include <QString>
#include <QStringList>

// File names of the language files in `languagePath` ("Italiano.lng", ...),
// sorted without regard to case. Only readable regular files count: folders,
// devices and files the program cannot read are left out.
QStringList listLanguageFiles(const QString& languagePath);

// Language name of a language file name: the name without ".lng".
QString languageOfFile(const QString& fileName);
