#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Blocks of cells as spreadsheets put them on the clipboard: one line per row,
// cells separated by tabs, a cell holding a tab, line break or quote quoted.
using CellBlock = QList<QStringList>;

CellBlock parseTabSeparated(const QString& text);
QString formatTabSeparated(const CellBlock& block);
