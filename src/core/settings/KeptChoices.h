#pragma once

#include <QMap>
#include <QSize>
#include <QString>

// The choices the settings file keeps from one run to the next, with their
// first-run values; the program's state and the settings file both hold them.
struct KeptChoices {
    QString Last_IP_Address = QStringLiteral("192.168.2.205");
    QString Language = QStringLiteral("English");
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;
    // Sizes of the resizable windows, by object name.
    QMap<QString, QSize> Window_Sizes;
    // Where the last device or rules file was imported from or exported to.
    QString deviceFileFolder;

    bool operator==(const KeptChoices&) const = default;
};
