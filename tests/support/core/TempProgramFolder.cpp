/*
 * Resets the shared application state to a fresh one rooted in a temporary folder, keeping the
 * loaded texts.
 */
#include "TempProgramFolder.h"

#include <QDir>

TempProgramFolder::TempProgramFolder()
{
    AppState& s = appState();
    // Copied before the reset so that a loaded catalogue survives it.
    const Catalogue keep = s.catalogue;
    s = AppState();
    s.catalogue = keep;
    if (s.catalogue.size() == 0)
        s.catalogue.Fill_Default_Texts();
    s.setProgramFolder(m_dir.path());
    QDir().mkpath(s.Master_Path);
    QDir().mkpath(s.Projects_Path);
    QDir().mkpath(s.Language_Path);
}
