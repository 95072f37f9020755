/*
 * Reads a whole file for comparisons, giving an empty array when it cannot be opened.
 */
#include "FileBytes.h"

#include <QFile>

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
