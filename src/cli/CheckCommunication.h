#pragma once

#include <QString>

class Catalogue;

// Loads the project's ParGen.xml as the communication dialog does and runs its
// checks. Prints the first failure (or the load error) on one line to stderr.
// Returns the exit code: 0 when every check passes, 1 otherwise.
int checkCommunicationSettings(const QString& projectDir, const Catalogue& texts);
