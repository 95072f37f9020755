#pragma once

#include <QString>

// How long Start_Program waits for the program it started.
inline constexpr int kStartProgramLimitMs = 150000;

// Starts the program file `NomeSW` with the command-line text `Parameter`
// (split into arguments, no shell in between) and waits until it ends or
// `limitMs` have passed. `tipo` true starts it without a window where the
// platform allows. While waiting, events other than user input are still
// processed every 10 ms so that the windows keep painting. The program is
// never stopped: past the limit it goes on running on its own.
// Returns false when the program could not be started.
bool Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, int limitMs = kStartProgramLimitMs);
