#pragma once

#include "core/common/Status.h"
#include "core/settings/KeptChoices.h"

#include <QByteArray>
#include <QString>

struct AppState;

// The choices kept from one run to the next in Tessaro.xml (beside the program,
// or in the user's config folder when installed).
struct Settings : KeptChoices {
    QString Project_Name;

    bool operator==(const Settings&) const = default;

    static Settings fromState(const AppState& state);
    void applyTo(AppState& state) const;
};

QString settingsFilePath(const AppState& state);

// Missing file, a file that is not well-formed XML, or missing elements: the
// defaults, each value on its own. A project or language name that could lead
// outside its folder is not taken. A file that is there but cannot be read
// (a folder or FIFO in its place, say) gives the defaults and its error in `status`.
Settings readSettings(const QString& path, Status* status = nullptr);
// The file holds a few lines; one larger than this is not ours and is not read.
inline constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;
Settings parseSettings(const QByteArray& bytes);

QByteArray settingsToXml(const Settings& settings);
// Rewrites the whole file, atomically.
Status writeSettings(const QString& path, const Settings& settings);

// Start-up read into the state (returns the reading error, if any), and the
// main window's Save_Setting.
Status Load_Setting(AppState& state);
Status Save_Setting(const AppState& state);
