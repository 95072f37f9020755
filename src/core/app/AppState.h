#pragma once

#include "core/app/RowClipboard.h"
#include "core/texts/Catalogue.h"

#include <QString>
#include <QStringList>

// State shared by every window for the whole run. One instance: appState().
struct AppState {
    // Program folders, without a trailing separator.
    QString Exe_Path;
    QString Master_Path;
    QString Projects_Path;
    QString Language_Path;

    // The open configuration: open while Project_Path is not empty.
    QString Project_Name;
    QString Project_Path;

    QString Last_IP_Address = QStringLiteral("192.168.2.205");
    QString Language = QStringLiteral("English");
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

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

    // Sets Exe_Path and the three folders beside it.
    void setProgramFolder(const QString& exePath);
    void Set_Files();
};

AppState& appState();

// Product texts.
inline constexpr const char* kSwTitle = "Tarvex - Configurator KX48R21 Serial / LoRaWAN Gateway ";
inline constexpr const char* kSwCode = "KX48R21";
inline constexpr const char* kSwDesc = "Serial / LoRaWAN Gateway - Converter";
inline constexpr const char* kSwVersion = "1.001";
