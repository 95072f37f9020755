#pragma once

#include "core/app/AppState.h"

#include <QTemporaryDir>

// A throw-away program folder: points the shared state at it and resets the
// state for the test; restores nothing (each test takes a fresh one).
class TempProgramFolder {
public:
    TempProgramFolder();
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};
