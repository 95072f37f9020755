#include "core/projects/ProjectLock.h"

#include "core/common/ProjectLayout.h"

namespace {
// Only a holder that has died frees a lock; a long edit or write is no sign of it.
void neverStaleByAge(QLockFile& lock) { lock.setStaleLockTime(0); }
} // namespace

std::unique_ptr<QLockFile> takeOpenLock(const QString& projectDir)
{
    auto lock = std::make_unique<QLockFile>(ProjectLayout::openLockFile(projectDir));
    neverStaleByAge(*lock);
    if (lock->tryLock(0) || lock->error() != QLockFile::LockFailedError)
        return lock;
    return nullptr;
}

ProjectWriteLock::ProjectWriteLock(const QString& projectDir, int waitMs)
    : m_lock(ProjectLayout::writeLockFile(projectDir))
{
    neverStaleByAge(m_lock);
    m_held = m_lock.tryLock(waitMs) || m_lock.error() != QLockFile::LockFailedError;
}
