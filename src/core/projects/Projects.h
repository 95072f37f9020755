#pragma once

#include "core/common/Status.h"

#include <QString>
#include <QStringList>

struct AppState;

// Catalogue entries of the new-configuration errors.
inline constexpr int kErrNameNotValid = 105;   // folder cannot be created / unsafe name
inline constexpr int kErrNameExists = 106;     // folder exists already
inline constexpr int kErrNameEmpty = 107;      // nothing typed
inline constexpr int kErrFolderNotMade = 1905; // the system refused the folder

// Creates PROJECTS/<name> with its bin folder and makes it the open
// configuration. The name is used as typed. Returns the failed check, or
// nothing (entry -1) when the configuration was created and opened. When the
// system refused the folder, `reason` (if given) receives the system's words.
CheckFailure Create_Project(AppState& state, const QString& name, QString* reason = nullptr);

// Makes folder `path` (not its parents); false with the system's reason when it cannot.
bool makeFolder(const QString& path, QString* reason);

// The configuration folders in PROJECTS (plain files are not configurations).
QStringList Load_Existing_Configuration(const QString& projectsPath);

// Position of `snc` in `list`, ignoring case; the first match, or -1.
int Search_Open_Conf(const QStringList& list, const QString& snc);

// The open configuration's folder name as it stands in Project_Path; empty when none is open.
QString openConfigurationName(const AppState& state);

// Makes `name` the open configuration; an empty name closes it. Rebuilds the
// file paths. False, with none open, when another configurator has it open.
bool Open_Configuration(AppState& state, const QString& name);

// Lets go of the open configuration's lock, which Open_Configuration takes
// again; before its folder is renamed, so that the lock does not move along.
void releaseOpenLock();

// Start-up: reopens Project_Name when its folder still exists, else none is
// open. Project_Name itself is kept so that it is written back on close.
// False, with none open, when another configurator has it open.
bool Restore_Configuration(AppState& state);
