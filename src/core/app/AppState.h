#pragma once

#include "core/app/DataLocations.h"
#include "core/app/RowClipboard.h"
#include "core/settings/KeptChoices.h"
#include "core/texts/Catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// State shared by every window for the whole run. One instance: appState().
// The kept choices (language, last address, ...) are its base.
struct AppState : KeptChoices {
    // Program folders, without a trailing separator. Beside the program, all
    // but Shared_Language_Path are the program folder or in it; installed, they
    // are the user's folders (see DataLocations).
    QString Exe_Path;
    QString Master_Path;
    QString Projects_Path;
    QString Language_Path;        // the user's language files
    QString Shared_Language_Path; // the shipped ones; empty when Language_Path holds them
    QString Data_Path;            // the job file
    QString Config_Path;          // the settings file

    // The open configuration: open while Project_Path is not empty.
    QString Project_Name;
    QString Project_Path;

    // Last choices of the update dialog, for this run only.
    int Update_Option = 0;
    bool Read_Back = true;

    QString SW_Title;
    QString SW_Code;
    QString SW_Desc;

    // Project file paths, rebuilt by Set_Files whenever Project_Path changes.
    QString ParGen_File;
    QString LoRaWAN_Gateway_File;
    QStringList Reserved_Files;

    Catalogue catalogue;
    RowClipboard rowClipboard;

    bool projectOpen() const { return !Project_Path.isEmpty(); }

    // Language_Path first: a user's file overrides the shipped one of that name.
    QStringList languageFolders() const;

    // Sets Exe_Path and the folders that DataLocations gives for it.
    void setProgramFolder(const QString& exePath);
    void setLocations(const DataLocations& locations);
    void Set_Files();
};

AppState& appState();

// Product texts.
inline constexpr const char* kSwTitle = "Tarvex - Configurator KX48R21 Serial / LoRaWAN Gateway ";
inline constexpr const char* kSwCode = "KX48R21";
inline constexpr const char* kSwDesc = "Serial / LoRaWAN Gateway - Converter";
inline constexpr const char* kSwVersion = "1.001";

// The text of the comment that closes every project file: the version that wrote it.
inline QByteArray projectFileVersionComment() { return QByteArrayLiteral("SW_VERSION = ") + kSwVersion; }
