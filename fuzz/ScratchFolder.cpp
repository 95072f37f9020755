/*
 * Turns fuzz input into files for readers that need a path: one temporary folder, checked once
 * when it is made, holds every file. Each write replaces the named file, and any failure aborts
 * like a crash.
 */
#include "ScratchFolder.h"

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>

ScratchFolder::ScratchFolder() { fuzzCheck(m_dir.isValid(), "no temporary folder"); }

QString ScratchFolder::path(const char* name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }

QString ScratchFolder::write(const char* name, const QByteArray& bytes) const
{
    // A plain write: this is the reader's input, not a file of the program.
    const QString p = path(name);
    QFile f(p);
    fuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
              "cannot write the input file");
    return p;
}

QString ScratchFolder::write(const char* name, const uint8_t* data, size_t size) const
{
    return write(name, QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}
