#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

struct AppState;

// The choices kept from one run to the next in Tessaro.xml (beside the program,
// or in the user's config folder when installed).
struct Settings {
    QString Project_Name;
    QString Last_IP_Address = QStringLiteral("192.168.2.205");
    QString Language = QStringLiteral("English");
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    bool operator==(const Settings&) const = default;

    static Settings fromState(const AppState& state);
    void applyTo(AppState& state) const;
};

QString settingsFilePath(const AppState& state);

// Missing file, a file that is not well-formed XML, or missing elements: the
// defaults, each value on its own. A project or language name that could lead
// outside its folder is not taken.
Settings readSettings(const QString& path);
Settings parseSettings(const QByteArray& bytes);

QByteArray settingsToXml(const Settings& settings);
// Rewrites the whole file, atomically.
Status writeSettings(const QString& path, const Settings& settings);

// Start-up read into the state, and the main window's Save_Setting.
void Load_Setting(AppState& state);
Status Save_Setting(const AppState& state);
