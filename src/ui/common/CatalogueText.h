#pragma once

#include "core/app/AppState.h"

#include <QString>

// An entry of the catalogue in the language chosen now.
inline QString catalogueText(int entry) { return appState().catalogue.text(entry); }
