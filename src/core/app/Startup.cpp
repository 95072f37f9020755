#include "core/app/Startup.h"

#include "core/app/AppState.h"
#include "core/projects/Projects.h"
#include "core/settings/Settings.h"

#include <QDir>

void Prepare_Program_Folders(AppState& state, const QString& exePath)
{
    state.setProgramFolder(exePath);
    for (const QString& folder : {state.Master_Path, state.Projects_Path, state.Language_Path})
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
}

void Start_Up(AppState& state, const QString& exePath)
{
    Prepare_Program_Folders(state, exePath);

    state.Project_Name.clear();
    state.Project_Path.clear();
    state.Update_Option = 0;
    state.Read_Back = true;

    Load_Setting(state);

    state.SW_Title = QString::fromLatin1(kSwTitle);
    state.SW_Code = QString::fromLatin1(kSwCode);
    state.SW_Desc = QString::fromLatin1(kSwDesc);

    state.catalogue.Load_Language(state.Language_Path, state.Language);

    Restore_Configuration(state);
    state.rowClipboard.clear();
}

bool Version_Check_Enabled(const AppState& state) { return state.Enable_Internet && state.Enable_Update; }
