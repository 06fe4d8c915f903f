#pragma once

#include "output/spreadsheet/KVExcelUtils.h"
#include "output/spreadsheet/Workbook.h"

#include <QString>
#include <QStringList>

// What the workbook writers check alike, and the A1 names of cells.

// Raises EExportError naming Name when a workbook cannot take it for a new sheet: empty, over
// 31 characters, holding one of []:*?/\, starting or ending with an apostrophe, or already
// taken by a sheet in Taken (ignoring case).
void CheckNewSheetName(const QString &Name, const QStringList &Taken);

// Raises EExportError when a 1-based cell lies outside Limits, or when Text (for a text
// value) is longer than a cell holds (32,767), naming the cell and its sheet.
void CheckCellFits(const TSheetLimits &Limits, const QString &Sheet, int Row, int Col,
                   const QString *Text);

// A number no cell can hold (NaN, infinite) as the text written instead.
QString NonFiniteText(double Value);

// The number a cell stores for a value: a date's days since 1899-12-30 become the workbook
// serial, which counts 1900 as a leap year, so days before 1 March 1900 are one lower.
double CellNumber(const TSheetValue &Value);

// "A", "Z", "AA" for columns 1, 26, 27; "B3" for row 3, column 2.
QString SheetColumnName(int Col);
QString SheetCellName(int Row, int Col);
