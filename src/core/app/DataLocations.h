#pragma once

#include <QString>
#include <QStringList>

// Where the program's files live. A program folder that the program can write
// and that has no shipped-data folder of an install beside it keeps everything
// beside the executable. Otherwise (installed) the user's files go to kx48r21
// in the user's data and config folders, and the shipped language files and
// firmware are read from the install.
class DataLocations {
public:
    // The user's data and config folders (before "kx48r21" is added);
    // empty ones are taken from QStandardPaths.
    struct UserFolders {
        QString data;
        QString config;
    };

    static DataLocations forProgramFolder(const QString& exePath, const UserFolders& user = {});

    bool installed() const { return m_installed; }
    // Without a trailing separator, with the platform's separators.
    QString programFolder() const { return m_program; }
    QString dataFolder() const { return m_data; }
    QString configFolder() const { return m_config; }
    QString sharedFolder() const { return m_shared; }

    QString projectsFolder() const;
    // The user's own language files (also where new ones go).
    QString languageFolder() const;
    // The shipped language files; empty where they are the user's folder.
    QString sharedLanguageFolder() const;
    // The user's MASTER when it holds the firmware, else the shipped one when
    // that does, else the user's (where the firmware is to be put).
    QString masterFolder() const;
    // Folders the program creates at start when missing.
    QStringList foldersToCreate() const;

    QString settingsFile() const;
    QString jobFile() const;

private:
    bool m_installed = false;
    QString m_program;
    QString m_data;
    QString m_config;
    QString m_shared;
};
