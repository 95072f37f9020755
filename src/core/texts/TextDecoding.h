#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text of a file from its bytes: a byte-order mark selects UTF-8 or UTF-16
// (little or big endian); without one, UTF-8 when the bytes are valid UTF-8,
// else Windows-1252, which stands in for the ANSI code page of older files.
QString decodeTextFile(const QByteArray& bytes);

QString decodeWindows1252(const QByteArray& bytes);

// Lines of a text whose lines end in CR LF, LF or CR (mixed is fine).
QStringList splitTextLines(const QString& text);
