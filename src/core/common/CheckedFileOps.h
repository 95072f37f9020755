#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The file system steps of the writers, each checked and each a place where
// the test seam (FileFaults) can make it fail. Every function returns 0 or the
// errno of the failure; short writes and EINTR are dealt with here. Written on
// the system calls because Qt's file classes neither fsync a folder nor
// exchange two folders, and some of their errors come back as "Unknown error".
namespace CheckedFileOps {

int createNew(const QByteArray& path, mode_t mode, int& fd); // fails if it exists
int openForAppend(const QByteArray& path, int& fd);
int writeAll(int fd, const char* data, qint64 size);
int syncFile(int fd);
int closeFile(int fd);
int renameEntry(const QByteArray& from, const QByteArray& to);
// Swaps two folder entries in one step; ENOSYS/EINVAL where the system or
// the file system cannot.
int exchangeEntries(const QByteArray& a, const QByteArray& b);
int makeFolder(const QByteArray& path);
int syncFolder(const QByteArray& path);

// Best effort, for clean-up after a failure or of leftovers: no fault injection.
void removeTree(const QByteArray& path);

// "a folder", "a FIFO", "a device", "a socket": what stands where a file was expected.
QString entryKindText(mode_t mode);

// The system's own text for an errno value.
QString systemError(int error);

} // namespace CheckedFileOps
