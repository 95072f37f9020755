#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// How long Start_Program waits for the program it started.
inline constexpr int kStartProgramLimitMs = 150000;

// What became of a program started and waited for.
struct ProgramRun {
    bool started = false;
    bool finished = false; // false: still running when the wait ended
    bool crashed = false;
    bool stopped = false; // ended because the caller asked
    int exitCode = -1;
    QString lastErrorLine; // the last non-blank line it wrote to stderr
    // Its last non-blank lines, standard output and error together, oldest
    // first (lines of both that come in at once: output first).
    QStringList lastLines;
};

// How many of the program's last lines a run keeps.
inline constexpr int kProgramTailLines = 12;

// Starts the program file `NomeSW` with the command-line text `Parameter`
// (split into arguments, no shell in between) and waits until it ends or
// `limitMs` have passed. `tipo` true starts it without a window where the
// platform allows. While waiting, events other than user input are still
// processed every 10 ms so that the windows keep painting. The program is
// never stopped: past the limit it goes on running on its own.
// Returns false when the program could not be started.
bool Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, int limitMs = kStartProgramLimitMs);

// The same wait with the arguments as a list; its standard output goes where
// ours goes (or nowhere when `keepOutput` is false), its standard error is
// read for the last line it wrote; the last lines of both are kept. When `stop` turns true the program is
// asked to end (and killed when it does not), and the wait ends with it.
ProgramRun Run_Program(const QString& program, const QStringList& arguments, bool hidden,
                       int limitMs = kStartProgramLimitMs, bool keepOutput = true,
                       const std::atomic<bool>* stop = nullptr);
