#pragma once

#include "output/spreadsheet/Workbook.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QDate>

// What of Text a cell of the office cannot hold as it is ("a control character", "a carriage
// return"), or an empty text when a cell keeps the whole text.
QString CalcCannotCarry(const QString &Text);

// The value a grid cell sends to a Calc document, by the column's kind: texts as the grid shows
// them, line feeds as they are (an empty text stays an empty text), numbers as numbers (an
// integer a double cannot hold exactly as its digits), dates and times (time stamps finer than
// milliseconds too, which arrive as text) as day numbers counted from NullDate; a null becomes
// an empty text. A cell whose read raises goes as the grid shows it. Answers Text or Number
// only; a text the office cannot carry (see CalcCannotCarry) raises EExportError naming the
// cell.
TSheetValue CalcCellValue(IKVGridInterface &Grid, int Col, int Row, TKVInterfaceDataType Kind,
                          const QDate &NullDate);
