#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// One run of Ethernet_Update, waited for.
struct UpdaterRun {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// `onOutput` sees standard output as it grows (to act mid-run).
UpdaterRun runUpdater(const QStringList& args, int limitMs = 30000,
                      const std::function<void(const QString&)>& onOutput = {},
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
