#pragma once

#include <QString>

struct AppState;
class DataLocations;

// The start-up steps that need no window, in their order: program folders
// (created when missing), run-only values, settings file, product texts,
// catalogue for the stored language, the configuration open last, its file
// paths and an empty row clipboard. The main window lays itself out before
// and applies the texts after.
void Start_Up(AppState& state, const QString& exePath);
void Start_Up(AppState& state, const DataLocations& locations);

// Sets Exe_Path and the folders of the layout, creating those that are missing.
void Prepare_Program_Folders(AppState& state, const QString& exePath);
void Prepare_Program_Folders(AppState& state, const DataLocations& locations);

// Timer_Update runs only while both internet flags are set.
bool Version_Check_Enabled(const AppState& state);
