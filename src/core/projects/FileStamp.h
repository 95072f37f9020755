#pragma once

#include <QByteArray>
#include <QString>

// What a file held when a window loaded it, so that the window can tell
// before it writes whether another program changed the file meanwhile.
class FileStamp {
public:
    // Notes the file as it is now; a missing file is noted as missing.
    void take(const QString& path);
    // Whether the file differs from what take() saw; false before any take().
    bool changedSince(const QString& path) const;

private:
    static QByteArray digest(const QString& path);

    QByteArray m_digest;
    bool m_taken = false;
};
