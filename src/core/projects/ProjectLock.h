#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

inline constexpr int kErrConfigurationBusy = 1710;
inline constexpr int kErrOpenElsewhere = 1712;

// Held by the configurator for as long as it has the configuration open, so
// that a second one is told instead of editing the same files unseen. Null
// when another program holds it. A folder where no lock can be made (read-only
// media) gives an empty lock that holds nothing: there is nothing to protect.
std::unique_ptr<QLockFile> takeOpenLock(const QString& projectDir);

// Held by every writer of a configuration's files from before it reads them
// until it has written them, so that two writers run one after the other and
// neither loses what the other wrote. Waits for another writer to finish.
class ProjectWriteLock {
public:
    // A writer holds it for a second or two; far longer means it hangs.
    static constexpr int kWaitMs = 20000;

    explicit ProjectWriteLock(const QString& projectDir, int waitMs = kWaitMs);
    ProjectWriteLock(const ProjectWriteLock&) = delete;
    ProjectWriteLock& operator=(const ProjectWriteLock&) = delete;

    // False when another writer kept it longer than the wait.
    bool held() const { return m_held; }

private:
    QLockFile m_lock;
    bool m_held = false;
};
