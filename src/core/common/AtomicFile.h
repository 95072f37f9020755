#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The one way the program writes a file. A write is either complete and on
// disk, or reported: the data goes to a new file beside the target, is synced,
// renamed over the target, and the folder is synced. On any failure the error
// names the file and the system's reason, and the old file stays as it was.
// Links are followed (the file they lead to is replaced); a folder, FIFO,
// device or socket in the target's place is refused, never replaced.
Status writeFileAtomically(const QString& path, const QByteArray& data);

// Takes one piece of the file; false once writing has failed, after which
// the rest need not be made.
using FilePieceWriter = std::function<bool(QByteArrayView piece)>;
// As writeFileAtomically, for a file made piece by piece: a large file need
// not be held whole in memory. `produce` hands every piece to the writer.
Status writeFileAtomicallyInPieces(const QString& path, const std::function<void(const FilePieceWriter&)>& produce);

// Adds `data` at the end of the file (created when missing) and syncs it. On
// a failure the file is cut back to its old length, so no half record stays.
Status appendToFile(const QString& path, const QByteArray& data);

// A write puts its data into "<file>.tmp<pid>.<n>" beside the file first. One
// that a killed process left behind holds a whole new content (keys
// included): it is removed by the next write of the same file, and
// removeStaleWriteTemps clears a folder of them at start. True for such a name.
bool isWriteTempName(const QString& fileName);
// Removes the write temporaries in `folder` (only those of the file named
// `fileName`, when given) whose process no longer runs.
void removeStaleWriteTemps(const QString& folder, const QString& fileName = {});
