#pragma once

#include "core/common/Status.h"
#include "core/projects/FileStamp.h"

#include <QString>

#include <functional>

class QWidget;

// How a window writes one file of the open configuration on OK. When the file
// changed on disk since `stamp` was taken, the user chooses: load it again
// (`reload`, nothing written), overwrite it, or go back. The write itself runs
// under the configuration's write lock. True when `write` succeeded; every
// refusal and error has been shown.
bool writeConfigurationFile(QWidget* parent, const QString& file, const FileStamp& stamp,
                            const std::function<void()>& reload, const std::function<Status()>& write);
