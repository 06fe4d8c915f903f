#pragma once

#include <QString>
#include <QStringList>

// Raises EExportError naming Name when a workbook cannot take it for a new sheet: empty, over
// 31 characters, holding one of []:*?/\, starting or ending with an apostrophe, or already
// taken by a sheet in Taken (ignoring case).
void CheckNewSheetName(const QString &Name, const QStringList &Taken);
