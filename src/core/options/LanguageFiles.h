#pragma once

#include <QString>
#include <QStringList>

// File names of the language files in `languagePath` ("Italiano.lng", ...),
// sorted without regard to case. Only readable regular files count: folders,
// devices and files the program cannot read are left out.
QStringList listLanguageFiles(const QString& languagePath);
// The same over several folders, each name once (a name in an earlier folder
// hides the same name in a later one).
QStringList listLanguageFiles(const QStringList& languagePaths);

// The flag shown for a language: <language>.bmp from the first folder that
// has one, else DefaultFlag.bmp likewise; empty when there is none.
QString languageFlagFile(const QStringList& languagePaths, const QString& language);

// Language name of a language file name: the name without ".lng".
QString languageOfFile(const QString& fileName);
