#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// A folder for the readers that take a path: each input is written to a file
// in it. One folder per process, removed when the process ends.
class ScratchFolder {
public:
    ScratchFolder();

    QString path(const char* name) const;
    // Replaces the file `name` with the bytes and returns its path.
    QString write(const char* name, const QByteArray& bytes) const;
    QString write(const char* name, const uint8_t* data, size_t size) const;

private:
    QTemporaryDir m_dir;
};
