#pragma once

#include <QString>

class Catalogue;

// Loads the project's LoRaWAN_Gateway.xml (when there is one) in the mode of its
// ParGen.xml, as the rules editor does, and runs the editor's checks. Prints the
// reading error or the first failure on one line to stderr.
// Returns the exit code: 0 when every check passes, 1 otherwise.
int checkLoRaWANGateway(const QString& projectDir, const Catalogue& texts);
