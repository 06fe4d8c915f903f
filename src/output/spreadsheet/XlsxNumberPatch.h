#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// Numbers put right inside a written .xlsx package: libxlsxwriter writes doubles with 16
// significant digits, which for some values (-DBL_MAX among them) read back as another number
// or as infinity. Cells are named "A1"; their <v> text is replaced, nothing else changes.
struct TXlsxNumberFixes
{
    QString Part; // "xl/worksheets/sheet1.xml"
    QHash<QByteArray, QByteArray> Cells;
};

// Rewrites the parts of Package that have fixes, streaming each through a temporary file in
// WorkFolder. Raises EExportError with the library's or system's reason.
void PatchXlsxNumbers(const QString &Package, const std::vector<TXlsxNumberFixes> &Fixes,
                      const QString &WorkFolder);

// The shortest text that reads back as exactly Value, when 16 digits do not; empty otherwise.
QByteArray XlsxExactNumberText(double Value);
