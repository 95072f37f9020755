#pragma once

#include <QByteArray>
#include <QString>

// A tmpfs of a few hundred kilobytes mounted on a folder, to run out of space
// for real. Mounting needs root (or CAP_SYS_ADMIN); when it is not allowed,
// isMounted() is false and whyNot() says why, for the test's skip message.
// Unmounted (lazily, so an open file cannot keep it) when it goes out of scope.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, const QByteArray& size = "600k");
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    // Takes every free byte with a file of its own; true when the disk is full.
    bool fill() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};
