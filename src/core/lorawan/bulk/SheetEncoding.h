#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>

// A CSV's text as UTF-8. Spreadsheets save in the system's code page: a text
// that is not valid UTF-8 is decoded from `encoding` when one is given (any
// name ICU knows, e.g. "windows-1250"), else from the character set detected.
// `used` receives the set decoded from; empty when the text was UTF-8.
Status decodeSheetText(const QByteArray& bytes, const QString& encoding, QByteArray& utf8, QString& used);
