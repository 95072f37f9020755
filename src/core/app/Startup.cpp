/*
 * Brings the state to its starting values without any window. Folders from a DataLocations are
 * created and copied into the state, and write temporaries left by an interrupted run are removed.
 * Then settings, product texts, the language catalogue and the last configuration are loaded.
 * Failures do not stop the start; their messages are gathered and returned for the caller to show.
 */
#include "core/app/Startup.h"

#include "core/app/AppState.h"
#include "core/app/DataLocations.h"
#include "core/common/AtomicFile.h"
#include "core/projects/ProjectLock.h"
#include "core/projects/Projects.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

void Prepare_Program_Folders(AppState& state, const QString& exePath)
{
    Prepare_Program_Folders(state, DataLocations::forProgramFolder(exePath));
}

void Prepare_Program_Folders(AppState& state, const DataLocations& locations)
{
    // mkpath also creates missing parent folders; a failure to create one is not reported here.
    for (const QString& folder : locations.foldersToCreate())
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    // Last: MASTER is chosen by the firmware file it holds.
    state.setLocations(locations);
}

namespace {
// Files of writes that a killed or crashed run left beside their targets.
void removeLeftoverWriteTemps(const DataLocations& locations)
{
    QStringList folders{QFileInfo(locations.settingsFile()).absolutePath(),
                        QFileInfo(locations.jobFile()).absolutePath(), locations.languageFolder()};
    const QDir projects(locations.projectsFolder());
    for (const QString& name : projects.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        folders << projects.filePath(name);
    // The settings and job files can sit in one folder, as when a layout that is not installed
    // puts data and config in the program folder, so duplicates are removed and each folder is
    // swept once.
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders))
        removeStaleWriteTemps(folder);
}
} // namespace

QStringList Start_Up(AppState& state, const QString& exePath)
{
    return Start_Up(state, DataLocations::forProgramFolder(exePath));
}

QStringList Start_Up(AppState& state, const DataLocations& locations)
{
    QStringList problems;
    Prepare_Program_Folders(state, locations);
    removeLeftoverWriteTemps(locations);

    // Run-only values are reset before anything is loaded, so Restore_Configuration starts with no
    // project open.
    state.Project_Name.clear();
    state.Project_Path.clear();
    state.Update_Option = 0;
    state.Read_Back = true;

    if (const Status st = Load_Setting(state); !st)
        problems << st.error;

    state.SW_Title = QString::fromLatin1(kSwTitle);
    state.SW_Code = QString::fromLatin1(kSwCode);
    state.SW_Desc = QString::fromLatin1(kSwDesc);

    // Runs after Load_Setting, so the catalogue uses whatever language state.Language holds once
    // the settings are loaded.
    if (const Status st = state.catalogue.Load_Language(state.languageFolders(), state.Language); !st)
        problems << st.error;

    if (!Restore_Configuration(state))
        problems << state.catalogue.text(kErrOpenElsewhere);
    state.rowClipboard.clear();
    return problems;
}

bool Version_Check_Enabled(const AppState& state) { return state.Enable_Internet && state.Enable_Update; }
