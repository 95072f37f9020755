/*
 * Checks the stamp, then the write lock, before running the caller's write, so a file that changed
 * on disk is never overwritten unasked. A refused lock or a failed write returns false after its
 * error has been shown.
 */
#include "ui/common/ConfigurationWrite.h"

#include "core/projects/ProjectLock.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/MessageService.h"

#include <QFileInfo>

namespace {
constexpr int kAskChangedOnDisk = 1711;
}

bool writeConfigurationFile(QWidget* parent, const QString& file, const FileStamp& stamp,
                            const std::function<void()>& reload, const std::function<Status()>& write)
{
    if (stamp.changedSince(file)) {
        switch (messages().ask(parent, catalogueText(kAskChangedOnDisk), true)) {
        // Yes reloads the file instead of writing it; No goes on to overwrite it. Cancel, or any
        // other answer, returns false with nothing reloaded or written.
        case MessageService::Answer::Yes: reload(); return false;
        case MessageService::Answer::No: break;
        default: return false;
        }
    }
    // The lock is taken on the folder that holds the file.
    const ProjectWriteLock lock(QFileInfo(file).absolutePath());
    if (!lock.held()) {
        showError(parent, catalogueText(kErrConfigurationBusy));
        return false;
    }
    if (const Status written = write(); !written) {
        showError(parent, written.error);
        return false;
    }
    return true;
}
