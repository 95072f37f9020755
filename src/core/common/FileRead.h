#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a path names, following links. Readers tell "no file" (defaults) from
// "something that is not a file" (an error): a folder, FIFO, device or socket
// in the place of a file is refused, never read.
enum class FileKind { Missing, Regular, Other };
FileKind fileKind(const QString& path);

// No file the program reads is larger: a device file with every slot and
// every rule filled stays well below. Kinds with a smaller bound name theirs.
inline constexpr qint64 kMaxReadBytes = qint64(1) << 30;

// The whole content of a regular file. Anything else is refused with a text
// that names it, without blocking. A file larger than `maxBytes` is refused
// before any of it is read or memory is taken for it, naming the bound.
Status readRegularFile(const QString& path, QByteArray& bytes, qint64 maxBytes = kMaxReadBytes);
// The same into memory of the caller's kind (a parser may take the buffer
// over): `resize(n)` gives room for n bytes keeping those already read;
// `size` is how many bytes the file had.
Status readRegularFile(const QString& path, const std::function<char*(qsizetype)>& resize, qsizetype& size,
                       qint64 maxBytes = kMaxReadBytes);
