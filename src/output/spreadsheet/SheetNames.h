#pragma once

#include <QString>
#include <QStringList>

// Rules for the names of workbook sheets.

// Raises EExportError naming Name when a workbook cannot hold it: empty, over 31 characters,
// holding one of []:*?/\ or starting or ending with an apostrophe.
void CheckSheetName(const QString &Name);

// Base when no sheet in Taken has that name (ignoring case), else "Base (2)", "Base (3)", ...
QString FreeSheetName(const QStringList &Taken, const QString &Base);

// The A1 name of a 1-based cell ("C5", "AA10").
QString CellName(int Row, int Col);
