#pragma once

#include <QString>

// Cell references and workbook limits shared by the spreadsheet exporters.

// Reads an A1-style reference ("B3", "$AA$10") into a 1-based Row and Col. Answers 1 on
// success; -1 for a text shorter than two characters, -2 without column letters, -3 without
// a row after the letters, -4 for anything but digits in the row. Row and Col change only on
// success.
int ParseCellReference(const QString &Text, int &Row, int &Col);

// The start cell of an export: parsed, with row and column raised to at least 1. A bad
// reference raises EExportError with the message users see.
void ParseStartCell(const QString &StartCell, int &Row, int &Col);

// The major version of the live spreadsheet program reached by automation. No such program
// exists on this platform, so this is the oldest version the exporters know: 8.
int GetExcelMajorVersion();

// The sheet size of a workbook format.
struct TSheetLimits
{
    int MaxRows;
    int MaxCols;
};
constexpr TSheetLimits XlsLimits{65536, 256};
constexpr TSheetLimits XlsxLimits{1048576, 16384};

// Raises EExportError with "Your Excel workbook format can only handle <n> columns." (or
// rows) when Rows or Cols do not fit Limits.
void CheckSheetLimits(const TSheetLimits &Limits, qint64 Rows, qint64 Cols);

// A date or time format of the program's settings as a workbook number format: "n" (minutes)
// becomes "m", "z" (milliseconds) "0", and "ampm" and "a/p" in any case "AM/PM"; quoted text
// stays literal (single quotes become double quotes).
QString ToSpreadsheetDateFormat(const QString &Format);
