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

// The whole content of a regular file. Anything else is refused with a text
// that names it, without blocking. `maxBytes` >= 0 refuses a larger file
// before reading it.
Status readRegularFile(const QString& path, QByteArray& bytes, qint64 maxBytes = -1);
// The same into memory of the caller's kind (a parser may take the buffer
// over): `resize(n)` gives room for n bytes keeping those already read;
// `size` is how many bytes the file had.
Status readRegularFile(const QString& path, const std::function<char*(qsizetype)>& resize, qsizetype& size,
                       qint64 maxBytes = -1);
