#include "core/app/Startup.h"

#include "core/app/AppState.h"
#include "core/app/DataLocations.h"
#include "core/projects/Projects.h"
#include "core/settings/Settings.h"

#include <QDir>

void Prepare_Program_Folders(AppState& state, const QString& exePath)
{
    Prepare_Program_Folders(state, DataLocations::forProgramFolder(exePath));
}

void Prepare_Program_Folders(AppState& state, const DataLocations& locations)
{
    for (const QString& folder : locations.foldersToCreate())
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    // Last: MASTER is chosen by the firmware file it holds.
    state.setLocations(locations);
}

void Start_Up(AppState& state, const QString& exePath) { Start_Up(state, DataLocations::forProgramFolder(exePath)); }

void Start_Up(AppState& state, const DataLocations& locations)
{
    Prepare_Program_Folders(state, locations);

    state.Project_Name.clear();
    state.Project_Path.clear();
    state.Update_Option = 0;
    state.Read_Back = true;

    Load_Setting(state);

    state.SW_Title = QString::fromLatin1(kSwTitle);
    state.SW_Code = QString::fromLatin1(kSwCode);
    state.SW_Desc = QString::fromLatin1(kSwDesc);

    state.catalogue.Load_Language(state.languageFolders(), state.Language);

    Restore_Configuration(state);
    state.rowClipboard.clear();
}

bool Version_Check_Enabled(const AppState& state) { return state.Enable_Internet && state.Enable_Update; }
