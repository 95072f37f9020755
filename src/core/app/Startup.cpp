#include "core/app/Startup.h"

#include "core/app/AppState.h"
#include "core/app/DataLocations.h"
#include "core/projects/ProjectLock.h"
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

QStringList Start_Up(AppState& state, const QString& exePath)
{
    return Start_Up(state, DataLocations::forProgramFolder(exePath));
}

QStringList Start_Up(AppState& state, const DataLocations& locations)
{
    QStringList problems;
    Prepare_Program_Folders(state, locations);

    state.Project_Name.clear();
    state.Project_Path.clear();
    state.Update_Option = 0;
    state.Read_Back = true;

    if (const Status st = Load_Setting(state); !st)
        problems << st.error;

    state.SW_Title = QString::fromLatin1(kSwTitle);
    state.SW_Code = QString::fromLatin1(kSwCode);
    state.SW_Desc = QString::fromLatin1(kSwDesc);

    if (const Status st = state.catalogue.Load_Language(state.languageFolders(), state.Language); !st)
        problems << st.error;

    if (!Restore_Configuration(state))
        problems << state.catalogue.text(kErrOpenElsewhere);
    state.rowClipboard.clear();
    return problems;
}

bool Version_Check_Enabled(const AppState& state) { return state.Enable_Internet && state.Enable_Update; }
