#pragma once

#include <QStringList>

// Each command takes its own arguments (without the command name) and returns
// the process exit code. Errors go to stderr on one line.
int cmdLang(const QStringList& args);
int cmdCheck(const QStringList& args);
int cmdBuild(const QStringList& args);
int cmdDevices(const QStringList& args);
int cmdMap(const QStringList& args);
int cmdRules(const QStringList& args);
int cmdInspect(const QStringList& args);
int cmdUpdate(const QStringList& args);
int cmdPull(const QStringList& args);
int cmdDiff(const QStringList& args);
