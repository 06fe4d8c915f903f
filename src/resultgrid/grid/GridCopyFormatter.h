#pragma once

#include "resultgrid/grid/DataGridTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Builds the clipboard text of a grid copy from the chosen columns and rows, without a grid:
// the cells come through callbacks. Spans are inclusive, ascending display numbers.
struct TCopySource
{
    std::vector<std::pair<int, int>> ColSpans;
    std::vector<std::pair<int, int>> RowSpans;
    bool Transposed = false;
    std::function<QString(int ACol, int ARow)> CellText; // without the null text
    std::function<QString(int Index)> Caption;           // caption of a display column
};

// One line of cells: CSV (comma-separated) or TAB-separated. A cell holding the separator, a
// double quote or a line break is enclosed in double quotes (inner ones doubled), so that
// spreadsheet programs read it back as one cell. In the CSV and strict spreadsheet forms a line
// of one empty cell is two double quotes.
QString FormatCopyLine(const QStringList &Cells, TCopyOptions Options);

// The lines of a copy: exactly one line comes back without a line break; otherwise each line
// ends in CR LF (none: empty text).
QString FormatCopy(const TCopySource &Source, TCopyOptions Options);

// Clipboard text split for pasting: lines at CR LF, CR or LF (a final line break ends the
// last line rather than starting an empty one), cells at TABs or, for CSV, at commas outside
// double quotes. A TAB-separated cell enclosed in double quotes is read as the copy writes it,
// TABs and line breaks inside included. An empty line is one empty cell.
struct TPasteData
{
    std::vector<QStringList> Lines;
    int RecordCount() const { return int(Lines.size()); }
    int ColumnCount() const { return Lines.empty() ? 0 : int(Lines.front().size()); }
    // Every line has the first line's number of cells.
    bool SameColumnCount() const;
};
TPasteData SplitPasteText(const QString &Text, TPasteOptions Options);
